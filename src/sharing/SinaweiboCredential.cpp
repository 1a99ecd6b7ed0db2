/*
 * Builds the Weibo credential from stored values at construction, and replaces the token, expiry
 * and user id together.
 */
#include "SinaweiboCredential.h"

SinaweiboCredential::SinaweiboCredential(const QString &clientid, const QString &secret)
    : SharingRequestCredential(clientid, secret)
{
    load();
}

void SinaweiboCredential::setAccessToken(const QString &token, const QDateTime &expiresDate,
                                         const QString &userid)
{
    // Only memory changes here; the callers in the authorization code call save() afterwards.
    m_accessToken = token;
    m_expiresDate = expiresDate;
    m_userid = userid;
}
