/*
 * Binds a Sina Weibo account in one of two ways. Single sign-on opens the Weibo application with a
 * callback URL that carries a fresh nonce. handleOpenURL accepts only the first in-time answer
 * whose scheme, host and nonce match, then stores the token or reports a cancel or an error. The
 * web-view path runs through shouldStartLoadWithRequest, storeImplicitToken and
 * startTokenExchange; the exchange's SinaweiboSharingRequest reply lands in
 * sharingRequestDidFinish. Each success writes the access token, expiry and user id into the
 * shared credential and saves it before the delegate is told.
 */
#include "SinaweiboAuthorization.h"

#include "api/VELHosts.h"
#include "platform/Clock.h"
#include "platform/SystemHandoff.h"

#include <QImage>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrl>
#include <QUrlQuery>

namespace {

Q_LOGGING_CATEGORY(lcSinaAuthorization, "velari.sharing.sina")

// The user id of a token reply: a text as it is, a number with all its digits.
QString useridOf(const QJsonValue &uid)
{
    // A numeric uid goes through toInteger, so a large id prints as all its digits rather than in
    // floating-point form: 1234567890123 stays "1234567890123" and does not become "1.23457e+12".
    // Any other value yields an empty string.
    if (uid.isString())
        return uid.toString();
    if (uid.isDouble())
        return QString::number(uid.toInteger());
    return QString();
}

// Set by setShared and cleared only by the destructor of the instance it points at; it is never
// owned here.
SinaweiboAuthorization *g_shared = nullptr;

VELError invalidSsoParams()
{
    // Code 202 in the SSO error domain, returned for an answer flagged as invalid or one that
    // carries no token.
    return VELError{ SinaweiboAuthorization::kSSOErrorDomain,
                     202,
                     { { QStringLiteral("NSLocalizedDescription"),
                         QStringLiteral("Invalid sso params") } } };
}

} // namespace

QString SinaweiboAuthorization::appKey()
{
    // Both the key and the secret come from the build-time macros VELARI_SINA_APP_KEY and
    // VELARI_SINA_APP_SECRET.
    return QStringLiteral(VELARI_SINA_APP_KEY);
}

QString SinaweiboAuthorization::appSecret()
{
    return QStringLiteral(VELARI_SINA_APP_SECRET);
}

SinaweiboAuthorization *SinaweiboAuthorization::shared()
{
    return g_shared;
}

void SinaweiboAuthorization::setShared(SinaweiboAuthorization *authorization)
{
    g_shared = authorization;
}

SinaweiboAuthorization::SinaweiboAuthorization(const QString &clientid, const QString &secret)
    : m_credential(std::make_shared<SinaweiboCredential>(clientid, secret))
{ }

SinaweiboAuthorization::SinaweiboAuthorization(std::shared_ptr<SinaweiboCredential> credential)
    : m_credential(std::move(credential))
{ }

SinaweiboAuthorization::~SinaweiboAuthorization()
{
    // Clears the global only if it still points here, so destroying an instance that is not the
    // shared one leaves the registered one alone.
    if (g_shared == this)
        g_shared = nullptr;
}

QString SinaweiboAuthorization::authorizePageURL() const
{
    return VELHosts::sinaApiBaseUrlString() + QStringLiteral("/oauth2/authorize");
}

bool SinaweiboAuthorization::authorizationWithRediectUri(const QString &redirectUri,
                                                         const QString &ssoCallbackSchema)
{
    // The reset comes first, so a failed start leaves no earlier sign-on pending or answerable.
    m_ssoLoggingIn = false;
    m_ssoCallbackURL.clear();
    m_ssoNonce.clear();
    m_redirectUri = redirectUri;
    m_ssoCallbackSchema = ssoCallbackSchema;
    if (!isMultitaskingSupported())
        return false;
    // Only the Weibo application is told where this sign-on is answered: anyone else who can
    // hand us a URL does not know it. The value rides in the query, which no log keeps.
    const QString nonce = freshState();
    const QString callback
            = ssoCallbackSchema + QStringLiteral("sso?") + kSsoNonceKey + u'=' + nonce;
    const QList<QPair<QString, QVariant>> params{
        { QStringLiteral("client_id"), m_credential->clientid() },
        { QStringLiteral("redirect_uri"), redirectUri },
        { QStringLiteral("callback_uri"), callback },
    };
    if (isDeviceIPad())
        m_ssoLoggingIn = SystemHandoff::openUrl(
                QUrl(serializeURL(QStringLiteral("sinaweibohdsso://login"), params, "GET")));
    if (!m_ssoLoggingIn)
        m_ssoLoggingIn = SystemHandoff::openUrl(
                QUrl(serializeURL(QStringLiteral("sinaweibosso://login"), params, "GET")));
    // Only a sign-on that was handed off records its callback, nonce and start time; otherwise
    // they stay cleared from the reset above.
    if (m_ssoLoggingIn) {
        m_ssoCallbackURL = callback;
        m_ssoNonce = nonce;
        m_ssoStarted = Clock::now();
    }
    return m_ssoLoggingIn;
}

bool SinaweiboAuthorization::isSsoLoggingIn() const
{
    // A sign-on is pending for kSsoPendingSeconds (300) after the handoff. At 301 seconds it reads
    // as not pending even if no answer came, though m_ssoLoggingIn stays set until handleOpenURL
    // or a new sign-on clears it.
    return m_ssoLoggingIn && Clock::now() <= m_ssoStarted.addSecs(kSsoPendingSeconds);
}

bool SinaweiboAuthorization::isSsoCallback(const QUrl &url) const
{
    // With no pending sign-on, no URL matches.
    if (!m_ssoLoggingIn || m_ssoNonce.isEmpty())
        return false;
    const QUrl expected(m_ssoCallbackURL);
    if (url.scheme() != expected.scheme() || url.host() != expected.host() || !url.path().isEmpty()
        || !url.userInfo().isEmpty() || url.port() != -1)
        return false;
    // Exactly once: a second value could be read in place of the first by someone else.
    return QUrlQuery(url).allQueryItemValues(kSsoNonceKey, QUrl::FullyEncoded)
            == QStringList{ m_ssoNonce };
}

bool SinaweiboAuthorization::handleOpenURL(const QUrl &url)
{
    // A URL that is not this sign-on's answer is still reported as handled (true) and changes no
    // state.
    if (!isSsoCallback(url))
        return true;
    const QString text = url.toString(QUrl::FullyEncoded);
    // Timeliness is read before the reset below, because clearing m_ssoLoggingIn would make
    // isSsoLoggingIn false.
    const bool inTime = isSsoLoggingIn();
    // Answered once: the same answer again is someone replaying it.
    m_ssoLoggingIn = false;
    m_ssoCallbackURL.clear();
    m_ssoNonce.clear();
    if (!inTime) {
        qCWarning(lcSinaAuthorization) << "A sign-on answer that came too late was refused";
        return true;
    }
    SharingAuthorizationDelegate *listener = delegate();
    // The order of the branches matters: a cancel first, then invalid params, then any error_code,
    // and only then the token. An answer that carries both error_code and access_token counts as
    // an error.
    if (getParamValueFromUrl(text, QStringLiteral("sso_error_user_cancelled"))) {
        if (listener)
            listener->authorizationDidCancel(this);
    } else if (getParamValueFromUrl(text, QStringLiteral("sso_error_invalid_params"))) {
        failWithError(invalidSsoParams());
    } else if (getParamValueFromUrl(text, QStringLiteral("error_code"))) {
        failWithError(Sharing::errorByCheckingOAuthv2RedirectURIParameters(
                Sharing::queryParameters(text)));
    } else if (getParamValueFromUrl(text, QStringLiteral("access_token"))
                       .value_or(QString())
                       .isEmpty()) {
        // No token binds nothing, and must not pass for a bound account.
        failWithError(invalidSsoParams());
    } else {
        // expires_in is turned into a date by Sharing::dateFromExpiresin; a missing expires_in or
        // uid goes in as an empty string.
        m_credential->setAccessToken(
                getParamValueFromUrl(text, QStringLiteral("access_token")).value_or(QString()),
                Sharing::dateFromExpiresin(getParamValueFromUrl(text, QStringLiteral("expires_in"))
                                                   .value_or(QString())),
                getParamValueFromUrl(text, QStringLiteral("uid")).value_or(QString()));
        // The credential is saved before the delegate hears of it, so a listener that reads the
        // stored state sees the new token.
        m_credential->save();
        if (listener)
            listener->authorizationDidFinish(this);
    }
    return true;
}

bool SinaweiboAuthorization::shouldStartLoadWithRequest(const QUrl &url, const QByteArray &method,
                                                        const QByteArray &body)
{
    // The query and fragment are dropped so that only scheme, host and path are compared with the
    // authorize page; a trailing slash is stripped as well.
    QUrl page = url;
    page.setQuery(QString());
    page.setFragment(QString());
    if (page.toString(QUrl::FullyEncoded | QUrl::StripTrailingSlash) == authorizePageURL()
        && !url.hasQuery()) {
        // A POST whose url-encoded form field "action" equals "refused" is the user declining on
        // Weibo's page.
        const bool refused = method == "POST"
                && Sharing::decodedUrlencodedParameters(QString::fromUtf8(body))
                                .value(QStringLiteral("action"))
                        == u"refused";
        SharingAuthorizationDelegate *listener = delegate();
        // The load is stopped only when it is a refusal and the delegate's authorizationDidCancel
        // returns true. Without a delegate, the page keeps loading.
        return !(refused && listener && listener->authorizationDidCancel(this));
    }
    return SharingAuthorization::shouldStartLoadWithRequest(url, method, body);
}

bool SinaweiboAuthorization::storeImplicitToken(const Sharing::DecodedParameters &parameters)
{
    // An empty or absent token stores nothing and returns false, leaving the credential as it was.
    if (parameters.value(QStringLiteral("access_token")).isEmpty())
        return false;
    m_credential->setAccessToken(
            parameters.value(QStringLiteral("access_token")),
            Sharing::dateFromExpiresin(parameters.value(QStringLiteral("expires_in"))),
            parameters.value(QStringLiteral("uid")));
    m_credential->save();
    return true;
}

void SinaweiboAuthorization::startTokenExchange(const Sharing::DecodedParameters &parameters)
{
    // Any earlier exchange is replaced. Its reply comes back through sharingRequestDidFinish,
    // because this object is set as its delegate.
    m_exchange = std::make_unique<SinaweiboSharingRequest>(m_credential);
    m_exchange->setDelegate(this);
    m_exchange->getAccessTokenWithCode(parameters.value(QStringLiteral("code")), m_redirectUri);
}

void SinaweiboAuthorization::sharingRequestDidFinish(SharingRequest *request)
{
    // A missing or non-object body becomes an empty object. The token check below then fails, and
    // sinaweiboError yields no error value for a body without error_code.
    const QJsonObject reply = request->responseDictionary().value_or(QJsonObject());
    if (!reply.value(u"access_token").isString()
        || reply.value(u"access_token").toString().isEmpty()) {
        failWithError(SinaweiboSharingRequest::sinaweiboError(reply));
        return;
    }
    m_credential->setAccessToken(reply.value(u"access_token").toString(),
                                 Sharing::dateFromExpiresin(reply.value(u"expires_in").toVariant()),
                                 useridOf(reply.value(u"uid")));
    m_credential->save();
    qCInfo(lcSinaAuthorization) << "Sina Weibo account bound";
    if (SharingAuthorizationDelegate *listener = delegate())
        listener->authorizationDidFinish(this);
}

std::optional<QString> SinaweiboAuthorization::getParamValueFromUrl(const QString &url,
                                                                    const QString &paramName)
{
    // Appends "=" when it is missing, so "uid" and "uid=" look for the same thing. Only the first
    // occurrence in the string is examined.
    const QString name
            = paramName.endsWith(QLatin1Char('=')) ? paramName : paramName + QLatin1Char('=');
    const qsizetype at = url.indexOf(name);
    if (at < 0)
        return std::nullopt;
    if (at > 0 && !QStringView(u"?&#").contains(url.at(at - 1)))
        return std::nullopt;
    const qsizetype start = at + name.size();
    const qsizetype end = url.indexOf(QLatin1Char('&'), start);
    // The value is percent-decoded as UTF-8. "access_token=&" yields an empty string rather than
    // nullopt, which is why handleOpenURL also tests for emptiness.
    return QUrl::fromPercentEncoding(url.mid(start, end < 0 ? -1 : end - start).toUtf8());
}

QString SinaweiboAuthorization::serializeURL(const QString &base,
                                             const QList<QPair<QString, QVariant>> &params,
                                             const QString &httpMethod)
{
    QStringList items;
    for (const auto &[key, value] : params) {
        // Images and byte arrays never go into the URL. With GET a debug line notes it; with any
        // other method they are dropped silently.
        if (value.typeId() == QMetaType::QImage || value.typeId() == QMetaType::QByteArray) {
            if (httpMethod == u"GET")
                qCDebug(lcSinaAuthorization) << "can not use GET to upload a file";
            continue;
        }
        // Keys are not encoded but values are, so "a b" becomes "a%20b".
        items << key + QLatin1Char('=')
                        + QString::fromLatin1(QUrl::toPercentEncoding(value.toString()));
    }
    if (items.isEmpty())
        return base;
    return base + (base.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?'))
            + items.join(QLatin1Char('&'));
}
