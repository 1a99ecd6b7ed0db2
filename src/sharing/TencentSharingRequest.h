#pragma once

#include "SharingRequest.h"
#include "SharingRequestResponse.h"
#include "SharingUtilities.h"
#include "TencentCredential.h"

#include <QImage>

#include <memory>

// Tencent Weibo's calls that publish and that read the token and the current user.
class TencentSharingRequest : public SharingRequest
{
public:
    enum RequestType {
        None = 0,
        SendStatus = 1,
        SendStatusWithImage = 2,
        SendStatusWithImageUrl = 3,
        GetCurrentUserInfo = 5,
    };
    static inline const QString kErrorDomain = QStringLiteral("SharingRequestTencentErrorDomain");

    explicit TencentSharingRequest(std::shared_ptr<TencentCredential> credential);

    TencentCredential *credential() const { return m_credential.get(); }
    int requestType() const { return m_requestType; }

    // Nothing is sent without a text.
    void sendStatus(const QString &status);
    // Without an image, sendStatus(status).
    void sendStatus(const QString &status, const QImage &image);
    void sendStatusWithImageUrl(const QString &status, const QString &imageUrl);
    void getCurrentUserInfo();
    // The answer is a form, not JSON.
    void getAccessTokenWithCode(const QString &code, const QString &redirectUri);

    // A TencentUserInfo for the current user's call; none otherwise.
    const SharingRequestResponse *responseObject();

    // Tencent's error in a reply body: "ret" above 0.
    static std::optional<VELError> tencentError(const QJsonValue &body);

protected:
    std::optional<VELError> errorFromRequestResponse(const QJsonValue &body) const override;
    // Tencent's refused-token error (code 2) for a call made with the token.
    VELError credentialRefusedError() override;
    void responseCleared() override;

private:
    // "format", "access_token", "oauth_consumer_key", "openid", "oauth_version".
    Sharing::Parameters commonParameters() const;

    std::shared_ptr<TencentCredential> m_credential;
    int m_requestType = None;
    std::unique_ptr<SharingRequestResponse> m_responseObject;
};
