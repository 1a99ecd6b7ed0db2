#include "VELImageDiskCache.h"

#include "VELFileCache.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QFileInfoList filesOldestFirst()
{
    return QDir(VELFileCache::imageFilesPath())
            .entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                           QDir::Time | QDir::Reversed);
}

} // namespace

VELImageDiskCache::VELImageDiskCache(qint64 limit) : m_limit(limit) { }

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
    QFile file(VELFileCache::imagePath(url));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaximumFileSize)
        return {};
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
    return bytes;
}

void VELImageDiskCache::touch(const QString &url)
{
    QFile file(VELFileCache::imagePath(url));
    if (file.open(QIODevice::ReadOnly))
        file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
}

bool VELImageDiskCache::write(const QString &url, const QByteArray &bytes)
{
    const QString path = VELFileCache::imagePath(url);
    const qint64 replaced = QFileInfo(path).size();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return false;
    QMutexLocker locker(&m_mutex);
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
    const QFileInfoList files = filesOldestFirst();
    qint64 used = 0;
    for (const QFileInfo &file : files)
        used += file.size();
    for (const QFileInfo &file : files) {
        if (used <= m_limit)
            break;
        if (QFile::remove(file.absoluteFilePath()))
            used -= file.size();
    }
    m_used = used;
}

qint64 VELImageDiskCache::usedBytes()
{
    qint64 used = 0;
    for (const QFileInfo &file : filesOldestFirst())
        used += file.size();
    return used;
}
