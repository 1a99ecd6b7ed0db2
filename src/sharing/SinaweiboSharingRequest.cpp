/*
 * Issues Sina Weibo's publishing, token-exchange and user-info calls. Each call first records its
 * kind through start(). That kind later decides what responseObject() builds from the reply, and
 * whether a 401 invalidates the token. Replies carrying an error_code become VELErrors in
 * kErrorDomain through sinaweiboError, which SinaweiboApiRequest uses as well.
 */
#include "SinaweiboSharingRequest.h"

#include "SharingUtilities.h"
#include "SinaweiboPost.h"
#include "SinaweiboUserInfo.h"

#include "api/VELHosts.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcSina, "velari.sharing.sina")

QUrl apiURL(const QString &path)
{
    return QUrl(VELHosts::sinaApiBaseUrlString() + path);
}

// Form-encodes the parameters as a UTF-8 POST body.
QByteArray form(const Sharing::Parameters &parameters)
{
    return Sharing::queryString(parameters).toUtf8();
}

} // namespace

SinaweiboSharingRequest::SinaweiboSharingRequest(std::shared_ptr<SinaweiboCredential> credential)
    : m_credential(std::move(credential))
{ }

void SinaweiboSharingRequest::start(RequestType type)
{
    m_requestType = type;
}

void SinaweiboSharingRequest::responseCleared()
{
    m_responseObject.reset();
}

void SinaweiboSharingRequest::sendStatus(const QString &status)
{
    if (status.isEmpty())
        return;
    start(SendStatus);
    // The token travels in the form body, not in a header.
    postRequestURL(apiURL(QStringLiteral("/2/statuses/update.json")), {},
                   form({ { QStringLiteral("status"), status },
                          { QStringLiteral("access_token"), m_credential->accessToken() } }));
}

void SinaweiboSharingRequest::sendStatus(const QString &status, const QImage &image)
{
    // A null image falls back to the plain status call, which itself does nothing for an empty
    // text.
    if (image.isNull()) {
        sendStatus(status);
        return;
    }
    if (status.isEmpty())
        return;
    start(SendStatusWithImage);
    // The parts go in order: token, status, then the picture named image.jpg. The upload host
    // differs from the API host, and the URL names kUploadSourceId as its source.
    addMultipart(m_credential->accessToken(), QString(), QStringLiteral("access_token"));
    addMultipart(status, QString(), QStringLiteral("status"));
    addMultipart(image, QString(), QStringLiteral("pic"), QStringLiteral("image.jpg"));
    postMultipartRequestURL(QUrl(VELHosts::sinaUploadBaseUrlString()
                                 + QStringLiteral("/2/statuses/upload.json?source=")
                                 + kUploadSourceId),
                            {});
}

void SinaweiboSharingRequest::sendStatusWithImageUrl(const QString &status, const QString &imageUrl)
{
    if (status.isEmpty())
        return;
    start(SendStatusWithImageUrl);
    postRequestURL(apiURL(QStringLiteral("/2/statuses/upload_url_text.json")), {},
                   form({ { QStringLiteral("status"), status },
                          { QStringLiteral("access_token"), m_credential->accessToken() },
                          { QStringLiteral("url"), imageUrl } }));
}

void SinaweiboSharingRequest::getAccessTokenWithCode(const QString &code,
                                                     const QString &redirectUri)
{
    start(GetAccessToken);
    Sharing::Parameters parameters{ { QStringLiteral("grant_type"),
                                      QStringLiteral("authorization_code") },
                                    { QStringLiteral("code"), code } };
    // redirect_uri is sent only when it is given. All parameters, including the client secret, go
    // in the query string of a POST with no body.
    if (!redirectUri.isEmpty())
        parameters.append({ QStringLiteral("redirect_uri"), redirectUri });
    parameters.append({ QStringLiteral("client_id"), m_credential->clientid() });
    parameters.append({ QStringLiteral("client_secret"), m_credential->secret() });
    postRequestURL(
            QUrl(Sharing::URLStringByAddingParameters(
                         VELHosts::sinaApiBaseUrlString() + QStringLiteral("/oauth2/access_token"),
                         parameters),
                 QUrl::StrictMode),
            {}, std::nullopt);
}

void SinaweiboSharingRequest::getUserInfo()
{
    // Without both a token and a user id, nothing is sent and m_requestType stays unchanged.
    if (m_credential->accessToken().isEmpty() || m_credential->userid().isEmpty())
        return;
    start(GetUserInfo);
    getRequestURL(QUrl(Sharing::URLStringByAddingParameters(
                          VELHosts::sinaApiBaseUrlString() + QStringLiteral("/2/users/show.json"),
                          { { QStringLiteral("uid"), m_credential->userid() } })),
                  { { "Authorization", "OAuth2 " + m_credential->accessToken().toUtf8() } });
}

const SharingRequestResponse *SinaweiboSharingRequest::responseObject()
{
    // The parsed object is cached until responseCleared() resets it.
    if (m_responseObject)
        return m_responseObject.get();
    const std::optional<QJsonObject> body = responseDictionary();
    if (!body)
        return nullptr;
    // Kinds 1 to 3 (SendStatus, SendStatusWithImage, SendStatusWithImageUrl) give a SinaweiboPost,
    // and GetUserInfo gives a SinaweiboUserInfo. GetAccessToken and None leave the cache null, so
    // nullptr is returned and the next call parses again.
    if (m_requestType >= SendStatus && m_requestType <= SendStatusWithImageUrl)
        m_responseObject = std::make_unique<SinaweiboPost>(*body);
    else if (m_requestType == GetUserInfo)
        m_responseObject = std::make_unique<SinaweiboUserInfo>(*body);
    return m_responseObject.get();
}

std::optional<VELError> SinaweiboSharingRequest::sinaweiboError(const QJsonValue &body)
{
    const QJsonObject reply = body.toObject();
    // A non-object body, or one without error_code, is not an error here.
    if (!body.isObject() || !reply.contains(u"error_code"))
        return std::nullopt;
    // error_code may arrive as a number or a string; toVariant().toInt() reads both, so "21327"
    // gives 21327.
    const int code = reply.value(u"error_code").toVariant().toInt();
    QVariantMap details;
    const std::pair<const char *, const char *> fields[] = {
        { "SinaweiboSharingRequestErrorCodeKey", "error_code" },
        { "SinaweiboSharingRequestErrorReasonKey", "error" },
        { "SinaweiboSharingRequestErrorRequestKey", "request" },
        { "SinaweiboSharingRequestErrorDescriptionKey", "description" },
    };
    // Only fields present in the reply are copied, each under its SinaweiboSharingRequest...Key
    // name.
    for (const auto &[key, field] : fields) {
        if (reply.contains(QLatin1String(field)))
            details.insert(QLatin1String(key), reply.value(QLatin1String(field)).toVariant());
    }
    // The body says what went wrong; it carries no token.
    qCDebug(lcSina) << "error:" << reply;
    // Codes other than 21332, 21327 and 10001 collapse to 0. For example, 20019 yields code 0,
    // while the real code stays in the details under the error-code key.
    return VELError{ kErrorDomain, code == 21332 || code == 21327 || code == 10001 ? code : 0,
                     details };
}

VELError SinaweiboSharingRequest::credentialRefusedError()
{
    // The exchange carries no token: its 401 is the status alone.
    if (m_requestType == GetAccessToken)
        return SharingRequest::credentialRefusedError();
    // A 401 on any other call invalidates the shared credential before 21332 is reported. A
    // token-exchange 401 leaves the credential untouched.
    m_credential->invalidate();
    return invalidTokenError();
}

VELError SinaweiboSharingRequest::invalidTokenError()
{
    return VELError{ kErrorDomain,
                     21332,
                     { { QStringLiteral("SinaweiboSharingRequestErrorCodeKey"), 21332 },
                       { QStringLiteral("SinaweiboSharingRequestErrorReasonKey"),
                         QStringLiteral("invalid_access_token") } } };
}

std::optional<VELError>
SinaweiboSharingRequest::errorFromRequestResponse(const QJsonValue &body) const
{
    return sinaweiboError(body);
}
