/*
 * Holds the Renren token fields in memory; the setters only assign, so a caller must call save()
 * to keep them.
 */
#include "RenrenCredential.h"

RenrenCredential::RenrenCredential(const QString &clientid, const QString &secret)
    : SharingRequestCredential(clientid, secret)
{
    // Loading here means a new credential starts with whatever was saved before.
    load();
}

void RenrenCredential::setAccessToken(const QString &token, const QString &refreshToken,
                                      const QDateTime &expiresDate, const QString &scope)
{
    m_accessToken = token;
    m_refreshToken = refreshToken;
    m_expiresDate = expiresDate;
    m_scope = scope;
}

void RenrenCredential::setUser(const QString &userid, const QString &username)
{
    m_userid = userid;
    m_username = username;
}
