/*
 * Serves picture requests by URL on the main thread. Each load gets a ticket, and waiters for one
 * URL are grouped in m_waiting; only the first starts a disk lookup through the cache. On a disk
 * miss, fetch issues an HTTP request through the loader's own queue when direct, else through the
 * shared service. arrived hands the body to the cache for decoding and possible storage, and
 * finish calls each waiter's completion once. m_tickets maps tickets back to URLs so cancel can
 * remove one waiter and stop the download when none remain.
 */
#include "VELImageLoader.h"

#include "VELImageCache.h"

#include "api/VELNetworkQueue.h"
#include "api/VELService.h"
#include "platform/ApplicationInfo.h"
#include "platform/SharedInstances.h"

namespace {

// Enough to stop a page of refused pictures from being asked for again, bounded all the same.
constexpr qsizetype kMaximumRefusedRemembered = 1000;

} // namespace

VELImageLoader &VELImageLoader::sharedInstance()
{
    return SharedInstance<VELImageLoader>::get();
}

VELImageLoader::VELImageLoader() : m_alive(std::make_shared<VELImageLoader *>(this)) { }

VELImageLoader::VELImageLoader(VELImageCache &cache, bool direct)
    : m_cache(&cache), m_direct(direct), m_alive(std::make_shared<VELImageLoader *>(this))
{
    if (m_direct)
        m_queue = std::make_unique<VELNetworkQueue>(kMaximumDirectDownloads);
}

VELImageLoader::~VELImageLoader() = default;

VELImageCache &VELImageLoader::cache() const
{
    return m_cache ? *m_cache : VELImageCache::sharedInstance();
}

VELImageLoader::Ticket VELImageLoader::load(const QString &url, Completion completion)
{
    // Answered synchronously with ticket 0; tickets start at 1, so cancel(0) finds no URL and does
    // nothing.
    if (m_refused.contains(url)) {
        completion(QImage(), Source::Refused);
        return 0;
    }
    const Ticket ticket = ++m_lastTicket;
    m_tickets.insert(ticket, url);
    auto waiting = m_waiting.find(url);
    // A lookup for this URL is already under way; the new waiter just joins it.
    if (waiting != m_waiting.end()) {
        waiting->push_back({ ticket, std::move(completion) });
        return ticket;
    }
    m_waiting[url].push_back({ ticket, std::move(completion) });
    std::weak_ptr<VELImageLoader *> alive = m_alive;
    // The cache posts this to the main thread. If every waiter cancelled during the read,
    // m_waiting has no entry and nothing is fetched.
    cache().imageFromDisk(url, [alive, url](const VELImageDecoder::Result &result) {
        const auto loader = alive.lock();
        // Given up while it was read.
        if (!loader || !(*loader)->m_waiting.contains(url))
            return;
        if (result.outcome == VELImageDecoder::Outcome::Decoded)
            (*loader)->finish(url, result.image, Source::Disk);
        else
            (*loader)->fetch(url);
    });
    return ticket;
}

void VELImageLoader::cancel(Ticket ticket)
{
    // take removes the ticket whether or not its URL is still waiting; an unknown ticket yields an
    // empty URL and returns below.
    const QString url = m_tickets.take(ticket);
    const auto waiting = m_waiting.find(url);
    if (url.isEmpty() || waiting == m_waiting.end())
        return;
    std::erase_if(*waiting, [ticket](const Waiter &waiter) { return waiter.ticket == ticket; });
    if (!waiting->empty())
        return;
    m_waiting.erase(waiting);
    // The request leaves m_downloads only when the last waiter leaves, so a later load for the URL
    // starts a fresh download.
    if (const std::shared_ptr<VELHttpRequest> download = m_downloads.take(url))
        download->clearDelegatesAndCancel();
}

void VELImageLoader::fetch(const QString &url)
{
    // A lookup given up and asked again while the first was read from disk.
    if (m_downloads.contains(url))
        return;
    std::weak_ptr<VELImageLoader *> alive = m_alive;
    // The callback holds only a weak pointer; a reply arriving after the loader is destroyed is
    // ignored.
    auto request = VELHttpRequest::requestWithURL(QUrl(url), [alive, url](VELHttpRequest &reply) {
        if (const auto loader = alive.lock())
            (*loader)->arrived(url, reply);
    });
    request->setMaximumResponseSize(kMaximumPictureBytes);
    // However busy the interface is, a body stops at the limit as it arrives.
    request->setReadsOffMainThread(true);
    // Recorded before it is queued, so downloadCount includes requests still waiting for their
    // turn.
    m_downloads.insert(url, request);
    if (m_direct) {
        // Public tile servers turn away clients that do not say who they are.
        request->addRequestHeader("User-Agent",
                                  "Velari/" + ApplicationInfo::shortVersion().toUtf8());
        m_queue->addOperation(request);
    } else {
        VELService::sharedInstance().addRequest(request);
    }
}

void VELImageLoader::arrived(const QString &url, VELHttpRequest &reply)
{
    m_downloads.remove(url);
    // An oversized body marks the URL refused for this run; its waiters get a null image from
    // Network.
    if (reply.isResponseTooLarge()) {
        refuse(url);
        finish(url, QImage(), Source::Network);
        return;
    }
    // A cut-off transfer, an error page or a refusal is no picture; the next view asks again.
    if (reply.velariError()) {
        finish(url, QImage(), Source::Network);
        return;
    }
    const QByteArray bytes = reply.responseData();
    // Header "52000" with 52000 bytes gives true. A missing header parses as 0, so such a body is
    // decoded and shown but not kept unless it is empty.
    const bool whole = reply.responseHeader("Content-Length").toLongLong() == bytes.size();
    std::weak_ptr<VELImageLoader *> alive = m_alive;
    cache().decode(url, bytes, whole, [alive, url](const VELImageDecoder::Result &result) {
        const auto loader = alive.lock();
        if (!loader)
            return;
        // Only TooLarge is refused; an Undecodable result is not remembered and will be asked for
        // again by the next view.
        if (result.outcome == VELImageDecoder::Outcome::TooLarge)
            (*loader)->refuse(url);
        (*loader)->finish(url, result.image, Source::Network);
    });
}

void VELImageLoader::refuse(const QString &url)
{
    // At 1000 entries the whole set is cleared rather than one evicted, so earlier refused URLs
    // can be requested again.
    if (m_refused.size() >= kMaximumRefusedRemembered)
        m_refused.clear();
    m_refused.insert(url);
}

void VELImageLoader::finish(const QString &url, const QImage &image, Source source)
{
    // The entry and its tickets are removed before any completion runs, so a completion that loads
    // the same URL starts a new lookup and one that cancels its own ticket does nothing.
    const std::vector<Waiter> waiters = m_waiting.take(url);
    for (const Waiter &waiter : waiters)
        m_tickets.remove(waiter.ticket);
    for (const Waiter &waiter : waiters)
        waiter.completion(image, source);
}
