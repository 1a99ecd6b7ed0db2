#pragma once

#include "SharingRequest.h"
#include "SharingRequestResponse.h"
#include "SinaweiboCredential.h"

#include <QImage>

#include <memory>

// Sina Weibo's calls that publish and that read the token and the user.
class SinaweiboSharingRequest : public SharingRequest
{
public:
    enum RequestType {
        None = 0,
        SendStatus = 1,
        SendStatusWithImage = 2,
        SendStatusWithImageUrl = 3,
        GetAccessToken = 4,
        GetUserInfo = 5,
    };
    static inline const QString kErrorDomain = QStringLiteral("SinaweiboSharingRequestErrorDomain");
    // The id uploads name as their source.
    static inline const QString kUploadSourceId = QStringLiteral("2849184197");

    explicit SinaweiboSharingRequest(std::shared_ptr<SinaweiboCredential> credential);

    SinaweiboCredential *credential() const { return m_credential.get(); }
    int requestType() const { return m_requestType; }

    // Nothing is sent without a text.
    void sendStatus(const QString &status);
    // Without an image, sendStatus(status).
    void sendStatus(const QString &status, const QImage &image);
    void sendStatusWithImageUrl(const QString &status, const QString &imageUrl);
    void getAccessTokenWithCode(const QString &code, const QString &redirectUri);
    // Nothing is sent without a token and a user id.
    void getUserInfo();

    // A SinaweiboPost for the status calls, a SinaweiboUserInfo for the user; none otherwise.
    const SharingRequestResponse *responseObject();

    // Weibo's error in a reply body: codes 21332, 21327 and 10001 as they are, any other 0.
    static std::optional<VELError> sinaweiboError(const QJsonValue &body);
    // Weibo's invalid-token error (21332), for a 401 that says nothing more.
    static VELError invalidTokenError();

protected:
    std::optional<VELError> errorFromRequestResponse(const QJsonValue &body) const override;
    // The invalid-token error for a call made with the token.
    VELError credentialRefusedError() override;
    void responseCleared() override;

private:
    void start(RequestType type);

    std::shared_ptr<SinaweiboCredential> m_credential;
    int m_requestType = None;
    std::unique_ptr<SharingRequestResponse> m_responseObject;
};
