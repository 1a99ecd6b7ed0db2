/*
 * Fills the Tencent credential's fields from the sharing layer. The constructor reads the
 * persisted values at once, and invalidation clears the open key before the base clears the rest.
 */
#include "TencentCredential.h"

TencentCredential::TencentCredential(const QString &clientid, const QString &secret)
    : SharingRequestCredential(clientid, secret)
{
    // Called from this class's constructor body, where members are already built and virtual calls
    // reach this class's overrides.
    load();
}

void TencentCredential::setOpenid(const QString &openid, const QString &openkey)
{
    m_openid = openid;
    m_openkey = openkey;
}

void TencentCredential::setAccessToken(const QString &token, const QString &refreshToken,
                                       const QDateTime &expiresDate, const QString &username)
{
    m_accessToken = token;
    m_refreshToken = refreshToken;
    m_expiresDate = expiresDate;
    m_username = username;
}

void TencentCredential::invalidate()
{
    // The open key is not in storedTexts(), so it is cleared here by hand.
    m_openkey.clear();
    SharingRequestCredential::invalidate();
}
