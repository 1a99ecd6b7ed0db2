/*
 * Builds Tencent Weibo open-API calls on top of the base request. Each public method first records
 * which call it is in m_requestType, then posts or gets through SharingRequest with the
 * credential's token, app key and open id. That type later decides how the answer and a refused
 * token are read. Only the user-info call is parsed into a TencentUserInfo, and the code exchange
 * (None) gets the base's plain refusal. Tencent's errors are read from the "ret" and "errcode"
 * fields of the body.
 */
#include "TencentSharingRequest.h"

#include "SharingUtilities.h"
#include "TencentUserInfo.h"

#include "api/VELHosts.h"

#include <QJsonObject>

namespace {

// Puts the host layer's Tencent open base in front of a path; for example "/api/t/add" becomes
// that base followed by "/api/t/add".
QUrl openURL(const QString &path)
{
    return QUrl(VELHosts::tencentOpenBaseUrlString() + path);
}

} // namespace

TencentSharingRequest::TencentSharingRequest(std::shared_ptr<TencentCredential> credential)
    : m_credential(std::move(credential))
{ }

// Read from the credential at each call, so a token or open id set since the last call is the one
// sent.
Sharing::Parameters TencentSharingRequest::commonParameters() const
{
    return { { QStringLiteral("format"), QStringLiteral("json") },
             { QStringLiteral("access_token"), m_credential->accessToken() },
             { QStringLiteral("oauth_consumer_key"), m_credential->clientid() },
             { QStringLiteral("openid"), m_credential->openid() },
             { QStringLiteral("oauth_version"), QStringLiteral("2.a") } };
}

void TencentSharingRequest::sendStatus(const QString &status)
{
    // An empty text returns before m_requestType changes, so the previous type and its response
    // stay as they were.
    if (status.isEmpty())
        return;
    m_requestType = SendStatus;
    // The fields go form-encoded in the body: content first, then the common ones.
    postRequestURL(openURL(QStringLiteral("/api/t/add")), {},
                   Sharing::queryString(Sharing::Parameters{ { QStringLiteral("content"), status } }
                                        + commonParameters())
                           .toUtf8());
}

void TencentSharingRequest::sendStatus(const QString &status, const QImage &image)
{
    // A null image falls back to the text-only call, which applies the empty-text check itself.
    if (image.isNull()) {
        sendStatus(status);
        return;
    }
    if (status.isEmpty())
        return;
    m_requestType = SendStatusWithImage;
    // Each field is its own part. The picture goes under "pic" with the file name image.jpg, and
    // the open id goes after it.
    addMultipart(m_credential->accessToken(), QString(), QStringLiteral("access_token"));
    addMultipart(status, QString(), QStringLiteral("content"));
    addMultipart(QStringLiteral("json"), QString(), QStringLiteral("format"));
    addMultipart(m_credential->clientid(), QString(), QStringLiteral("oauth_consumer_key"));
    addMultipart(QStringLiteral("2.a"), QString(), QStringLiteral("oauth_version"));
    addMultipart(image, QString(), QStringLiteral("pic"), QStringLiteral("image.jpg"));
    addMultipart(m_credential->openid(), QString(), QStringLiteral("openid"));
    postMultipartRequestURL(openURL(QStringLiteral("/api/t/add_pic")), {});
}

void TencentSharingRequest::sendStatusWithImageUrl(const QString &status, const QString &imageUrl)
{
    // Only the text is checked: an empty image URL is still sent as pic_url.
    if (status.isEmpty())
        return;
    m_requestType = SendStatusWithImageUrl;
    postRequestURL(
            openURL(QStringLiteral("/api/t/add_pic_url")), {},
            Sharing::queryString(Sharing::Parameters{ { QStringLiteral("content"), status },
                                                      { QStringLiteral("pic_url"), imageUrl } }
                                 + commonParameters())
                    .toUtf8());
}

void TencentSharingRequest::getCurrentUserInfo()
{
    m_requestType = GetCurrentUserInfo;
    // A GET with every field in the query string; responseObject() later turns its answer into a
    // TencentUserInfo.
    getRequestURL(
            QUrl(Sharing::URLStringByAddingParameters(
                    openURL(QStringLiteral("/api/user/info")).toString(), commonParameters())),
            {});
}

void TencentSharingRequest::getAccessTokenWithCode(const QString &code, const QString &redirectUri)
{
    // None marks the exchange. It carries the client secret instead of a token, and
    // credentialRefusedError() treats its refusal apart.
    m_requestType = None;
    // The fields go in the URL, parsed in StrictMode, and the body is std::nullopt rather than
    // empty bytes.
    postRequestURL(
            QUrl(Sharing::URLStringByAddingParameters(
                         openURL(QStringLiteral("/cgi-bin/oauth2/access_token")).toString(),
                         { { QStringLiteral("grant_type"), QStringLiteral("authorization_code") },
                           { QStringLiteral("code"), code },
                           { QStringLiteral("redirect_uri"), redirectUri },
                           { QStringLiteral("client_id"), m_credential->clientid() },
                           { QStringLiteral("client_secret"), m_credential->secret() } }),
                 QUrl::StrictMode),
            {}, std::nullopt);
}

const SharingRequestResponse *TencentSharingRequest::responseObject()
{
    // A parsed user is cached until responseCleared(). For any call type other than user info
    // nothing is parsed, so the cache, usually null, is returned.
    if (m_responseObject || m_requestType != GetCurrentUserInfo)
        return m_responseObject.get();
    const std::optional<QJsonObject> body = responseDictionary();
    if (!body)
        return nullptr;
    // The account sits under "data" in Tencent's answers.
    const QJsonValue data = body->value(u"data");
    // Falls back to the whole body when "data" is missing or not an object, so an account given at
    // the top level still reads.
    m_responseObject = std::make_unique<TencentUserInfo>(data.isObject() ? data.toObject() : *body);
    return m_responseObject.get();
}

void TencentSharingRequest::responseCleared()
{
    // Drops the parsed user so the next responseObject() reads the new body.
    m_responseObject.reset();
}

std::optional<VELError> TencentSharingRequest::tencentError(const QJsonValue &body)
{
    const QJsonObject reply = body.toObject();
    // Read through QVariant, so a number or a numeric string both convert. A missing "ret" gives
    // 0, which means no error.
    const int ret = reply.value(u"ret").toVariant().toInt();
    // A body that is not an object, or a ret of 0 or below, gives no error.
    if (!body.isObject() || ret <= 0)
        return std::nullopt;
    const int errcode = reply.value(u"errcode").toVariant().toInt();
    int code = 0;
    // With ret 3, errcode 1 to 3 becomes code 2 (the refused-token code) and errcode 4 becomes
    // code 3. For example, ret 1, or ret 3 with errcode 7, stays code 0.
    if (ret == 3 && errcode >= 1 && errcode <= 3)
        code = 2;
    else if (ret == 3 && errcode == 4)
        code = 3;
    // Tencent's "msg" becomes the reason, and the request key is always empty.
    return VELError{ kErrorDomain,
                     code,
                     { { QStringLiteral("SharingRequestErrorReasonKey"),
                         reply.value(u"msg").toString() },
                       { QStringLiteral("TencentSharingRequestErrorRequestKey"), QString() } } };
}

VELError TencentSharingRequest::credentialRefusedError()
{
    // The exchange (no type) carries no token: its 401 is the status alone.
    if (m_requestType == None)
        return SharingRequest::credentialRefusedError();
    // Invalidates the shared credential, which clears its open key, and every holder of the
    // credential sees that change.
    m_credential->invalidate();
    return VELError{ kErrorDomain,
                     2,
                     { { QStringLiteral("SharingRequestErrorReasonKey"), QString() },
                       { QStringLiteral("TencentSharingRequestErrorRequestKey"), QString() } } };
}

std::optional<VELError>
TencentSharingRequest::errorFromRequestResponse(const QJsonValue &body) const
{
    // The base asks this for each reply; the rules sit in the static tencentError so they can be
    // used without a request.
    return tencentError(body);
}
