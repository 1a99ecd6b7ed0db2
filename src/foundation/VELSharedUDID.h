#pragma once

#include <QMutex>
#include <QString>

class Keychain;
class Preferences;

// The device's identifier shared by all of the maker's applications: 40 lower-case hexadecimal
// characters kept in the keychain, so it survives reinstallation.
class VELSharedUDID
{
public:
    static QString sharedUDID();
    // The vendor identifier as UUID text: the same for the maker's applications on this device.
    // Random, made on first use and kept in the maker's keychain group; removing that item makes
    // the next process draw a new one.
    static QString identifierForVendor();

    // The preferences entry of the identifier scheme of older versions.
    static const QString kLegacyPreferencesKey;
    static const QString kKeychainKey;
    static const QString kVendorKeychainKey;
    static QString vendorAccessGroup();

    VELSharedUDID();

private:
    QString lookup(Keychain &keychain, Preferences &preferences);
    static QString lookupVendor(Keychain &keychain);
    static QString vendorAccessGroup(Keychain &keychain);
    static QString bundleSeedID(Keychain &keychain);
    static QString generateFresh();

    QMutex m_mutex;
    QString m_identifier;
    QString m_vendorIdentifier;
};
