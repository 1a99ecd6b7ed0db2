#pragma once

#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class VELHttpRequest;
class VELImageCache;
class VELNetworkQueue;

// Finds pictures: first in the disk cache (read and decoded on a worker thread), else through
// the API service's queue (signed, at most four at once with every other request). A download
// counts only when the transfer succeeded with a 2xx status and arrived whole ("Content-Length"
// equals the bytes received); only then is it cached. Pictures past the size limits are refused
// and not asked for again in this run; a body is read off the main thread and cut off at the
// limit as it arrives, so the running downloads never hold more than the limit each. Several views
// asking for one URL share one lookup; a lookup nobody waits for any more is given up. Main thread.
class VELImageLoader
{
public:
    // A picture body larger than this is refused before or while it is read.
    static constexpr qint64 kMaximumPictureBytes = 10 * 1024 * 1024;

    // Refused: refused earlier in this run, so not asked for again.
    enum class Source { Disk, Network, Refused };
    using Completion = std::function<void(const QImage &, Source)>;

    static VELImageLoader &sharedInstance();
    VELImageLoader();
    // Over a cache of its own; `direct`: fetched as they are, never through the API service
    // (pictures of other servers must not carry our signature), at most this many at once.
    static constexpr int kMaximumDirectDownloads = 4;
    VELImageLoader(VELImageCache &cache, bool direct);
    ~VELImageLoader();

    // The completion gets the decoded picture, or a null image when none arrived, and where the
    // answer came from. The ticket takes the completion back before it is called.
    using Ticket = quint64;
    Ticket load(const QString &url, Completion completion);
    // The completion is not called; a download nobody else waits for stops.
    void cancel(Ticket ticket);
    int pendingCount() const { return int(m_waiting.size()); }
    // Downloads on the way or waiting for their turn.
    int downloadCount() const { return int(m_downloads.size()); }

private:
    struct Waiter
    {
        Ticket ticket;
        Completion completion;
    };

    void fetch(const QString &url);
    void arrived(const QString &url, VELHttpRequest &reply);
    void refuse(const QString &url);
    void finish(const QString &url, const QImage &image, Source source);

    VELImageCache &cache() const;

    VELImageCache *m_cache = nullptr; // none: the shared picture cache, as it is at each use
    const bool m_direct = false;
    QHash<QString, std::vector<Waiter>> m_waiting;
    QHash<Ticket, QString> m_tickets;
    Ticket m_lastTicket = 0;
    QHash<QString, std::shared_ptr<VELHttpRequest>> m_downloads;
    std::unique_ptr<VELNetworkQueue> m_queue; // direct downloads only
    QSet<QString> m_refused;
    // Callbacks check it: a loader dropped meanwhile gets nothing.
    std::shared_ptr<VELImageLoader *> m_alive;
};
