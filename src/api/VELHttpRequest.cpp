/*
 * Runs one HTTP exchange per request object over Qt's network stack, either asynchronously with
 * results on the main thread or synchronously through the network thread. A request starts Ready,
 * becomes Running when started, and ends Finished or Cancelled, and only a Ready request starts.
 * send() issues the reply, limitResponseSize() takes the body as it comes, and collect()
 * classifies the outcome. deliver() hands the outcome to the completion or the delegate, and
 * finish() then runs the done hook. While running asynchronously the request holds itself in
 * m_self.
 */
#include "VELHttpRequest.h"

#include "VELHosts.h"
#include "VELNetworkAccess.h"
#include "platform/MainThread.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSemaphore>
#include <QStringDecoder>
#include <QTimer>

namespace {

// Maps a Qt error, the HTTP status and the time-out flag to a client error kind, where 0 means
// none. Order matters: a time-out wins over everything, a 401 over any Qt error, and success ends
// the check. Example: a 404 arrives as ContentNotFoundError with status 404. It is at or above 100
// and has a status, so it yields 0 and leaves the status to velariError().
int kindOf(QNetworkReply::NetworkError error, int status, bool timedOut)
{
    if (timedOut || error == QNetworkReply::TimeoutError)
        return VELHttpRequest::TimedOut;
    if (status == 401)
        return VELHttpRequest::AuthenticationNeeded;
    if (error == QNetworkReply::NoError)
        return 0;
    if (error == QNetworkReply::OperationCanceledError)
        return VELHttpRequest::Cancelled;
    if (error == QNetworkReply::TooManyRedirectsError
        || error == QNetworkReply::InsecureRedirectError)
        return VELHttpRequest::TooMuchRedirection;
    // Below 100 the connection itself failed, even after a status arrived (a cut-off body).
    if (error < QNetworkReply::ProxyConnectionRefusedError)
        return VELHttpRequest::ConnectionFailure;
    // Once a status arrived, the remaining kinds are statuses that velariError() judges.
    if (status != 0)
        return 0;
    if (error == QNetworkReply::ProxyAuthenticationRequiredError)
        return VELHttpRequest::AuthenticationNeeded;
    if (error == QNetworkReply::ProtocolUnknownError
        || error == QNetworkReply::ProtocolInvalidOperationError)
        return VELHttpRequest::UnableToCreateRequest;
    // With no status, the proxy errors and a protocol failure count as connection failures. Any
    // other error yields 0, and collect() reports it in the Qt domain.
    if (error <= QNetworkReply::UnknownProxyError || error == QNetworkReply::ProtocolFailure)
        return VELHttpRequest::ConnectionFailure;
    return 0;
}

QString describe(int kind)
{
    switch (kind) {
    case VELHttpRequest::ConnectionFailure: return QStringLiteral("A connection failure occurred");
    case VELHttpRequest::TimedOut: return QStringLiteral("The request timed out");
    case VELHttpRequest::AuthenticationNeeded: return QStringLiteral("Authentication needed");
    case VELHttpRequest::Cancelled: return QStringLiteral("The request was cancelled");
    case VELHttpRequest::UnableToCreateRequest:
        return QStringLiteral("Unable to create request (bad url?)");
    case VELHttpRequest::TooMuchRedirection:
        return QStringLiteral("The request failed because it redirected too many times");
    // Kinds without a text of their own get an empty string, and collect() then uses the reply's
    // error text.
    default: return QString();
    }
}

} // namespace

VELHttpRequest::Ptr VELHttpRequest::requestWithURL(const QUrl &url)
{
    // The other factories build on this one and add a completion or a delegate. If both were ever
    // set, deliver() prefers the completion.
    Ptr request(new VELHttpRequest);
    request->m_url = url;
    return request;
}

VELHttpRequest::Ptr VELHttpRequest::requestWithURL(const QUrl &url, Callback completion)
{
    Ptr request = requestWithURL(url);
    request->m_completion = std::move(completion);
    return request;
}

VELHttpRequest::Ptr VELHttpRequest::requestWithURL(const QUrl &url, VELHttpRequestDelegate *target)
{
    Ptr request = requestWithURL(url);
    request->m_delegate = target;
    return request;
}

VELHttpRequest::Ptr VELHttpRequest::requestWithQuery(const VELQuery &query, Callback completion)
{
    Ptr request = requestWithURL(query.requestURL(), std::move(completion));
    request->m_serviceQuery = true;
    return request;
}

VELHttpRequest::Ptr VELHttpRequest::requestWithQuery(const VELQuery &query,
                                                     VELHttpRequestDelegate *target)
{
    Ptr request = requestWithURL(query.requestURL(), target);
    request->m_serviceQuery = true;
    return request;
}

VELHttpRequest::~VELHttpRequest()
{
    // The reply is disconnected before the abort, so its finished handler cannot call back into
    // this object while it is destroyed.
    if (m_reply) {
        m_reply->disconnect();
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void VELHttpRequest::addRequestHeader(const QByteArray &name, const QByteArray &value)
{
    // Names compare case-insensitively, so repeating a name in another case replaces the value in
    // place and keeps the first spelling and position.
    for (auto &header : m_headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    m_headers.append({ name, value });
}

namespace {

QByteArray headerValue(const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &name)
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

} // namespace

QByteArray VELHttpRequest::requestHeader(const QByteArray &name) const
{
    return headerValue(m_headers, name);
}

QByteArray VELHttpRequest::responseHeader(const QByteArray &name) const
{
    return headerValue(m_responseHeaders, name);
}

QString VELHttpRequest::responseString() const
{
    // The charset is taken from the lowercased Content-Type. For example, "text/html; charset=GBK;
    // q=1" gives "gbk". With no charset, or a name the decoder does not know, the body is read as
    // UTF-8.
    const QByteArray contentType = responseHeader("Content-Type").toLower();
    const qsizetype at = contentType.indexOf("charset=");
    if (at >= 0) {
        const QByteArray charset = contentType.mid(at + 8).split(';').value(0).trimmed();
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(m_responseData);
    }
    return QString::fromUtf8(m_responseData);
}

void VELHttpRequest::startAsynchronous()
{
    // Any start after the first is ignored, including a posted restart that arrives after a cancel
    // or an earlier start.
    if (m_state != State::Ready)
        return;
    if (!MainThread::isCurrent()) {
        // Re-posted to the main thread with a strong reference, so the request lives until the
        // posted call runs.
        MainThread::post([self = shared_from_this()] { self->startAsynchronous(); });
        return;
    }
    // This self-reference keeps the request alive while it runs, and deliver() or cancel()
    // releases it.
    m_self = shared_from_this();
    m_state = State::Running;
    if (m_offMainThread) {
        // The exchange lives on the network thread from here on; the main thread hears of it
        // only through deliver(), and cancels it there too.
        VELNetworkAccess::onSynchronousThread([self = m_self](QNetworkAccessManager *manager) {
            // Only a weak reference crosses back to the main thread, so a request that was
            // cancelled and released in the meantime is not revived just to deliver.
            self->send(manager, [weak = std::weak_ptr<VELHttpRequest>(self)] {
                MainThread::post([weak] {
                    if (const Ptr self = weak.lock())
                        self->deliver();
                });
            });
        });
        return;
    }
    // A refusal is reported on a later turn: by then a cancelled request may be gone.
    send(VELNetworkAccess::mainThreadManager(), [weak = weak_from_this()] {
        if (const Ptr self = weak.lock())
            self->deliver();
    });
}

void VELHttpRequest::startSynchronous()
{
    if (m_state != State::Ready)
        return;
    m_state = State::Running;
    // The semaphore lives in this frame and is released after collect() has run, so the results
    // are in place when acquire() returns.
    QSemaphore done;
    VELNetworkAccess::onSynchronousThread([this, &done](QNetworkAccessManager *manager) {
        send(manager, [&done] { done.release(); });
    });
    done.acquire();
    // There is no deliver() here: neither the completion, the delegate nor the done hook is
    // called, and the caller reads the results directly.
    m_state = State::Finished;
}

VELError VELHttpRequest::insecureTransportError()
{
    return { kClientErrorDomain,
             UnableToCreateRequest,
             { { QStringLiteral("NSLocalizedDescription"),
                 QStringLiteral("The service has no secure (HTTPS) address") },
               { kInsecureTransportKey, true } } };
}

void VELHttpRequest::send(QNetworkAccessManager *manager, std::function<void()> whenDone)
{
    // A refusal set before the start replaces the whole exchange: no request goes out, and the
    // refusal becomes the error.
    if (m_refusal) {
        m_error = m_refusal;
        // Still reported later, as every exchange is, never from inside the start call.
        QMetaObject::invokeMethod(manager, std::move(whenDone), Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(m_url);
    // Cookies and the cache are bypassed, so each exchange reaches the network carrying only the
    // headers set here.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    if (!m_followsRedirects)
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
    // Only HTTPS requests get the per-URL configuration, which adds the override's authority for
    // the override origin.
    if (m_url.scheme() == QLatin1String("https"))
        request.setSslConfiguration(VELHosts::sslConfiguration(m_url));
    for (const auto &[name, value] : std::as_const(m_headers))
        request.setRawHeader(name, value);

    QNetworkReply *reply = manager->sendCustomRequest(request, m_method, m_body);
    m_reply = reply;
    // Connected before anything can arrive, so the body buffer is cleared and the size checks are
    // in place first.
    limitResponseSize(reply);
    // Shared by the timer's handler and the finished handler, so collect() can tell a time-out
    // abort from other aborts.
    auto timedOut = std::make_shared<bool>(false);
    // Parented to the reply, the timer is deleted with it and cannot fire for a reply that is
    // gone.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    // An idle time-out: a long upload or download that keeps moving is never cut.
    timer->start(int(m_timeOutSeconds * 1000));
    QObject::connect(reply, &QNetworkReply::downloadProgress, timer, qOverload<>(&QTimer::start));
    QObject::connect(
            reply, &QNetworkReply::uploadProgress, reply, [this, timer](qint64 sent, qint64 total) {
                timer->start();
                // Qt closes an upload with a (0, 0) report that says nothing. Off the main
                // thread nothing is reported: the callback is the main thread's.
                if (!m_offMainThread && m_progress && m_state == State::Running && total > 0)
                    m_progress(sent, total);
            });
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [this, reply, timedOut, whenDone = std::move(whenDone)] {
                         collect(reply, *timedOut);
                         // Forgotten here, on the reply's thread: a synchronous caller may destroy
                         // the request as soon as it is woken, while the reply is being deleted.
                         m_reply = nullptr;
                         reply->deleteLater();
                         whenDone();
                     });
}

void VELHttpRequest::limitResponseSize(QNetworkReply *reply)
{
    // Qt keeps a body in memory until it is read, and runs ahead of a busy thread without bound:
    // the body is taken as it comes, through a small window, and refused once it passes the limit.
    constexpr qint64 kReadWindow = 1024 * 1024;
    // Caps Qt's own buffer at 1 MiB, so reading stops filling memory when the body is not taken.
    reply->setReadBufferSize(kReadWindow);
    m_responseData.clear();
    auto refuse = [this, reply] {
        m_responseTooLarge = true;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this, reply, refuse] {
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        // A declared length above the limit is refused at the headers, before any body arrives. A
        // missing header reads 0 and passes.
        if (announced > m_maximumResponseSize)
            refuse();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [this, reply, refuse] {
        // After a refusal the rest is dropped, and the abort will finish the reply.
        if (m_responseTooLarge)
            return;
        m_responseData += reply->readAll();
        if (m_responseData.size() > m_maximumResponseSize)
            refuse();
    });
}

void VELHttpRequest::collect(QNetworkReply *reply, bool timedOut)
{
    // The status stays 0 when no HTTP response arrived.
    m_status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An aborted reply (time-out, refusal) keeps nothing of what had come.
    if (reply->isOpen())
        m_responseData += reply->readAll();
    else
        m_responseData.clear();
    m_responseHeaders = reply->rawHeaderPairs();
    m_error.reset();
    // The size refusal is checked before the error kinds, so the caller sees the limit and not the
    // cancellation that the abort produces.
    if (m_responseTooLarge) {
        const QString text
                = QStringLiteral("The reply is larger than %1 bytes").arg(m_maximumResponseSize);
        m_error = VELError{ kClientErrorDomain,
                            UnhandledException,
                            { { QStringLiteral("NSLocalizedDescription"), text },
                              { kResponseTooLargeKey, true } } };
        return;
    }
    const int kind = kindOf(reply->error(), m_status, timedOut);
    if (kind != 0) {
        const QString text = describe(kind);
        m_error = VELError{ kClientErrorDomain,
                            kind,
                            { { QStringLiteral("NSLocalizedDescription"),
                                text.isEmpty() ? reply->errorString() : text },
                              { QStringLiteral("NSUnderlyingError"), reply->errorString() } } };
    } else if (reply->error() != QNetworkReply::NoError && m_status == 0) {
        m_error = VELError{ kQtNetworkErrorDomain,
                            int(reply->error()),
                            { { QStringLiteral("NSLocalizedDescription"),
                                reply->errorString() } } };
    }
}

void VELHttpRequest::deliver()
{
    // Off the main thread the network thread has let go of the reply already, and owns the
    // pointer.
    if (!m_offMainThread)
        m_reply = nullptr;
    // A request cancelled after its reply finished, but before this queued call ran, stays silent.
    // cancel() has already run the done hook.
    if (m_state == State::Cancelled)
        return;
    m_state = State::Finished;
    Ptr keep = std::move(m_self); // the callback may drop the caller's last reference
    if (m_completion) {
        // Moved out before the call, so the completion runs at most once.
        Callback completion = std::move(m_completion);
        completion(*this);
    } else if (m_delegate) {
        if (m_error)
            m_delegate->requestFailed(this);
        else
            m_delegate->requestFinished(this);
    }
    finish();
}

void VELHttpRequest::finish()
{
    // Moved out before it runs, so the hook fires at most once, though both deliver() and cancel()
    // reach here.
    if (auto done = std::move(m_onDone))
        done();
}

void VELHttpRequest::cancel()
{
    // A second cancel, or a cancel after delivery, does nothing.
    if (m_state == State::Finished || m_state == State::Cancelled)
        return;
    const bool wasRunning = m_state == State::Running;
    m_state = State::Cancelled;
    m_completion = nullptr;
    m_delegate = nullptr;
    m_progress = nullptr;
    // keep holds the request until this call returns, since m_self may have been its last
    // reference.
    Ptr keep = std::move(m_self);
    if (wasRunning && m_offMainThread) {
        // The reply belongs to the network thread: it is stopped there, after the exchange has
        // started if it has not yet.
        VELNetworkAccess::onSynchronousThread([keep](QNetworkAccessManager *) {
            if (QNetworkReply *reply = keep->m_reply) {
                reply->disconnect();
                reply->abort();
                reply->deleteLater();
                keep->m_reply = nullptr;
            }
        });
    } else if (wasRunning && m_reply) {
        // Disconnecting first keeps the finished handler, and so deliver(), from running for the
        // aborted reply.
        m_reply->disconnect();
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    // The done hook runs for a cancel too, but the completion and the delegate are never told.
    finish();
}

void VELHttpRequest::clearDelegatesAndCancel()
{
    // Cleared here as well, because cancel() returns early on a finished request and would leave
    // them set.
    m_completion = nullptr;
    m_delegate = nullptr;
    cancel();
}

VELError VELHttpRequest::adapterError(const VELError &transportError)
{
    // Client error codes 1 to 11 move into the request's own error domain, keeping their number
    // and details. Qt-domain errors and any other codes pass through unchanged.
    if (transportError.domain == kClientErrorDomain && transportError.code >= 1
        && transportError.code <= 11)
        return { kErrorDomain, transportError.code, transportError.details };
    return transportError;
}

std::optional<VELError> VELHttpRequest::velariError() const
{
    if (m_error)
        return adapterError(*m_error);
    // Only 200, 201 and 202 count as success, so any other status, 204 and redirects included, is
    // an error.
    if (m_status == 200 || m_status == 201 || m_status == 202)
        return std::nullopt;
    // Only a 400 is read for the service's own refusal. Other statuses, and a 400 whose body is
    // not a JSON object, give a service-domain error with code 0 and no details.
    if (m_status == 400) {
        if (std::optional<VELError> refusal = serviceRefusal())
            return refusal;
    }
    return VELError{ kVelariErrorDomain, 0, {} };
}

std::optional<VELError> VELHttpRequest::serviceRefusal() const
{
    const QJsonDocument json = QJsonDocument::fromJson(m_responseData);
    if (!json.isObject())
        return std::nullopt;
    const QVariantMap details = json.object().toVariantMap();
    // The whole JSON object becomes the details. A missing or non-numeric code reads 0.
    return VELError{ kOAuthErrorDomain, details.value(QStringLiteral("code")).toInt(), details };
}
