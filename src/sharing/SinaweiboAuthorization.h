#pragma once

#include "SharingAuthorization.h"
#include "SinaweiboCredential.h"
#include "SinaweiboSharingRequest.h"

#include <QDateTime>

#include <memory>

// Binds a Sina Weibo account: by single sign-on through the Weibo application when the desktop
// has one, else in a web view on Weibo's authorize page.
class SinaweiboAuthorization : public SharingAuthorization
{
public:
    static inline const QString kSSOErrorDomain = QStringLiteral("SinaWeiboSDKErrorDomain");
    // How long a sign-on waits for the Weibo application's answer.
    static constexpr int kSsoPendingSeconds = 5 * 60;
    static inline const QString kSsoNonceKey = QStringLiteral("nonce");

    // The application's registration with Sina Weibo.
    static QString appKey();
    static QString appSecret();
    // The one the application keeps for its whole run (none before it made it).
    static SinaweiboAuthorization *shared();
    static void setShared(SinaweiboAuthorization *authorization);
    // The stored token of the application's Sina account, read now.
    static SinaweiboCredential storedCredential() { return { appKey(), appSecret() }; }

    SinaweiboAuthorization(const QString &clientid, const QString &secret);
    explicit SinaweiboAuthorization(std::shared_ptr<SinaweiboCredential> credential);
    ~SinaweiboAuthorization() override;

    SinaweiboCredential *credential() const { return m_credential.get(); }
    std::shared_ptr<SinaweiboCredential> sharedCredential() const { return m_credential; }
    // A sign-on waits for the Weibo application: from its start, until its answer or for
    // kSsoPendingSeconds.
    bool isSsoLoggingIn() const;
    QString ssoCallbackSchema() const { return m_ssoCallbackSchema; }
    // Where the Weibo application answers the pending sign-on, adding its answer to the query:
    // the call-back scheme, "sso?nonce=" and the sign-on's one-time value; empty when none is
    // pending.
    QString ssoCallbackURL() const { return m_ssoCallbackURL; }
    // Whether the URL is the Weibo application's answer to the pending sign-on.
    bool isSsoCallback(const QUrl &url) const;

    // True when the Weibo application took the sign-on; false: the caller shows the web page.
    bool authorizationWithRediectUri(const QString &redirectUri, const QString &ssoCallbackSchema);
    // The Weibo application's call-back; always taken. Only the first answer to the pending
    // sign-on, in time, counts; it ends the sign-on.
    bool handleOpenURL(const QUrl &url);

    bool shouldStartLoadWithRequest(const QUrl &url, const QByteArray &method,
                                    const QByteArray &body) override;

    static std::optional<QString> getParamValueFromUrl(const QString &url,
                                                       const QString &paramName);
    // The base and KEY=VALUE items, values strictly percent-encoded (a space as "%20"); pictures
    // and bytes are left out.
    static QString serializeURL(const QString &base, const QList<QPair<QString, QVariant>> &params,
                                const QString &httpMethod);
    // Whether the desktop is a tablet (none is).
    static bool isDeviceIPad() { return false; }
    static bool isMultitaskingSupported() { return true; }

protected:
    QString authorizePageURL() const override;
    QString clientid() const override { return m_credential->clientid(); }
    bool storeImplicitToken(const Sharing::DecodedParameters &parameters) override;
    void startTokenExchange(const Sharing::DecodedParameters &parameters) override;
    bool isRedirect(const QString &url) const override { return hasRedirectHost(url); }

private:
    void sharingRequestDidFinish(SharingRequest *request) override;

    std::shared_ptr<SinaweiboCredential> m_credential;
    std::unique_ptr<SinaweiboSharingRequest> m_exchange;
    bool m_ssoLoggingIn = false;
    QString m_ssoCallbackSchema;
    QString m_ssoCallbackURL;
    QString m_ssoNonce;
    QDateTime m_ssoStarted;
};
