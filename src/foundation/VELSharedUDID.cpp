/*
 * Provides two per-device identifiers, each looked up once per process under the shared instance's
 * mutex and then cached. Both are kept in keychain items whose access groups begin with a seed
 * read from a bundleSeedID item. The shared UDID comes from its keychain item, else from the
 * legacy preferences entry, else it is generated; each new or migrated value is written back to
 * the keychain.
 */
#include "VELSharedUDID.h"

#include "platform/Keychain.h"
#include "platform/Preferences.h"
#include "platform/SharedInstances.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUuid>

const QString VELSharedUDID::kLegacyPreferencesKey = QStringLiteral("OpenUDID");
const QString VELSharedUDID::kKeychainKey = QStringLiteral("VELSharedUDID");
const QString VELSharedUDID::kVendorKeychainKey = QStringLiteral("identifierForVendor");

namespace {

const QString kMakerPrefix = QStringLiteral("com.velari");

} // namespace

VELSharedUDID::VELSharedUDID() = default;

QString VELSharedUDID::sharedUDID()
{
    VELSharedUDID &shared = SharedInstance<VELSharedUDID>::get();
    QMutexLocker locker(&shared.m_mutex);
    // Only a non-empty result is cached, so an empty one is looked up again on the next call.
    if (shared.m_identifier.isEmpty()) {
        Keychain keychain;
        shared.m_identifier = shared.lookup(keychain, Preferences::standard());
    }
    return shared.m_identifier;
}

QString VELSharedUDID::lookup(Keychain &keychain, Preferences &preferences)
{
    // For example, seed ABC gives the group "ABC.com.velari.VELSharedUDID".
    const QString group = QStringLiteral("%1.%2").arg(
            bundleSeedID(keychain), kMakerPrefix + QStringLiteral(".VELSharedUDID"));
    // An empty stored value counts as missing.
    if (const auto stored = keychain.string(kKeychainKey, group); stored && !stored->isEmpty())
        return *stored;

    const QString earlier
            = preferences.dictionary(kLegacyPreferencesKey).value(kLegacyPreferencesKey).toString();
    if (!earlier.isEmpty()) {
        // The legacy entry is removed and flushed even if the keychain write that follows fails.
        preferences.remove(kLegacyPreferencesKey);
        preferences.synchronize();
        keychain.setString(earlier, kKeychainKey, group);
        return earlier;
    }

    // When the keychain refuses, this process still has its identifier.
    const QString fresh = generateFresh();
    keychain.setString(fresh, kKeychainKey, group);
    return fresh;
}

QString VELSharedUDID::bundleSeedID(Keychain &keychain)
{
    const QString account = QStringLiteral("bundleSeedID");
    auto item = keychain.findGenericPassword(account, QString());
    if (!item) {
        // A missing seed item is added empty and then found again so that its access group can be
        // read; a failed add yields an empty seed.
        if (!keychain.addGenericPassword({ account, QString(), QString(), QByteArray() }))
            return QString();
        item = keychain.findGenericPassword(account, QString());
    }
    // The seed is the access group up to its first dot, so "ABC.com.velari" gives "ABC".
    return item ? item->accessGroup.section(u'.', 0, 0) : QString();
}

QString VELSharedUDID::generateFresh()
{
    const QByteArray uuidText
            = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
    // MD5 gives 16 bytes, which is 32 hex characters; the random number adds 8 zero-padded hex
    // digits (26 becomes "0000001a"), for 40 characters in all.
    const QByteArray digest = QCryptographicHash::hash(uuidText, QCryptographicHash::Md5);
    const quint32 random = QRandomGenerator::global()->generate() % 4294967295u;
    return QString::fromLatin1(digest.toHex())
            + QStringLiteral("%1").arg(random, 8, 16, QLatin1Char('0'));
}

QString VELSharedUDID::identifierForVendor()
{
    VELSharedUDID &shared = SharedInstance<VELSharedUDID>::get();
    QMutexLocker locker(&shared.m_mutex);
    if (shared.m_vendorIdentifier.isEmpty()) {
        Keychain keychain;
        shared.m_vendorIdentifier = lookupVendor(keychain);
    }
    return shared.m_vendorIdentifier;
}

QString VELSharedUDID::vendorAccessGroup()
{
    Keychain keychain;
    return vendorAccessGroup(keychain);
}

QString VELSharedUDID::vendorAccessGroup(Keychain &keychain)
{
    return bundleSeedID(keychain) + u'.' + kMakerPrefix;
}

QString VELSharedUDID::lookupVendor(Keychain &keychain)
{
    // Drawn at random, never derived from the machine: it then says nothing the machine says to
    // everyone, and it can be reset.
    const QString group = vendorAccessGroup(keychain);
    // A stored value that does not parse as a UUID is replaced, not returned.
    if (const auto stored = keychain.string(kVendorKeychainKey, group);
        stored && !QUuid::fromString(*stored).isNull())
        return *stored;
    const QString fresh = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    keychain.setString(fresh, kVendorKeychainKey, group);
    return fresh;
}
