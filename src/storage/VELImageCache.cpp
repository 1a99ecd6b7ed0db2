/*
 * Keeps decoded pictures in a memory cache keyed by URL and bounded by KiB cost, and sends disk
 * reads, decodes, disk writes and touches to a private thread pool. Memory lookups run on the
 * caller's thread. imageFromDisk and decode both go through run, which does the work on the pool
 * and posts the result back with MainThread::post; there the picture is remembered only when keep
 * is set, and then done is called. m_alive lets posted results see that the cache is gone and drop
 * themselves. Memory hits renew the disk file's use time now and then, so disk eviction follows
 * what is shown.
 */
#include "VELImageCache.h"

#include "platform/MainThread.h"
#include "platform/SharedInstances.h"

namespace {

// Memory cost in KiB; 64 MiB of decoded pictures.
constexpr qsizetype kMemoryBudget = 64 * 1024;
// A picture shown from memory renews its disk file's use at most this often.
constexpr qint64 kTouchIntervalMs = 60 * 1000;

// Cost is the byte size in KiB, rounded down but never below 1, so tiny pictures still count:
// 100×100 ARGB32 is 40000 bytes, giving 39; 10×10 is 400 bytes, giving 0, raised to 1.
qsizetype costOf(const QImage &image)
{
    return std::max<qsizetype>(1, image.sizeInBytes() / 1024);
}

} // namespace

VELImageCache &VELImageCache::sharedInstance()
{
    return SharedInstance<VELImageCache>::get();
}

// An empty directory makes the disk cache use the picture directory, and the bound defaults to
// kPictureBound.
VELImageCache::VELImageCache() : VELImageCache(kMemoryBudget, VELImageDiskCache::kDefaultLimit, {})
{ }

// m_memoryBudget keeps the original budget apart from m_memory's max cost, so
// setMemoryHeldElsewhere always subtracts from the full budget, not from an already reduced one.
VELImageCache::VELImageCache(qsizetype memoryKilobytes, qint64 diskLimit, const QString &directory,
                             VELImageDecoder::Bound bound)
    : m_memoryBudget(memoryKilobytes), m_bound(bound), m_memory(memoryKilobytes),
      m_disk(diskLimit, directory), m_alive(std::make_shared<VELImageCache *>(this))
{
    // What an earlier run with a larger limit, or one that ended mid-write, left behind.
    m_pool.start([disk = &m_disk] { disk->trim(); });
}

VELImageCache::~VELImageCache()
{
    // Dropping m_alive first makes every result posted after this point skip remember and done;
    // waiting afterwards keeps workers, which hold &m_disk, from outliving m_disk.
    m_alive.reset();
    m_pool.waitForDone();
}

QImage VELImageCache::image(const QString &url)
{
    Held *held = m_memory.object(url);
    if (!held)
        return QImage();
    // At most one disk touch per minute for each held picture, so repeated memory hits while
    // scrolling don't queue a file-time write each time; remember starts the timer, so a new
    // entry's first touch comes a minute later.
    if (held->sinceTouched.hasExpired(kTouchIntervalMs)) {
        held->sinceTouched.start();
        m_pool.start([disk = &m_disk, url] { disk->touch(url); });
    }
    return held->image;
}

void VELImageCache::imageFromDisk(const QString &url, Done done)
{
    // keep is true so a disk hit is remembered in memory; the bytes are not written back. An empty
    // read (no file, too large, read error) yields a default Result: null image, Undecodable.
    run(
            [disk = &m_disk, url, bound = m_bound]() -> VELImageDecoder::Result {
                const QByteArray bytes = disk->read(url);
                if (bytes.isEmpty())
                    return {};
                return VELImageDecoder::decode(bytes, bound);
            },
            url, true, std::move(done));
}

void VELImageCache::decode(const QString &url, const QByteArray &bytes, bool keep, Done done)
{
    run(
            [disk = &m_disk, url, bytes, keep, bound = m_bound] {
                VELImageDecoder::Result result = VELImageDecoder::decode(bytes, bound);
                // Only bytes that decoded are written, so TooLarge or Undecodable bodies never
                // reach disk; this runs on the worker before the result is posted.
                if (keep && result.outcome == VELImageDecoder::Outcome::Decoded)
                    disk->write(url, bytes);
                return result;
            },
            url, keep, std::move(done));
}

void VELImageCache::run(std::function<VELImageDecoder::Result()> work, const QString &url,
                        bool keep, Done done)
{
    std::weak_ptr<VELImageCache *> alive = m_alive;
    m_pool.start([work = std::move(work), url, keep, done = std::move(done), alive]() mutable {
        VELImageDecoder::Result result = work();
        MainThread::post([result = std::move(result), url, keep, done = std::move(done), alive] {
            const std::shared_ptr<VELImageCache *> cache = alive.lock();
            if (!cache)
                return;
            // A null image is never inserted, whatever keep says.
            if (keep && !result.image.isNull())
                (*cache)->remember(url, result.image);
            done(result);
        });
    });
}

void VELImageCache::remember(const QString &url, const QImage &image)
{
    auto *held = new Held{ image, {} };
    held->sinceTouched.start();
    // QCache replaces any entry for the URL and evicts least recently used entries to fit; an
    // entry costing more than the max cost is dropped at once, so with a max cost of 0 nothing
    // stays.
    m_memory.insert(url, held, costOf(image));
}

void VELImageCache::clearMemory()
{
    m_memory.clear();
}

void VELImageCache::setMemoryHeldElsewhere(qsizetype kilobytes)
{
    // Budget 65536 KiB with 20000 held elsewhere leaves 45536; 70000 elsewhere clamps to 0 and
    // empties memory. Lowering the max cost evicts at once.
    m_memory.setMaxCost(std::max<qsizetype>(0, m_memoryBudget - kilobytes));
}

void VELImageCache::setDiskLimit(qint64 bytes)
{
    m_disk.setLimit(bytes);
}

void VELImageCache::waitForDisk()
{
    // Waits for every pool task, decodes and touches included, not only disk reads and writes.
    m_pool.waitForDone();
}
