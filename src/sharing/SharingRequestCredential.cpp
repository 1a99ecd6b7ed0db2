/*
 * Copies the credential's fields to and from the shared preferences store, each under its prefix
 * followed by the client id. Empty texts and an invalid expiry are removed from the store rather
 * than written.
 */
#include "SharingRequestCredential.h"

#include "SharingUtilities.h"

#include "platform/Clock.h"
#include "platform/Preferences.h"

bool SharingRequestCredential::isExpired() const
{
    // Whole seconds are compared: a token that expires at second 100 is still valid at 100 and
    // expired at 101.
    return !m_expiresDate.isValid()
            || Clock::now().toSecsSinceEpoch() > m_expiresDate.toSecsSinceEpoch();
}

void SharingRequestCredential::save()
{
    Preferences &store = Preferences::standard();
    const auto keep = [this, &store](const QString &prefix, const QVariant &value) {
        if (value.isNull())
            store.remove(prefix + m_clientid);
        else
            store.setValue(prefix + m_clientid, value);
    };
    for (const auto &[prefix, field] : storedTexts())
        keep(prefix, field->isEmpty() ? QVariant() : QVariant(*field));
    keep(expiresPrefix(),
         m_expiresDate.isValid() ? QVariant(Sharing::expiresTimestamp(m_expiresDate)) : QVariant());
    store.synchronize();
}

void SharingRequestCredential::load()
{
    const Preferences &store = Preferences::standard();
    for (const auto &[prefix, field] : storedTexts())
        *field = store.string(prefix + m_clientid);
    const QString expires = expiresPrefix() + m_clientid;
    // The expiry is stored as fractional seconds since the epoch and read back in UTC; a missing
    // entry gives an invalid date, which counts as expired.
    m_expiresDate = store.contains(expires) ? Sharing::dateFromExpiresTimestamp(store.real(expires))
                                            : QDateTime();
}

void SharingRequestCredential::invalidate()
{
    m_accessToken.clear();
    m_refreshToken.clear();
    m_expiresDate = QDateTime();
    for (const auto &[prefix, field] : storedTexts())
        field->clear();
    // Everything is empty at this point, so save removes each of this client's entries.
    save();
}
