#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

// The pictures kept on disk, one file per URL, bounded in size: when the files together pass the
// limit, the least recently used go first (a file's modification time is its last use, renewed
// on every hit). The bound holds across runs, since it is measured on the directory itself.
// Every operation is safe on any thread and is meant for worker threads.
class VELImageDiskCache
{
public:
    static constexpr qint64 kDefaultLimit = 100 * 1024 * 1024;
    // No file larger than this is read back.
    static constexpr qint64 kMaximumFileSize = 10 * 1024 * 1024;

    // In the picture directory, or in another one.
    explicit VELImageDiskCache(qint64 limit = kDefaultLimit, const QString &directory = {});

    qint64 limit() const;
    // A lower limit takes effect at once.
    void setLimit(qint64 bytes);

    // The file's bytes, marked as just used; empty when there is none or it cannot be read.
    QByteArray read(const QString &url);
    // Marks the file as just used, if there is one.
    void touch(const QString &url);
    // Written whole or not at all; afterwards the directory is trimmed back under the limit.
    bool write(const QString &url, const QByteArray &bytes);
    // Removes the least recently used files until the rest fit under the limit.
    void trim();
    // The bytes all files of the picture directory (or of another) take now (scans it).
    static qint64 usedBytes(const QString &directory = {});

private:
    void trimLocked();

    QString path(const QString &url) const;

    const QString m_directory;
    mutable QMutex m_mutex;
    qint64 m_limit;
    qint64 m_used = -1; // the directory's total as last counted and since added to; -1 unknown
};
