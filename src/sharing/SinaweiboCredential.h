/*
 * Declares the Weibo credential and the storage keys for its access token, expiry and user id.
 */
#pragma once

#include "SharingRequestCredential.h"

// The Sina Weibo token: access token, expiry and user id.
class SinaweiboCredential : public SharingRequestCredential
{
public:
    static inline const QString kAccessTokenKey = QStringLiteral("SinaweiboOAuth2Accesstoken_");
    static inline const QString kExpiresKey = QStringLiteral("SinaweiboOAuth2ExpiresTimestamp_");
    static inline const QString kUseridKey = QStringLiteral("SinaweiboOAuth2Userid_");

    // Reads what is stored at once.
    SinaweiboCredential(const QString &clientid, const QString &secret);

    QString userid() const { return m_userid; }
    void setAccessToken(const QString &token, const QDateTime &expiresDate, const QString &userid);

protected:
    QList<std::pair<QString, QString *>> storedTexts() override
    {
        // Pairs each storage key with the field it belongs to. The expiry is not in this list; it
        // goes under expiresPrefix.
        return { { kAccessTokenKey, &m_accessToken }, { kUseridKey, &m_userid } };
    }
    QString expiresPrefix() const override { return kExpiresKey; }

private:
    // Set only together with the token, through setAccessToken, or from storage.
    QString m_userid;
};
