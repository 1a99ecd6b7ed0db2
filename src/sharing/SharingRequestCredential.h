#pragma once

#include <QDateTime>
#include <QString>

// A network's stored OAuth 2 token, as a view of the preferences store: every credential made
// for the same client id reads what was last saved.
class SharingRequestCredential
{
public:
    virtual ~SharingRequestCredential() = default;

    QString clientid() const { return m_clientid; }
    QString secret() const { return m_secret; }
    QString accessToken() const { return m_accessToken; }
    QString refreshToken() const { return m_refreshToken; }
    QDateTime expiresDate() const { return m_expiresDate; }

    bool isExisted() const { return !m_accessToken.isEmpty(); }
    // No expiry, or a second after it (the same second still counts).
    bool isExpired() const;
    bool isValid() const { return isExisted() && !isExpired(); }

    virtual void save() = 0;
    virtual void load() = 0;
    // Forgets the token and who it was for, in the store too.
    virtual void invalidate() = 0;

protected:
    SharingRequestCredential(const QString &clientid, const QString &secret)
        : m_clientid(clientid), m_secret(secret)
    { }

    QString m_clientid;
    QString m_secret;
    QString m_accessToken;
    QString m_refreshToken;
    QDateTime m_expiresDate;
};
