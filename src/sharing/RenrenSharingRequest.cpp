/*
 * Implements Renren's calls. API methods go through callMethod, which adds method, version, format
 * and token, signs every parameter with the app secret, and posts them as a form. The token
 * exchange instead posts its parameters in the OAuth URL. Each call records its request type,
 * which later decides how the reply is read and whether a refused credential invalidates the
 * stored token.
 */
#include "RenrenSharingRequest.h"

#include "api/VELHosts.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcRenren, "velari.sharing.renren")

} // namespace

RenrenSharingRequest::RenrenSharingRequest(std::shared_ptr<RenrenCredential> credential)
    : m_credential(std::move(credential))
{ }

QString
RenrenSharingRequest::renrenOAuthSignatureWithSecret(const QMap<QString, QVariant> &parameters,
                                                     const QString &secret)
{
    QString text;
    // QMap walks keys in sorted order, which gives the name order. For example, {format=json,
    // v=1.0} with secret s hashes "format=jsonv=1.0s".
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        if (it.value().typeId() == QMetaType::QString) {
            text += it.key() + QLatin1Char('=') + it.value().toString();
        } else if (it.value().typeId() == QMetaType::QStringList) {
            QStringList elements = it.value().toStringList();
            std::sort(elements.begin(), elements.end());
            for (const QString &element : std::as_const(elements))
                text += it.key() + QLatin1Char('=') + element;
        }
    }
    text += secret;
    // The hex digest of an MD5 hash is 32 lower-case digits.
    return QString::fromLatin1(
            QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

void RenrenSharingRequest::callMethod(RequestType type, const QString &method,
                                      const Sharing::Parameters &own)
{
    m_requestType = type;
    // These come first in the form, and the token is part of the signed set.
    Sharing::Parameters parameters{ { QStringLiteral("method"), method },
                                    { QStringLiteral("v"), QStringLiteral("1.0") },
                                    { QStringLiteral("format"), QStringLiteral("json") },
                                    { QStringLiteral("access_token"),
                                      m_credential->accessToken() } };
    // The call's own parameters follow the common ones.
    parameters += own;
    QMap<QString, QVariant> signedOver;
    for (const auto &[name, value] : std::as_const(parameters))
        signedOver.insert(name, value);
    // The signature is added only after it is computed, so it never signs itself.
    parameters.append({ QStringLiteral("sig"),
                        renrenOAuthSignatureWithSecret(signedOver, m_credential->secret()) });
    postRequestURL(QUrl(VELHosts::renrenApiBaseUrlString() + QStringLiteral("/restserver.do")), {},
                   Sharing::queryString(parameters).toUtf8());
}

void RenrenSharingRequest::sendName(const QString &name, const QString &description,
                                    const QString &url, const QString &imageUrl,
                                    const QString &caption, const QString &actionName,
                                    const QString &actionLink, const QString &message)
{
    // Without a name, description or URL, nothing is sent and the request type is left unchanged.
    if (name.isEmpty() || description.isEmpty() || url.isEmpty())
        return;
    Sharing::Parameters own{ { QStringLiteral("name"), name },
                             { QStringLiteral("description"), description },
                             { QStringLiteral("url"), url } };
    const std::pair<const char *, const QString *> optional[] = {
        { "image", &imageUrl },         { "caption", &caption }, { "action_name", &actionName },
        { "action_link", &actionLink }, { "message", &message },
    };
    // An empty optional field is left out, so it is neither sent nor signed.
    for (const auto &[key, value] : optional) {
        if (!value->isEmpty())
            own.append({ QLatin1String(key), *value });
    }
    callMethod(PublishFeed, QStringLiteral("feed.publishFeed"), own);
}

void RenrenSharingRequest::getAccessTokenWithCode(const QString &code, const QString &redirectUri)
{
    // The type is set before posting, so a 401 on this call does not invalidate the stored token.
    m_requestType = GetAccessToken;
    postRequestURL(
            QUrl(Sharing::URLStringByAddingParameters(
                         VELHosts::renrenOAuthBaseUrlString() + QStringLiteral("/oauth/token"),
                         { { QStringLiteral("grant_type"), QStringLiteral("authorization_code") },
                           { QStringLiteral("code"), code },
                           { QStringLiteral("redirect_uri"), redirectUri },
                           { QStringLiteral("client_id"), m_credential->clientid() },
                           { QStringLiteral("client_secret"), m_credential->secret() } }),
                 QUrl::StrictMode),
            {}, std::nullopt);
}

void RenrenSharingRequest::getLoggedinUserid()
{
    callMethod(GetLoggedinUserid, QStringLiteral("users.getLoggedInUser"), {});
}

void RenrenSharingRequest::getUsersInfo(const QStringList &userids, const QStringList &)
{
    Sharing::Parameters own;
    // An empty list sends no uids parameter at all, which is the same call getLoggedinUserInfo
    // makes.
    if (!userids.isEmpty())
        own.append({ QStringLiteral("uids"), userids.join(QLatin1Char(',')) });
    callMethod(GetUsersInfo, QStringLiteral("users.getInfo"), own);
}

void RenrenSharingRequest::getLoggedinUserInfo()
{
    callMethod(GetUsersInfo, QStringLiteral("users.getInfo"), {});
}

std::optional<QString> RenrenSharingRequest::loggedinUserid() const
{
    // The answer to any other call gives no id, even when its body holds one.
    if (m_requestType != GetLoggedinUserid)
        return std::nullopt;
    const QJsonValue userid = responseDictionary().value_or(QJsonObject()).value(u"userid");
    // A numeric id such as 98765 becomes "98765".
    if (userid.isDouble())
        return QString::number(userid.toInteger());
    if (userid.isString())
        return userid.toString();
    return std::nullopt;
}

QList<RenrenUserInfo> RenrenSharingRequest::usersInfo() const
{
    QList<RenrenUserInfo> users;
    // A reply to any other call yields an empty list; array elements that are not objects are
    // skipped.
    if (m_requestType != GetUsersInfo)
        return users;
    for (const QJsonValue &user : responseCollection().toArray()) {
        if (user.isObject())
            users.append(RenrenUserInfo(user.toObject()));
    }
    return users;
}

std::optional<VELError> RenrenSharingRequest::renrenError(const QJsonValue &body)
{
    const QJsonObject reply = body.toObject();
    // Any object without "error", and any value that is not an object, counts as no error.
    if (!body.isObject() || !reply.contains(u"error"))
        return std::nullopt;
    const QJsonValue error = reply.value(u"error");
    // The value is read as a number; a non-numeric value reads as 0.
    const int value = error.toVariant().toInt();
    // Only the number: the body's texts may echo what the request carried.
    qCDebug(lcRenren) << "error:" << value;
    // 2001 maps to code 2, 2002 to code 3, and anything else to 0. Renren's own value is kept in
    // the details.
    return VELError{ kErrorDomain,
                     value == 2001           ? 2
                             : value == 2002 ? 3
                                             : 0,
                     { { QStringLiteral("RenrenSharingRequestErrorCodeKey"), error.toVariant() },
                       { QStringLiteral("RenrenSharingRequestErrorReasonKey"), QString() },
                       { QStringLiteral("RenrenSharingRequestErrorRequestKey"), QString() },
                       { QStringLiteral("RenrenSharingRequestErrorDescriptionKey"),
                         reply.value(u"error_description").toString() } } };
}

VELError RenrenSharingRequest::credentialRefusedError()
{
    // The exchange carries no token: its 401 is the status alone.
    if (m_requestType == GetAccessToken)
        return SharingRequest::credentialRefusedError();
    // Calls made with the token drop it from the credential before reporting code 2.
    m_credential->invalidate();
    return VELError{ kErrorDomain,
                     2,
                     { { QStringLiteral("RenrenSharingRequestErrorReasonKey"), QString() },
                       { QStringLiteral("RenrenSharingRequestErrorRequestKey"), QString() },
                       { QStringLiteral("RenrenSharingRequestErrorDescriptionKey"), QString() } } };
}

std::optional<VELError> RenrenSharingRequest::errorFromRequestResponse(const QJsonValue &body) const
{
    // Each reply body is checked with the same mapping as renrenError.
    return renrenError(body);
}
