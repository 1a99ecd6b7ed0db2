#pragma once

#include "RenrenCredential.h"
#include "RenrenSharingRequest.h"
#include "SharingAuthorization.h"

#include <memory>

// Binds a Renren account in a web view on Renren's authorize page.
class RenrenAuthorization : public SharingAuthorization
{
public:
    RenrenAuthorization(const QString &clientid, const QString &secret);
    explicit RenrenAuthorization(std::shared_ptr<RenrenCredential> credential);

    RenrenCredential *credential() const { return m_credential.get(); }

protected:
    QString authorizePageURL() const override;
    QString clientid() const override { return m_credential->clientid(); }
    bool storeImplicitToken(const Sharing::DecodedParameters &parameters) override;
    void startTokenExchange(const Sharing::DecodedParameters &parameters) override;
    // The redirect is any URL that begins with the redirect URI.
    bool isRedirect(const QString &url) const override;

private:
    void sharingRequestDidFinish(SharingRequest *request) override;
    void sharingRequestDidFailWithError(SharingRequest *request, const VELError &error) override;

    std::shared_ptr<RenrenCredential> m_credential;
    std::unique_ptr<RenrenSharingRequest> m_exchange;
};
