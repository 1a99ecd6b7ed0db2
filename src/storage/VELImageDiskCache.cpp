/*
 * Stores one file per URL in a directory and bounds the directory's total size by deleting files
 * oldest modification time first. Reads and touches reset a file's modification time, so that
 * order is least recently used. A mutex guards the limit and the running total m_used. A write
 * adds its size difference to the total and rescans the directory only when the total is unknown
 * or over the limit. setLimit and trim always rescan.
 */
#include "VELImageDiskCache.h"

#include "VELFileCache.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString orPictures(const QString &directory)
{
    return directory.isEmpty() ? VELFileCache::imageFilesPath() : directory;
}

QFileInfoList filesOldestFirst(const QString &directory)
{
    // QDir::Time sorts newest first; Reversed turns it to oldest first, the order trimLocked
    // deletes in.
    return QDir(directory).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                                         QDir::Time | QDir::Reversed);
}

} // namespace

VELImageDiskCache::VELImageDiskCache(qint64 limit, const QString &directory)
    : m_directory(orPictures(directory)), m_limit(limit)
{ }

QString VELImageDiskCache::path(const QString &url) const
{
    return VELFileCache::imagePathIn(m_directory, url);
}

qint64 VELImageDiskCache::limit() const
{
    QMutexLocker locker(&m_mutex);
    return m_limit;
}

void VELImageDiskCache::setLimit(qint64 bytes)
{
    QMutexLocker locker(&m_mutex);
    m_limit = bytes;
    trimLocked();
}

QByteArray VELImageDiskCache::read(const QString &url)
{
    QFile file(path(url));
    // A file past kMaximumFileSize reads as empty, so callers treat it like a missing copy.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaximumFileSize)
        return {};
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    // The time is renewed only after a complete read; a failed read leaves the file's place in
    // eviction order unchanged.
    file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
    return bytes;
}

void VELImageDiskCache::touch(const QString &url)
{
    QFile file(path(url));
    if (file.open(QIODevice::ReadOnly))
        file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
}

bool VELImageDiskCache::write(const QString &url, const QByteArray &bytes)
{
    const QString target = path(url);
    // QFileInfo reports 0 for a missing file, so a new file adds its full size and an overwrite
    // adds only the difference: replacing 30 KB with 50 KB adds 20 KB.
    const qint64 replaced = QFileInfo(target).size();
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return false;
    QMutexLocker locker(&m_mutex);
    // -1 means never counted; the directory is then scanned instead of guessed.
    if (m_used >= 0)
        m_used += bytes.size() - replaced;
    if (m_used < 0 || m_used > m_limit)
        trimLocked();
    return true;
}

void VELImageDiskCache::trim()
{
    QMutexLocker locker(&m_mutex);
    trimLocked();
}

void VELImageDiskCache::trimLocked()
{
    const QFileInfoList files = filesOldestFirst(m_directory);
    qint64 used = 0;
    for (const QFileInfo &file : files)
        used += file.size();
    for (const QFileInfo &file : files) {
        if (used <= m_limit)
            break;
        // Limit 100 with files of 60, 50 and 40 oldest first: the total is 150, removing 60 leaves
        // 90, and the loop stops. A file that cannot be removed keeps its size counted, and the
        // next one is tried.
        if (QFile::remove(file.absoluteFilePath()))
            used -= file.size();
    }
    // The scan's result replaces the running total, correcting any drift from files changed
    // outside write.
    m_used = used;
}

qint64 VELImageDiskCache::usedBytes(const QString &directory)
{
    qint64 used = 0;
    for (const QFileInfo &file : filesOldestFirst(orPictures(directory)))
        used += file.size();
    return used;
}
