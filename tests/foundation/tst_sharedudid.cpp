/*
 * Checks that VELSharedUDID::sharedUDID gives a 40-digit lowercase hex identifier that differs
 * between simulated devices, is answered from memory after the first call, takes over a legacy
 * preferences entry once, agrees across processes and is still produced when the keychain cannot
 * be created. It also checks that identifierForVendor gives an uppercase UUID that is read back
 * after a relaunch and renewed when its keychain item is removed. init and cleanup give each test
 * its own TestHome. Replacing m_home stands for a new device, and SharedInstances::resetAll stands
 * for a new launch in the same home.
 */
#include "TestHome.h"
#include "foundation/VELSharedUDID.h"
#include "platform/ApplicationHome.h"
#include "platform/Keychain.h"
#include "platform/Preferences.h"
#include "platform/SharedInstances.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSysInfo>
#include <QTest>
#include <QUuid>

namespace {

// Anchored at both ends, so padded, longer or uppercase strings fail; every sharedUDID result
// below is checked against it.
const QRegularExpression kForm(QStringLiteral("^[0-9a-f]{40}$"));

// Runs the UDID_PROBE program as its own process and returns its trimmed standard output. If the
// program does not finish within 30 seconds or exits non-zero, the result is an empty string,
// which then fails kForm.
QString probe()
{
    QProcess process;
    process.start(QStringLiteral(UDID_PROBE), {});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

class tst_SharedUDID : public QObject
{
    Q_OBJECT

private slots:
    // A new home for every test function, so no identifier, keychain or preferences carry over
    // from an earlier test.
    void init() { m_home = std::make_unique<TestHome>(); }
    void cleanup() { m_home.reset(); }

    void freshIdentifierHasItsForm();
    void secondCallDoesNotTouchTheKeychain();
    void takesOverTheEarlierIdentifierOnce();
    void sameAcrossProcessesSharingTheHome();
    void refusingKeychainStillGivesAnIdentifier();
    void vendorIdentifierIsAStableUuid();
    void vendorIdentifierIsMadeForEachDevice();

private:
    std::unique_ptr<TestHome> m_home;
};

void tst_SharedUDID::freshIdentifierHasItsForm()
{
    QSet<QString> seen;
    // Twenty rounds, each on a new home; the set must end with 20 entries, so any identifier
    // repeated across devices fails the test.
    for (int i = 0; i < 20; ++i) {
        const QString identifier = VELSharedUDID::sharedUDID();
        QVERIFY2(kForm.match(identifier).hasMatch(), qPrintable(identifier));
        seen.insert(identifier);
        // A new device: another home, another keychain.
        m_home.reset();
        m_home = std::make_unique<TestHome>();
    }
    QCOMPARE(seen.size(), 20);
}

void tst_SharedUDID::secondCallDoesNotTouchTheKeychain()
{
    const QString first = VELSharedUDID::sharedUDID();
    // The keychain directory is deleted between the calls. The second call must still return the
    // first value and must not bring the directory back, which shows that the call was answered
    // without going to the keychain.
    QVERIFY(QDir(ApplicationHome::keychainPath()).removeRecursively());
    QCOMPARE(VELSharedUDID::sharedUDID(), first);
    QVERIFY(!QDir(ApplicationHome::keychainPath()).exists());
}

void tst_SharedUDID::takesOverTheEarlierIdentifierOnce()
{
    // The legacy value sits in a map stored under kLegacyPreferencesKey, keyed again by the same
    // name; synchronize puts it on disk before sharedUDID looks for it.
    const QString earlier = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    Preferences::standard().setValue(
            VELSharedUDID::kLegacyPreferencesKey,
            QVariantMap{ { VELSharedUDID::kLegacyPreferencesKey, earlier } });
    QVERIFY(Preferences::standard().synchronize());

    QCOMPARE(VELSharedUDID::sharedUDID(), earlier);
    // The entry is gone, on disk too.
    QSettings onDisk(ApplicationHome::preferencesFilePath(), QSettings::IniFormat);
    QVERIFY(!onDisk.contains(VELSharedUDID::kLegacyPreferencesKey));

    // After the reset the legacy entry must still be absent, yet the same identifier must come
    // back, so the first call must have stored it somewhere other than preferences.
    SharedInstances::resetAll(); // next launch: served from the keychain
    QVERIFY(!Preferences::standard().contains(VELSharedUDID::kLegacyPreferencesKey));
    QCOMPARE(VELSharedUDID::sharedUDID(), earlier);
}

void tst_SharedUDID::sameAcrossProcessesSharingTheHome()
{
    // Two separate probe processes and then this process must all return one value, so the
    // identifier cannot live in a single process's memory.
    const QString first = probe();
    QVERIFY2(kForm.match(first).hasMatch(), qPrintable(first));
    QCOMPARE(probe(), first);
    QCOMPARE(VELSharedUDID::sharedUDID(), first);
}

void tst_SharedUDID::refusingKeychainStillGivesAnIdentifier()
{
    // An empty regular file at the keychain path means no keychain directory can be made there, so
    // sharedUDID must manage without storing anything.
    QFile blocker(ApplicationHome::keychainPath());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const QString first = VELSharedUDID::sharedUDID();
    QVERIFY(kForm.match(first).hasMatch());
    // Within one launch the value is cached. After resetAll a different value is required, because
    // nothing reached storage.
    QCOMPARE(VELSharedUDID::sharedUDID(), first);
    SharedInstances::resetAll(); // nothing was stored, so the next process gets another
    const QString second = VELSharedUDID::sharedUDID();
    QVERIFY(kForm.match(second).hasMatch());
    QVERIFY(second != first);
}

void tst_SharedUDID::vendorIdentifierIsAStableUuid()
{
    const QString vendor = VELSharedUDID::identifierForVendor();
    // QUuid::fromString gives a null UUID for text it cannot parse, so non-null means a
    // well-formed UUID; the toUpper comparison requires uppercase hex digits.
    QVERIFY(!QUuid::fromString(vendor).isNull());
    QCOMPARE(vendor, vendor.toUpper());
    QCOMPARE(VELSharedUDID::identifierForVendor(), vendor);
    SharedInstances::resetAll(); // the next launch reads it back
    QCOMPARE(VELSharedUDID::identifierForVendor(), vendor);
}

void tst_SharedUDID::vendorIdentifierIsMadeForEachDevice()
{
    const QString first = VELSharedUDID::identifierForVendor();
    // Nothing the machine always says about itself goes into it: not its machine identifier.
    const QByteArray machine = QSysInfo::machineUniqueId();
    if (!machine.isEmpty()) {
        // A name-based version 5 UUID of the machine id, under a namespace that is itself derived
        // from the nil UUID. The vendor identifier must not equal it, and the check runs only
        // where the platform reports a machine id.
        const QUuid fromMachine = QUuid::createUuidV5(
                QUuid::createUuidV5(QUuid(), QStringLiteral("com.velari")), machine);
        QVERIFY(QUuid::fromString(first) != fromMachine);
    }
    // Another device (home and keychain) has another one.
    m_home.reset();
    m_home = std::make_unique<TestHome>();
    const QString second = VELSharedUDID::identifierForVendor();
    QVERIFY(!QUuid::fromString(second).isNull());
    QVERIFY(second != first);
    // Removing the keychain item resets it for the next process.
    QVERIFY(Keychain().remove(VELSharedUDID::kVendorKeychainKey,
                              VELSharedUDID::vendorAccessGroup()));
    SharedInstances::resetAll();
    const QString third = VELSharedUDID::identifierForVendor();
    QVERIFY(!QUuid::fromString(third).isNull());
    QVERIFY(third != second);
    SharedInstances::resetAll();
    QCOMPARE(VELSharedUDID::identifierForVendor(), third);
}

QTEST_GUILESS_MAIN(tst_SharedUDID)
#include "tst_sharedudid.moc"
