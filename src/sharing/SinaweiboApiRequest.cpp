/*
 * Sends SinaweiboApiRequest's two Weibo API calls. Each call first records its kind in
 * m_requestType, so a caller can tell which reply it holds. Failures are mapped through
 * SinaweiboSharingRequest's Weibo error rules.
 */
#include "SinaweiboApiRequest.h"

#include "SharingUtilities.h"
#include "SinaweiboSharingRequest.h"

#include "api/VELHosts.h"

SinaweiboApiRequest::SinaweiboApiRequest(std::shared_ptr<SinaweiboCredential> credential)
    : m_credential(std::move(credential))
{ }

void SinaweiboApiRequest::sendRepost(const QString &status, const QString &statusId)
{
    // An empty status sends nothing and leaves m_requestType as it was.
    if (status.isEmpty())
        return;
    m_requestType = SendRepost;
    // The token travels in the form body here, while the following list sends it in an
    // Authorization header.
    postRequestURL(
            QUrl(VELHosts::sinaApiBaseUrlString() + QStringLiteral("/2/statuses/repost.json")), {},
            Sharing::queryString(
                    { { QStringLiteral("status"), status },
                      { QStringLiteral("id"), statusId },
                      { QStringLiteral("access_token"), m_credential->accessToken() } })
                    .toUtf8());
}

void SinaweiboApiRequest::loadFollowingWithCusor(int cursor)
{
    m_requestType = LoadFollowing;
    // Each page asks for 200 accounts, starting at the given cursor, for the credential's own user
    // id.
    getRequestURL(QUrl(Sharing::URLStringByAddingParameters(
                          VELHosts::sinaApiBaseUrlString()
                                  + QStringLiteral("/2/friendships/friends.json"),
                          { { QStringLiteral("uid"), m_credential->userid() },
                            { QStringLiteral("count"), QStringLiteral("200") },
                            { QStringLiteral("cursor"), QString::number(cursor) } })),
                  { { "Authorization", "OAuth2 " + m_credential->accessToken().toUtf8() } });
}

std::optional<VELError> SinaweiboApiRequest::errorFromRequestResponse(const QJsonValue &body) const
{
    return SinaweiboSharingRequest::sinaweiboError(body);
}

VELError SinaweiboApiRequest::credentialRefusedError()
{
    // The shared credential is invalidated before Weibo's invalid-token error (21332) is returned,
    // so a refused token is not used again through it.
    m_credential->invalidate();
    return SinaweiboSharingRequest::invalidTokenError();
}
