/*
 * Keeps one Tencent Weibo account's tokens. The base class works with the texts that storedTexts()
 * points at under the keys below, and with the expiry under expiresPrefix(). The open key has no
 * key, so it stays in memory only. Setters change only the fields; they do not write anything
 * themselves.
 */
#pragma once

#include "SharingRequestCredential.h"

// The Tencent Weibo token: access and refresh token, expiry, open id and user name; the open key
// lives in memory only.
class TencentCredential : public SharingRequestCredential
{
public:
    static inline const QString kAccessTokenKey = QStringLiteral("TencentOAuth2Accesstoken_");
    static inline const QString kRefreshTokenKey = QStringLiteral("TencentOAuth2Refreshtoken_");
    static inline const QString kExpiresKey = QStringLiteral("TencentOAuth2ExpiresTimestamp_");
    static inline const QString kOpenidKey = QStringLiteral("TencentOAuth2Openid_");
    static inline const QString kUsernameKey = QStringLiteral("TencentOAuth2Username_");

    // Reads what is stored at once.
    TencentCredential(const QString &clientid, const QString &secret);

    QString openid() const { return m_openid; }
    QString openkey() const { return m_openkey; }
    QString username() const { return m_username; }
    void setOpenid(const QString &openid, const QString &openkey);
    void setAccessToken(const QString &token, const QString &refreshToken,
                        const QDateTime &expiresDate, const QString &username);

    void invalidate() override;

protected:
    // Hands out pointers into this object's own fields, so the list must not outlive the
    // credential. The access and refresh tokens are base members reached the same way.
    QList<std::pair<QString, QString *>> storedTexts() override
    {
        return { { kAccessTokenKey, &m_accessToken },
                 { kRefreshTokenKey, &m_refreshToken },
                 { kOpenidKey, &m_openid },
                 { kUsernameKey, &m_username } };
    }
    QString expiresPrefix() const override { return kExpiresKey; }

private:
    QString m_openid;
    // Has no storage key, unlike the other texts.
    QString m_openkey;
    QString m_username;
};
