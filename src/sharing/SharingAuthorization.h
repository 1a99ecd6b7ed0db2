#pragma once

#include "SharingRequest.h"
#include "SharingUtilities.h"

#include <QPointer>
#include <QUrl>

#include <optional>

class SharingAuthorization;

// Hears how an authorization ends, and the web view's events it does not take itself. Every
// message has a default that does nothing.
class SharingAuthorizationDelegate
{
public:
    virtual ~SharingAuthorizationDelegate() = default;
    // The network's page is on screen and waits for the user.
    virtual void authorizationWaitsForUserAuthorizing(SharingAuthorization *) { }
    virtual void authorizationDidFinish(SharingAuthorization *) { }
    // No error object means nothing to tell the user.
    virtual void authorizationDidFailWithError(SharingAuthorization *,
                                               const std::optional<VELError> &)
    { }
    // Whether the delegate took the cancel.
    virtual bool authorizationDidCancel(SharingAuthorization *) { return false; }
    // Asked before the web view loads a page that is not the authorization's own; none: load it.
    virtual std::optional<bool> webViewShouldStartLoad(const QUrl &) { return std::nullopt; }
    virtual void webViewDidFinishLoad() { }
    virtual void webViewDidFailLoad() { }
};

// A network's OAuth 2 authorization: the authorize page's request (with a fresh "state" each
// time), the redirect caught before it loads, the code exchanged for a token kept in the
// credential.
class SharingAuthorization : public SharingRequestDelegate
{
public:
    enum ResponseType { CodeResponse = 0, TokenResponse = 1 };

    virtual ~SharingAuthorization() = default;

    SharingAuthorizationDelegate *delegate() const
    {
        return m_lifetime.isNull() && m_hasLifetime ? nullptr : m_delegate;
    }
    // The delegate is forgotten when `lifetime` (if given) goes.
    void setDelegate(SharingAuthorizationDelegate *delegate, QObject *lifetime = nullptr)
    {
        m_delegate = delegate;
        m_lifetime = lifetime;
        m_hasLifetime = lifetime != nullptr;
    }

    QString redirectUri() const { return m_redirectUri; }
    int responseType() const { return m_responseType; }
    // The state the last authorize request carried.
    QString state() const { return m_state; }

    // The authorize page to load, or none for an unknown response type. The secret is not sent.
    std::optional<QUrl> requestWithRedirectUri(const QString &redirectUri, const QString &secret,
                                               int responseType, const QString &scope, int display);
    std::optional<QUrl> requestWithRedirectUri(const QString &redirectUri, const QString &secret,
                                               const QString &scope)
    {
        return requestWithRedirectUri(redirectUri, secret, CodeResponse, scope, 1);
    }

    // The web view asks before it loads anything; false: the page is not loaded.
    virtual bool shouldStartLoadWithRequest(const QUrl &url, const QByteArray &method,
                                            const QByteArray &body);
    void webViewDidFinishLoad();
    void webViewDidFailLoad();

protected:
    // A new one-time value (128 random bits in hexadecimal) that only this run knows.
    static QString freshState();

    virtual QString authorizePageURL() const = 0;
    virtual QString clientid() const = 0;
    // Response type 1: the token parameters of the fragment, to keep in the credential; false
    // when they hold no token (nothing is kept then).
    virtual bool storeImplicitToken(const Sharing::DecodedParameters &parameters) = 0;
    // Response type 0: exchanges the redirect's "code" (the exchange's delegate is this
    // authorization); the redirect's other parameters come along.
    virtual void startTokenExchange(const Sharing::DecodedParameters &parameters) = 0;

    // Whether the URL is the redirect: the network's rule.
    virtual bool isRedirect(const QString &url) const;
    // The rule of the networks that recognise the redirect by its host.
    bool hasRedirectHost(const QString &url) const;
    // A failed token exchange fails the authorization.
    void sharingRequestDidFailWithError(SharingRequest *request, const VELError &error) override;
    // The redirect, never loaded.
    void handleRedirect(const QString &url);
    void failWithError(const std::optional<VELError> &error);

    QString m_redirectUri;
    int m_responseType = CodeResponse;
    QString m_state;

private:
    SharingAuthorizationDelegate *m_delegate = nullptr;
    QPointer<QObject> m_lifetime;
    bool m_hasLifetime = false;
};
