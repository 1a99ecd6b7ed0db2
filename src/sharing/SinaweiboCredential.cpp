#include "SinaweiboCredential.h"

#include "SharingUtilities.h"

#include "platform/Preferences.h"

SinaweiboCredential::SinaweiboCredential(const QString &clientid, const QString &secret)
    : SharingRequestCredential(clientid, secret)
{
    load();
}

void SinaweiboCredential::setAccessToken(const QString &token, const QDateTime &expiresDate,
                                         const QString &userid)
{
    m_accessToken = token;
    m_expiresDate = expiresDate;
    m_userid = userid;
}

void SinaweiboCredential::save()
{
    Preferences &store = Preferences::standard();
    const auto keep = [&store](const QString &key, const QVariant &value) {
        if (value.isNull())
            store.remove(key);
        else
            store.setValue(key, value);
    };
    keep(kAccessTokenKey + m_clientid, m_accessToken.isEmpty() ? QVariant() : m_accessToken);
    keep(kExpiresKey + m_clientid,
         m_expiresDate.isValid() ? QVariant(Sharing::expiresTimestamp(m_expiresDate)) : QVariant());
    keep(kUseridKey + m_clientid, m_userid.isEmpty() ? QVariant() : m_userid);
    store.synchronize();
}

void SinaweiboCredential::load()
{
    const Preferences &store = Preferences::standard();
    m_accessToken = store.string(kAccessTokenKey + m_clientid);
    const QString expires = kExpiresKey + m_clientid;
    m_expiresDate = store.contains(expires) ? Sharing::dateFromExpiresTimestamp(store.real(expires))
                                            : QDateTime();
    m_userid = store.string(kUseridKey + m_clientid);
}

void SinaweiboCredential::invalidate()
{
    m_accessToken.clear();
    m_refreshToken.clear();
    m_expiresDate = QDateTime();
    m_userid.clear();
    save();
}
