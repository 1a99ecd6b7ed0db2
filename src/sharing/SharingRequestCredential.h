#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <utility>

// A network's stored OAuth 2 token, as a view of the preferences store: every credential made
// for the same client id reads what was last saved. Each field is one entry under its network's
// prefix followed by the client id; a field without a value has no entry.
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

    // Writes every kept field and flushes the store.
    void save();
    void load();
    // Forgets the token and who it was for, in the store too.
    virtual void invalidate();

protected:
    SharingRequestCredential(const QString &clientid, const QString &secret)
        : m_clientid(clientid), m_secret(secret)
    { }

    // The kept text fields with their key prefixes, and the expiry's prefix.
    virtual QList<std::pair<QString, QString *>> storedTexts() = 0;
    virtual QString expiresPrefix() const = 0;

    QString m_clientid;
    QString m_secret;
    QString m_accessToken;
    QString m_refreshToken;
    QDateTime m_expiresDate;
};
