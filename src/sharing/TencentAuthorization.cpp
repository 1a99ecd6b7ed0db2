/*
 * Binds a Tencent Weibo account through SharingAuthorization's web-view flow. An implicit redirect
 * stores the token directly. A code redirect first stores openid and openkey, then starts a
 * TencentSharingRequest exchange. That exchange's url-encoded reply is handled in
 * sharingRequestDidFinish. Both success paths save the credential, but only the exchange path
 * notifies the delegate here.
 */
#include "TencentAuthorization.h"

#include "api/VELHosts.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcTencentAuthorization, "velari.sharing.tencent")

} // namespace

TencentAuthorization::TencentAuthorization(const QString &clientid, const QString &secret)
    : m_credential(std::make_shared<TencentCredential>(clientid, secret))
{ }

TencentAuthorization::TencentAuthorization(std::shared_ptr<TencentCredential> credential)
    : m_credential(std::move(credential))
{ }

QString TencentAuthorization::authorizePageURL() const
{
    return VELHosts::tencentOpenBaseUrlString() + QStringLiteral("/cgi-bin/oauth2/authorize");
}

bool TencentAuthorization::storeImplicitToken(const Sharing::DecodedParameters &parameters)
{
    // An empty token stores nothing, so openid and openkey are not written either.
    if (parameters.value(QStringLiteral("access_token")).isEmpty())
        return false;
    const auto value
            = [&parameters](const char *name) { return parameters.value(QLatin1String(name)); };
    // openid and openkey are set before the token, and the whole credential is saved once
    // afterwards.
    m_credential->setOpenid(value("openid"), value("openkey"));
    m_credential->setAccessToken(value("access_token"), value("refresh_token"),
                                 Sharing::dateFromExpiresin(value("expires_in")), value("name"));
    m_credential->save();
    return true;
}

void TencentAuthorization::startTokenExchange(const Sharing::DecodedParameters &parameters)
{
    // The account's open id and key come with the code, not with the token.
    m_credential->setOpenid(parameters.value(QStringLiteral("openid")),
                            parameters.value(QStringLiteral("openkey")));
    // A new exchange replaces any earlier one; this object receives its reply as the delegate.
    m_exchange = std::make_unique<TencentSharingRequest>(m_credential);
    m_exchange->setDelegate(this);
    m_exchange->getAccessTokenWithCode(parameters.value(QStringLiteral("code")), m_redirectUri);
}

void TencentAuthorization::sharingRequestDidFinish(SharingRequest *request)
{
    // The reply is parsed as a url-encoded form, not as JSON, for example
    // "access_token=T&refresh_token=R&expires_in=3600&name=n".
    const Sharing::DecodedParameters reply
            = Sharing::decodedUrlencodedParameters(request->responseString());
    const QString token = reply.value(QStringLiteral("access_token"));
    // An answer without a token binds nothing, whatever its status said.
    if (token.isEmpty()) {
        // Fails without an error value, and nothing is saved on this path.
        failWithError(std::nullopt);
        return;
    }
    m_credential->setAccessToken(
            token, reply.value(QStringLiteral("refresh_token")),
            Sharing::dateFromExpiresin(reply.value(QStringLiteral("expires_in"))),
            reply.value(QStringLiteral("name")));
    // Saved before the delegate is told, like the implicit path, which saves in
    // storeImplicitToken.
    m_credential->save();
    qCInfo(lcTencentAuthorization) << "Tencent Weibo account bound";
    if (SharingAuthorizationDelegate *listener = delegate())
        listener->authorizationDidFinish(this);
}
