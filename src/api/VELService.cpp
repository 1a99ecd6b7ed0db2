/*
 * Builds, signs and dispatches every request to the events service through one shared instance.
 * The builders stamp the current base URL into the query and mark the request as a service query;
 * enqueue attaches the callback or delegate and hands the request to enter. enter starts a token
 * refresh when one is due and parks requests in m_waiting until it ends; send signs each request
 * only then, so it carries the token as it stands at sending. A successful refresh can move the
 * service from the plain base to the HTTPS base, and waiting requests are rewritten to match.
 */
#include "VELService.h"

#include "VELAtomEntry.h"
#include "VELHosts.h"
#include "VELOAuthService.h"
#include "VELOAuthStore.h"
#include "platform/Clock.h"
#include "platform/SharedInstances.h"

#include <QUuid>

namespace {

// Content-Length text; qsizetype is widened to qint64 so a single QByteArray::number overload
// serves every platform.
QByteArray decimal(qsizetype value)
{
    return QByteArray::number(qint64(value));
}

} // namespace

VELService &VELService::sharedInstance()
{
    return SharedInstance<VELService>::get();
}

// Starts on the plain base; only a successful refresh switches to the secure one (see
// refreshEnded).
VELService::VELService() : m_apiBaseUrlString(VELHosts::apiBaseUrlString(false)) { }

VELService::~VELService()
{
    // The refresh callback captures this service, so a refresh still running is cancelled before
    // the service goes away.
    if (m_refresh)
        m_refresh->clearDelegatesAndCancel();
}

bool VELService::isValid() const
{
    VELOAuthStore &store = VELOAuthStore::sharedInstance();
    return !store.accessToken().isEmpty() && !store.hasExpired();
}

void VELService::sign(VELHttpRequest &request) const
{
    VELOAuthStore &store = VELOAuthStore::sharedInstance();
    const QString token = store.accessToken();
    // The bearer token goes only to the service's own API, and only encrypted; a picture or a
    // plain-HTTP request gets the API key at most, and only on the service's own hosts.
    if (token.isEmpty() || store.hasExpired() || !request.isServiceQuery()
        || !VELHosts::isSecureServiceURL(request.url())) {
        // With no client id there is nothing to add; a non-service request gets the key only when
        // it targets one of the service's picture hosts.
        if (m_clientId.isEmpty()
            || (!request.isServiceQuery() && !VELHosts::isServicePictureURL(request.url())))
            return;
        QByteArray url = request.url().toEncoded();
        // Appends to an existing query or starts one: a URL ending in ?start=0 becomes
        // ?start=0&apikey=..., one without a query ends in ?apikey=....
        url += request.url().hasQuery() ? '&' : '?';
        url += "apikey=" + QUrl::toPercentEncoding(m_clientId);
        request.setURL(QUrl::fromEncoded(url));
        return;
    }
    request.addRequestHeader("Authorization", "Bearer " + token.toUtf8());
    // Redirects are turned off for a request that carries the bearer header, so it goes only to
    // the URL checked above.
    request.setFollowsRedirects(false);
}

void VELService::prepareRefresh()
{
    // Both refresh paths call this first, so the shared OAuth service uses this service's token
    // URL and credentials.
    VELOAuthService &oauth = VELOAuthService::sharedInstance();
    oauth.setAuthorizationURL(VELHosts::tokenURL());
    oauth.setClientId(m_clientId);
    oauth.setClientSecret(m_clientSecret);
}

std::optional<VELError> VELService::executeRefreshToken()
{
    prepareRefresh();
    const std::optional<VELError> error = VELOAuthService::sharedInstance().validateRefresh();
    // Shares refreshEnded with the asynchronous path, so a failed blocking refresh also starts the
    // retry pause.
    refreshEnded(error);
    return error;
}

bool VELService::shouldRefresh() const
{
    VELOAuthStore &store = VELOAuthStore::sharedInstance();
    // No refresh without a signed-in user, a refresh token, and the store's own judgement that the
    // token is due.
    if (store.userId() == 0 || store.refreshToken().isEmpty() || !store.shouldRefreshToken())
        return false;
    // After a failure the old token (or the API key) serves a while: no refresh at every request.
    return !m_lastFailedRefresh
            || m_lastFailedRefresh->secsTo(Clock::now()) >= kRefreshRetrySeconds;
}

bool VELService::refreshEnded(const std::optional<VELError> &error)
{
    if (error) {
        // Starts the retry pause: after a failure at time t, shouldRefresh says no until t + 300
        // seconds, when secsTo first reaches kRefreshRetrySeconds.
        m_lastFailedRefresh = Clock::now();
        return false;
    }
    m_lastFailedRefresh.reset();
    // Fresh tokens are used over HTTPS only: a launch with an expired token started on HTTP.
    const QString secureBase = VELHosts::apiBaseUrlString(true);
    if (m_apiBaseUrlString != VELHosts::apiBaseUrlString(false)
        || !secureBase.startsWith(u"https://"))
        return false;
    m_apiBaseUrlString = secureBase;
    return true;
}

void VELService::moveToSecureBase(VELHttpRequest &request) const
{
    const QString plainBase = VELHosts::apiBaseUrlString(false);
    const QString url = QString::fromLatin1(request.url().toEncoded());
    // Only URLs built on the plain base are rewritten; the path and query after the base are kept
    // as they are.
    if (url.startsWith(plainBase + u'/'))
        request.setURL(
                QUrl::fromEncoded((m_apiBaseUrlString + url.mid(plainBase.size())).toLatin1()));
}

void VELService::send(const Waiting &waiting)
{
    const VELHttpRequest::Ptr &request = waiting.request;
    // A request cancelled while it waited for the refresh is dropped here without being signed or
    // started.
    if (request->isCancelled())
        return;
    // Signed at sending rather than at creation, so requests that waited for a refresh use the
    // fresh token.
    sign(*request);
    if (waiting.upload) {
        request->startAsynchronous();
        return;
    }
    // The queue is made on first use with the count last given to setMaxConcurrentOperationCount,
    // 4 by default.
    if (!m_queue)
        m_queue = std::make_unique<VELNetworkQueue>(m_maxConcurrent);
    m_queue->addOperation(request);
}

void VELService::enter(Waiting waiting)
{
    if (!m_refresh && shouldRefresh()) {
        // One refresh at a time, off the main thread's back; requests wait for it in order.
        prepareRefresh();
        m_refresh = VELOAuthService::sharedInstance().validateRefresh(
                [this](const std::optional<VELError> &error) {
                    // Cleared first, so requests sent from here, and any that enter while they are
                    // sent, are not parked again behind a finished refresh.
                    m_refresh.reset();
                    const bool movedToHttps = refreshEnded(error);
                    // Takes the whole backlog at once and sends it in arrival order, leaving
                    // m_waiting empty.
                    const std::deque<Waiting> waiting = std::exchange(m_waiting, {});
                    for (const Waiting &next : waiting) {
                        // Made for the plain base, they go where the fresh token may go.
                        if (movedToHttps)
                            moveToSecureBase(*next.request);
                        send(next);
                    }
                });
    }
    if (m_refresh) {
        m_waiting.push_back(std::move(waiting));
        return;
    }
    send(waiting);
}

void VELService::addRequest(const VELHttpRequest::Ptr &request)
{
    enter({ request, false });
}

void VELService::setMaxConcurrentOperationCount(int count)
{
    m_maxConcurrent = count;
    if (m_queue)
        m_queue->setMaxConcurrentOperationCount(count);
}

VELHttpRequest::Ptr VELService::plainRequest(VELQuery &query, const QByteArray &method) const
{
    // Writes the current base into the caller's copy of the query, so a query built earlier still
    // picks up a base switched by a refresh.
    query.setApiBaseUrlString(m_apiBaseUrlString);
    VELHttpRequest::Ptr request = VELHttpRequest::requestWithURL(query.requestURL());
    request->setRequestMethod(method);
    // Marks the request as the service's own, which sign requires before it attaches the bearer
    // token.
    request->setServiceQuery(true);
    return request;
}

VELHttpRequest::Ptr VELService::bodyRequest(VELQuery &query, const QByteArray &method,
                                            const QString &postBody) const
{
    VELHttpRequest::Ptr request = plainRequest(query, method);
    request->addRequestHeader("Content-Type", "application/x-www-form-urlencoded; charset=UTF-8");
    const QByteArray body = postBody.toUtf8();
    if (!body.isEmpty()) {
        // An XML body, such as an Atom entry, is also labelled application/atom+xml.
        if (VELAtomEntry::isXmlElement(body))
            request->addRequestHeader("Content-Type", "application/atom+xml");
        request->appendPostData(body);
    }
    request->addRequestHeader("Content-Length", decimal(body.size()));
    return request;
}

VELHttpRequest::Ptr VELService::deleteRequest(VELQuery &query) const
{
    VELHttpRequest::Ptr request = plainRequest(query, "DELETE");
    request->addRequestHeader("Content-Type", "application/atom+xml");
    request->addRequestHeader("Content-Length", "0");
    return request;
}

VELHttpRequest::Ptr VELService::enqueue(const VELHttpRequest::Ptr &request, Callback callback,
                                        VELHttpRequestDelegate *delegate)
{
    // Callback and delegate are attached before addRequest, which may start the request at once.
    request->setCompletionBlock(std::move(callback));
    request->setDelegate(delegate);
    addRequest(request);
    return request;
}

VELHttpRequest::Ptr VELService::get(VELQuery query, Callback callback)
{
    return enqueue(plainRequest(query, "GET"), std::move(callback), nullptr);
}

VELHttpRequest::Ptr VELService::get(VELQuery query, VELHttpRequestDelegate *delegate)
{
    return enqueue(plainRequest(query, "GET"), {}, delegate);
}

VELHttpRequest::Ptr VELService::post(VELQuery query, const QString &postBody, Callback callback)
{
    return enqueue(bodyRequest(query, "POST", postBody), std::move(callback), nullptr);
}

VELHttpRequest::Ptr VELService::post(VELQuery query, const QString &postBody,
                                     VELHttpRequestDelegate *delegate)
{
    return enqueue(bodyRequest(query, "POST", postBody), {}, delegate);
}

VELHttpRequest::Ptr VELService::put(VELQuery query, const QString &postBody, Callback callback)
{
    return enqueue(bodyRequest(query, "PUT", postBody), std::move(callback), nullptr);
}

VELHttpRequest::Ptr VELService::deleteResource(VELQuery query, Callback callback)
{
    return enqueue(deleteRequest(query), std::move(callback), nullptr);
}

VELHttpRequest::Ptr VELService::deleteResource(VELQuery query, VELHttpRequestDelegate *delegate)
{
    return enqueue(deleteRequest(query), {}, delegate);
}

void VELService::startUpload(const VELHttpRequest::Ptr &request)
{
    // Counts the whole body, so every part must be appended before this call.
    request->addRequestHeader("Content-Length", decimal(request->postBody().size()));
    enter({ request, true });
}

VELHttpRequest::Ptr VELService::post2(VELQuery album, const QByteArray &photoData,
                                      const QString &description, Callback callback,
                                      Progress progress)
{
    VELHttpRequest::Ptr request = plainRequest(album, "POST");
    request->setCompletionBlock(std::move(callback));
    // A fresh uppercase UUID after a fixed prefix, so the boundary is unlikely to occur inside the
    // photo bytes.
    const QByteArray boundary = "0xKhTmLbOuNdArY-"
            + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
    request->setUploadProgress(std::move(progress));
    request->addRequestHeader("Content-Type",
                              "multipart/form-data; charset=utf-8; boundary=" + boundary);
    // Parts use CRLF line ends: the desc field first, then the raw JPEG, then the closing boundary
    // with its trailing "--".
    request->appendPostData("--" + boundary + "\r\n");
    request->appendPostData("Content-Disposition: form-data; name=\"desc\"\r\n\r\n");
    request->appendPostString(description);
    request->appendPostData("\r\n--" + boundary + "\r\n");
    request->appendPostData(
            "Content-Disposition: form-data; name=\"image\"; filename=\"image.jpeg\"\r\n");
    request->appendPostData("Content-Type: image/jpeg\r\n\r\n");
    request->appendPostData(photoData);
    request->appendPostData("\r\n--" + boundary + "--\r\n");
    startUpload(request);
    return request;
}

VELHttpRequest::Ptr VELService::post(VELQuery album, const QByteArray &photoData,
                                     const QString &description, Callback callback,
                                     Progress progress)
{
    VELHttpRequest::Ptr request = plainRequest(album, "POST");
    request->setCompletionBlock(std::move(callback));
    // A bare UUID, quoted in the header; "-" is not in the base64 alphabet, so no "--" plus
    // boundary can appear inside the image text below and end its part early.
    const QByteArray boundary = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();
    request->setUploadProgress(std::move(progress));
    request->addRequestHeader("Content-Type", "multipart/related; boundary=\"" + boundary + "\"");
    request->addRequestHeader("MIME-version", "1.0");
    VELAtomEntry entry;
    entry.setContent(description);
    // This layout uses LF line ends: the Atom entry carrying the description, then the photo as
    // base64, then the closing boundary.
    request->appendPostData("--" + boundary + "\n");
    request->appendPostData("Content-Type: application/atom+xml\n\n");
    request->appendPostData(entry.toXml());
    request->appendPostData("--" + boundary + "\n");
    request->appendPostData("Content-Type: image/jpeg\n\n");
    request->appendPostData(photoData.toBase64());
    request->appendPostData("\n--" + boundary + "--");
    startUpload(request);
    return request;
}

QVariantMap VELService::parseQueryString(const QString &query)
{
    QVariantMap result;
    // An empty query gives one empty pair, which has no "=" and is skipped, so the result is an
    // empty map.
    const QStringList pairs = query.split(u'&');
    for (const QString &pair : pairs) {
        // The key ends at the first "=", the value at a second one.
        const QStringList parts = pair.split(u'=');
        if (parts.size() < 2)
            continue;
        const auto decode
                = [](const QString &text) { return QUrl::fromPercentEncoding(text.toUtf8()); };
        // Keys and values are percent-decoded, and a repeated key keeps its last value, since
        // insert replaces. For "a=1&b&c=x%20y" the result holds a = "1" and c = "x y"; b has no
        // "=" and is dropped.
        result.insert(decode(parts.at(0)), decode(parts.at(1)));
    }
    return result;
}
