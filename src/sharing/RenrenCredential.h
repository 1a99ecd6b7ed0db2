/*
 * Declares the Renren credential on top of SharingRequestCredential. It adds scope, user name and
 * user id to the base's access token, refresh token and expiry. storedTexts pairs each text field
 * with its storage key, and expiresPrefix names the key used for the expiry. All six keys end in
 * an underscore.
 */
#pragma once

#include "SharingRequestCredential.h"

// The Renren token: access and refresh token, expiry, scope, user name and id.
class RenrenCredential : public SharingRequestCredential
{
public:
    static inline const QString kAccessTokenKey = QStringLiteral("RenrenOAuth2Accesstoken_");
    static inline const QString kExpiresKey = QStringLiteral("RenrenOAuth2ExpiresTimestamp_");
    static inline const QString kRefreshTokenKey = QStringLiteral("RenrenOAuth2Refreshtoken_");
    static inline const QString kScopeKey = QStringLiteral("RenrenOAuth2Scope_");
    static inline const QString kUsernameKey = QStringLiteral("RenrenOAuth2Username_");
    static inline const QString kUseridKey = QStringLiteral("RenrenOAuth2Userid_");

    // Reads what is stored at once.
    RenrenCredential(const QString &clientid, const QString &secret);

    QString scope() const { return m_scope; }
    QString username() const { return m_username; }
    QString userid() const { return m_userid; }
    // Replaces all four token fields together, so an empty refresh token or scope clears the old
    // one.
    void setAccessToken(const QString &token, const QString &refreshToken,
                        const QDateTime &expiresDate, const QString &scope);
    // The id is kept as text; a numeric id is converted by the caller.
    void setUser(const QString &userid, const QString &username);

protected:
    // Each pair ties a storage key to the member that holds its text; the pointers refer into this
    // object. The expiry is not a text, so it goes by expiresPrefix instead.
    QList<std::pair<QString, QString *>> storedTexts() override
    {
        return { { kAccessTokenKey, &m_accessToken },
                 { kRefreshTokenKey, &m_refreshToken },
                 { kScopeKey, &m_scope },
                 { kUsernameKey, &m_username },
                 { kUseridKey, &m_userid } };
    }
    // The key used for the expiry date.
    QString expiresPrefix() const override { return kExpiresKey; }

private:
    QString m_scope;
    QString m_username;
    QString m_userid;
};
