/*
 * Declares Tencent Weibo's side of the shared authorization flow. The base class runs the web view
 * and calls these overrides for the authorize URL, the client id, the redirect test, storing an
 * implicit token and starting a code exchange. The credential is shared with whoever passed it in,
 * and the exchange request belongs to this object.
 */
#pragma once

#include "SharingAuthorization.h"
#include "TencentCredential.h"
#include "TencentSharingRequest.h"

#include <memory>

// Binds a Tencent Weibo account in a web view on Tencent's authorize page.
class TencentAuthorization : public SharingAuthorization
{
public:
    TencentAuthorization(const QString &clientid, const QString &secret);
    explicit TencentAuthorization(std::shared_ptr<TencentCredential> credential);

    TencentCredential *credential() const { return m_credential.get(); }

protected:
    QString authorizePageURL() const override;
    QString clientid() const override { return m_credential->clientid(); }
    bool storeImplicitToken(const Sharing::DecodedParameters &parameters) override;
    void startTokenExchange(const Sharing::DecodedParameters &parameters) override;
    bool isRedirect(const QString &url) const override { return hasRedirectHost(url); }

private:
    void sharingRequestDidFinish(SharingRequest *request) override;

    std::shared_ptr<TencentCredential> m_credential;
    std::unique_ptr<TencentSharingRequest> m_exchange;
};
