#pragma once

#include "VELImageDecoder.h"
#include "VELImageDiskCache.h"

#include <QCache>
#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>

// Pictures by URL, in memory (bounded by size) and on disk (bounded, least recently used out
// first), so that a picture seen once shows at once, in this run and the next. Files are read,
// decoded and written on worker threads; the main thread only looks up memory and gets the
// results back. Main thread.
class VELImageCache
{
public:
    using Done = std::function<void(const VELImageDecoder::Result &)>;

    static VELImageCache &sharedInstance();
    VELImageCache();
    // A cache of its own: memory budget in kilobytes, disk limit in bytes, its directory, and
    // the bound its pictures are decoded within.
    VELImageCache(qsizetype memoryKilobytes, qint64 diskLimit, const QString &directory,
                  VELImageDecoder::Bound bound = VELImageDecoder::kPictureBound);
    ~VELImageCache();

    // The picture if memory holds it, else a null image. Never touches the disk.
    QImage image(const QString &url);
    // Reads and decodes the disk's copy on a worker thread; `done` runs on the main thread with
    // the picture (kept in memory from then on), or with none when the disk has no usable copy.
    void imageFromDisk(const QString &url, Done done);
    // Decodes the downloaded bytes on a worker thread and, when they make a picture and `keep`
    // says they arrived whole, keeps it (on disk, then in memory); `done` runs on the main
    // thread.
    void decode(const QString &url, const QByteArray &bytes, bool keep, Done done);

    void clearMemory();
    // Kilobytes of pictures held in memory, and the most it holds.
    qsizetype memoryKilobytes() const { return m_memory.totalCost(); }
    qsizetype memoryBudget() const { return m_memory.maxCost(); }
    // Kilobytes of pictures that views keep outside the cache to draw them: the memory budget
    // shrinks by as much, dropping the least recently used at once.
    void setMemoryHeldElsewhere(qsizetype kilobytes);
    qint64 diskLimit() const { return m_disk.limit(); }
    // For a small cache in tests; lowering it trims the disk at once.
    void setDiskLimit(qint64 bytes);
    // Blocks until every disk read and write started so far has ended (the results may still
    // be on their way to the main thread).
    void waitForDisk();

private:
    struct Held
    {
        QImage image;
        QElapsedTimer sinceTouched;
    };

    void remember(const QString &url, const QImage &image);
    // Runs the work on a worker thread, then, on the main thread, keeps its picture in memory
    // when `keep` is set and hands the result to `done`.
    void run(std::function<VELImageDecoder::Result()> work, const QString &url, bool keep,
             Done done);

    const qsizetype m_memoryBudget;
    const VELImageDecoder::Bound m_bound;
    QCache<QString, Held> m_memory;
    VELImageDiskCache m_disk;
    QThreadPool m_pool;
    // Worker results check it on the main thread: a cache dropped meanwhile gets nothing.
    std::shared_ptr<VELImageCache *> m_alive;
};
