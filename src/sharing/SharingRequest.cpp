/*
 * Sends one HTTP exchange and turns its reply into success or an error for the delegate.
 * postRequestURL, getRequestURL and postMultipartRequestURL each build a template request in
 * m_request. sendRequest then copies that template into m_running and starts it without waiting.
 * When the reply arrives, finished records the status and body and checks, in order, for an error
 * in the body, a 401, a transport error and a status outside 2xx, before it reports success. Each
 * send or cancel clears the previous status and body, and notifies subclasses through
 * responseCleared. The template stays in m_request, so sendRequest can send it again.
 */
#include "SharingRequest.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

SharingRequest::~SharingRequest()
{
    // Cancelling matters here because the running transfer's completion captures this. As in any
    // destructor, the responseCleared call inside reaches only the base version, not a subclass's
    // override.
    cancelRequest();
}

VELHttpRequest::Ptr SharingRequest::newRequest(const QUrl &url, const QByteArray &method,
                                               const Headers &headers)
{
    VELHttpRequest::Ptr request = VELHttpRequest::requestWithURL(url);
    for (const auto &[name, value] : headers)
        request->addRequestHeader(name, value);
    request->setRequestMethod(method);
    // Tokens travel in these requests: only encrypted, and never on to where a redirect points.
    request->setFollowsRedirects(false);
    // An http URL still gives a request, but one marked to refuse before sending.
    if (url.scheme() != QLatin1String("https"))
        request->refuseBeforeSending(VELHttpRequest::insecureTransportError());
    return request;
}

void SharingRequest::postRequestURL(const QUrl &url, const Headers &headers,
                                    const std::optional<QByteArray> &body,
                                    const QString &contentType)
{
    m_request = newRequest(url, "POST", headers);
    // Checked after the caller's headers are added, so the default form type applies only when the
    // caller gave none.
    if (m_request->requestHeader("Content-Type").isEmpty())
        m_request->addRequestHeader("Content-Type",
                                    contentType.isEmpty() ? "application/x-www-form-urlencoded"
                                                          : contentType.toUtf8());
    // An engaged but empty body still sends "Content-Length: 0"; an absent body sends neither a
    // body nor a length.
    if (body) {
        m_request->setPostBody(*body);
        m_request->addRequestHeader("Content-Length", QByteArray::number(body->size()));
    }
    sendRequest();
}

void SharingRequest::getRequestURL(const QUrl &url, const Headers &headers)
{
    m_request = newRequest(url, "GET", headers);
    sendRequest();
}

void SharingRequest::addMultipart(const QVariant &data, const QString &contentType,
                                  const QString &name, const QString &filename)
{
    // An invalid or null variant adds no part.
    if (!data.isValid() || data.isNull())
        return;
    m_multiparts.append({ data, contentType, name, filename });
}

QByteArray SharingRequest::multipartBody() const
{
    QByteArray body;
    for (const Part &part : m_multiparts) {
        // Each part is a boundary line, a disposition, an optional type, a blank line, the data
        // and CRLF. A text part "status" = "hi" with no type becomes "--B\r\nContent-Disposition:
        // form-data; name=\"status\"\r\n\r\nhi\r\n", where B is the boundary.
        body += "--" + QByteArray(kBoundary) + "\r\n";
        if (!part.filename.isEmpty())
            body += "Content-Disposition: form-data; name=\"" + part.name.toUtf8()
                    + "\"; filename=\"" + part.filename.toUtf8() + "\"\r\n";
        else
            body += "Content-Disposition: form-data; name=\"" + part.name.toUtf8() + "\"\r\n";
        QByteArray data;
        QString contentType = part.contentType;
        switch (part.data.typeId()) {
        case QMetaType::QString: data = part.data.toString().toUtf8(); break;
        case QMetaType::QByteArray: data = part.data.toByteArray(); break;
        case QMetaType::QImage: {
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            // Images go as JPEG at quality 80, and the part's type becomes image/jpeg whatever
            // type was given. A data type not handled here gives the part empty data.
            part.data.value<QImage>().save(&buffer, "JPEG", 80);
            contentType = QStringLiteral("image/jpeg");
            break;
        }
        default: break;
        }
        if (!contentType.isEmpty())
            body += "Content-Type: " + contentType.toUtf8() + "\r\n\r\n";
        else
            body += "\r\n";
        body += data + "\r\n";
    }
    // The closing boundary carries an extra "--".
    body += "--" + QByteArray(kBoundary) + "--\r\n";
    return body;
}

void SharingRequest::postMultipartRequestURL(const QUrl &url, const Headers &headers)
{
    if (m_multiparts.isEmpty())
        return;
    Headers others;
    for (const auto &header : headers) {
        // Any Content-Type the caller gave is dropped, ignoring case, so the boundary's type is
        // the only one sent.
        if (header.first.compare("Content-Type", Qt::CaseInsensitive) != 0)
            others.append(header);
    }
    m_request = newRequest(url, "POST", others);
    m_request->addRequestHeader("Content-Type",
                                "multipart/form-data; charset=utf-8; boundary="
                                        + QByteArray(kBoundary));
    const QByteArray body = multipartBody();
    // A later sendRequest still works after the clear, because it copies the body already stored
    // in m_request.
    m_multiparts.clear();
    m_request->addRequestHeader("Content-Length", QByteArray::number(body.size()));
    m_request->setPostBody(body);
    sendRequest();
}

void SharingRequest::sendRequest()
{
    // Before any post or get there is nothing to send.
    if (!m_request)
        return;
    // Cancelling first drops the earlier transfer and the last answer, so an old completion never
    // mixes with the new one.
    cancelRequest();
    // Every sending is a fresh exchange of the built request.
    m_running
            = newRequest(m_request->url(), m_request->requestMethod(), m_request->requestHeaders());
    m_running->setPostBody(m_request->postBody());
    m_running->setCompletionBlock([this](VELHttpRequest &reply) { finished(reply); });
    m_running->startAsynchronous();
}

void SharingRequest::cancelRequest()
{
    // m_running is emptied before the cancel, so isRunning is already false while the cancel runs.
    if (m_running)
        std::exchange(m_running, nullptr)->clearDelegatesAndCancel();
    m_data.clear();
    m_status = 0;
    responseCleared();
}

void SharingRequest::finished(VELHttpRequest &reply)
{
    // m_running is emptied first so that isRunning is false when the delegate hears. The status
    // and body are stored before the checks because errorFromRequestResponse reads the body.
    m_running.reset();
    m_status = reply.responseStatusCode();
    m_data = reply.responseData();
    // The network's own error first: Weibo refuses a token with a 401 and says why.
    if (std::optional<VELError> error = errorFromRequestResponse(responseCollection())) {
        requestFailedWithError(*error);
        return;
    }
    // Never the events service's login: the network refused what this request carried.
    if (m_status == 401) {
        requestFailedWithError(credentialRefusedError());
        return;
    }
    // The checks run in order. A 401 whose JSON names an error gives the network's error, and a
    // plain 401 gives credentialRefusedError; only after those does a transport error count.
    if (const std::optional<VELError> transport = reply.error()) {
        requestFailedWithError(VELHttpRequest::adapterError(*transport));
        return;
    }
    // A page of a broken server is no answer of the network's.
    if (m_status < 200 || m_status > 299) {
        // A 500, or a 302 (redirects are not followed), ends here with that status as the code, if
        // no earlier check caught it.
        requestFailedWithError(VELError{ kHTTPStatusErrorDomain, m_status, {} });
        return;
    }
    requestFinished();
}

QJsonValue SharingRequest::responseCollection() const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(m_data, &error);
    // An empty or malformed body fails to parse and gives Undefined.
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Undefined);
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

std::optional<QJsonObject> SharingRequest::responseDictionary() const
{
    const QJsonValue collection = responseCollection();
    // A JSON array reply gives no result, as does a body that is not JSON.
    if (!collection.isObject())
        return std::nullopt;
    return collection.toObject();
}

std::optional<VELError> SharingRequest::errorFromRequestResponse(const QJsonValue &) const
{
    // The base finds no error in any body; networks override it.
    return std::nullopt;
}

VELError SharingRequest::credentialRefusedError()
{
    // Called only for a 401, so the code here is 401.
    return VELError{ kHTTPStatusErrorDomain, m_status, {} };
}

void SharingRequest::requestFinished()
{
    // Without a delegate, the outcome is dropped.
    if (m_delegate)
        m_delegate->sharingRequestDidFinish(this);
}

void SharingRequest::requestFailedWithError(const VELError &error)
{
    if (m_delegate)
        m_delegate->sharingRequestDidFailWithError(this, error);
}
