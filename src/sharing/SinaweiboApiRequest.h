#pragma once

#include "SharingRequest.h"
#include "SinaweiboCredential.h"

#include <memory>

// Sina Weibo's calls that repost a status and list the accounts the user follows; their users
// read responseDictionary().
class SinaweiboApiRequest : public SharingRequest
{
public:
    enum RequestType { None = 0, SendRepost = 1, LoadFollowing = 2 };

    explicit SinaweiboApiRequest(std::shared_ptr<SinaweiboCredential> credential);

    SinaweiboCredential *credential() const { return m_credential.get(); }
    int requestType() const { return m_requestType; }

    void sendRepost(const QString &status, const QString &statusId);
    // 200 accounts from the cursor on.
    void loadFollowingWithCusor(int cursor);

protected:
    std::optional<VELError> errorFromRequestResponse(const QJsonValue &body) const override;
    // Every call carries the token: Weibo's invalid-token error, the token forgotten.
    VELError credentialRefusedError() override;

private:
    std::shared_ptr<SinaweiboCredential> m_credential;
    int m_requestType = None;
};
