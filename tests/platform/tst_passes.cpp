#include "PassPackageMaker.h"
#include "PassSigner.h"
#include "StandIn.h"
#include "TestHome.h"
#include "api/VELService.h"
#include "api/VelariQueryPeople.h"
#include "platform/ApplicationHome.h"
#include "platform/PassLibrary.h"
#include "platform/PassPackage.h"
#include "platform/QrCode.h"
#include "platform/SharedInstances.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <quazip.h>
#include <quazipfile.h>

#include <functional>

using Files = PassPackageMaker::Files;

namespace {

// Entries in archive order as name and content pairs; an archive that does not open yields an
// empty list instead of failing, and an entry that cannot be opened contributes whatever readAll
// then gives.
Files unzip(const QByteArray &bytes)
{
    Files files;
    QBuffer buffer;
    buffer.setData(bytes);
    QuaZip archive(&buffer);
    if (!archive.open(QuaZip::mdUnzip))
        return files;
    for (bool more = archive.goToFirstFile(); more; more = archive.goToNextFile()) {
        QuaZipFile entry(&archive);
        entry.open(QIODevice::ReadOnly);
        files.append({ archive.getCurrentFileName(), entry.readAll() });
    }
    return files;
}

// Reference to the named entry's bytes, appending an empty entry first when the name is absent, so
// assigning through it both replaces and adds; the reference holds only until the list next grows.
QByteArray &file(Files &files, const QString &name)
{
    for (auto &entry : files)
        if (entry.first == name)
            return entry.second;
    files.append({ name, QByteArray() });
    return files.last().second;
}

void remove(Files &files, const QString &name)
{
    // Drops every entry with that name, duplicates included.
    files.removeIf([&name](const auto &entry) { return entry.first == name; });
}

// Every file under the directory, relative to it.
QStringList filesUnder(const QString &directory)
{
    QStringList found;
    QDirIterator it(directory, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next().mid(directory.size() + 1);
    return found;
}

} // namespace

class tst_Passes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void standInPassIsVerifiedAndKept();
    void noTrustedCertificateRefusesEveryPass();
    void refusedPackages_data();
    void refusedPackages();
    void unsafeEntryNamesAreRefused_data();
    void unsafeEntryNamesAreRefused();
    void unsafeIdentifiersAreNotKept_data();
    void unsafeIdentifiersAreNotKept();
    void qrCodeIsSharpSquareAndPerMessage();

private:
    // The stand-in's package taken apart, changed, re-signed with its own signer and re-zipped.
    QByteArray resigned(const std::function<void(Files &)> &change) const;
    QByteArray resignedPass(const std::function<void(QJsonObject &)> &change) const;

    // Started once for the whole run; the pass CA used by init and the signing key used by
    // resigned live under its data directory.
    StandIn m_service;
    // Recreated for each test so each starts with an empty library directory; also held briefly in
    // initTestCase while the client is set up.
    std::unique_ptr<TestHome> m_home;
    // The package exactly as served; every altered package in these tests starts from these bytes.
    QByteArray m_package;
    QString m_orderId;
    // The order's code, which the pass must carry as its barcode message and which the QR test
    // encodes.
    QString m_code;
    QString m_contentType;
    QString m_disposition;
};

void tst_Passes::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorOutput()));
    QVERIFY(QFile::exists(m_service.passCaPath()));
    m_home = std::make_unique<TestHome>();
    m_service.configureClient();
    const QJsonObject order = m_service.sampleOrder();
    m_orderId = order.value("id").toString();
    m_code = order.value("code").toString();
    QVERIFY(!m_orderId.isEmpty());
    // Fetched once and reused, so every test compares against the same bytes and headers.
    const auto reply = StandIn::get(VelariQueryPeople::queryForPasskBookWithOrderId(m_orderId));
    QVERIFY(!reply->velariError());
    m_package = reply->responseData();
    m_contentType = QString::fromLatin1(reply->responseHeader("Content-Type"));
    m_disposition = QString::fromLatin1(reply->responseHeader("Content-Disposition"));
    m_home.reset();
}

void tst_Passes::init()
{
    m_home = std::make_unique<TestHome>();
    // Set before each test because noTrustedCertificateRefusesEveryPass and cleanup clear it.
    PassPackage::setTrustedCertificatePath(m_service.passCaPath());
}

void tst_Passes::cleanup()
{
    PassPackage::setTrustedCertificatePath(QString());
    m_home.reset();
}

QByteArray tst_Passes::resigned(const std::function<void(Files &)> &change) const
{
    Files files = unzip(m_package);
    // The served manifest and signature go first so the new manifest hashes only the content
    // files.
    remove(files, "manifest.json");
    remove(files, "signature");
    QByteArray manifest = PassPackageMaker::manifest(files);
    files.append({ "manifest.json", manifest });
    // An empty signature placeholder, so change sees the full set of entries and may drop or
    // rewrite it.
    files.append({ "signature", QByteArray() });
    // change runs after the manifest is built: edits to content files leave it stale unless change
    // rebuilds it, which is how the mismatch rows are made.
    change(files);
    PassSigner signer(m_service.dataDirectory() + "/pass");
    // Signs whatever manifest.json holds after change, so signature and manifest agree even when
    // the manifest no longer matches the files.
    file(files, "signature") = signer.sign(file(files, "manifest.json"));
    return PassPackageMaker::zip(files);
}

QByteArray tst_Passes::resignedPass(const std::function<void(QJsonObject &)> &change) const
{
    return resigned([&change](Files &files) {
        // A pass.json that is not a JSON object reads as an empty object here.
        QJsonObject pass = QJsonDocument::fromJson(file(files, "pass.json")).object();
        change(pass);
        file(files, "pass.json") = QJsonDocument(pass).toJson();
        remove(files, "manifest.json");
        remove(files, "signature");
        const QByteArray manifest = PassPackageMaker::manifest(files);
        files.append({ "manifest.json", manifest });
    });
}

void tst_Passes::standInPassIsVerifiedAndKept()
{
    QCOMPARE(m_contentType, "application/vnd.apple.pkpass");
    QVERIFY(m_disposition.contains(m_orderId + ".pkpass"));

    QString error;
    const auto pass = PassPackage::read(m_package, &error);
    QVERIFY2(pass, qPrintable(error));
    QCOMPARE(pass->passTypeIdentifier(), "pass.com.velari.event.ticket");
    QCOMPARE(pass->serialNumber(), m_orderId);
    QCOMPARE(pass->barcodeMessage(), m_code);
    QCOMPARE(pass->organizationName(), "Velari");
    QVERIFY(!pass->description().isEmpty());
    QVERIFY(pass->relevantDate().isValid());
    // bytes() holds the package exactly as read, so the copy found later on disk can be compared
    // with the served bytes.
    QCOMPARE(pass->bytes(), m_package);
    const auto fields = pass->fields();
    // Five fields in order; the checks pin the first to the description and the labels of the
    // second and fourth.
    QCOMPARE(fields.size(), 5);
    QCOMPARE(fields.at(0).value, pass->description());
    QCOMPARE(fields.at(1).label, QStringLiteral("时间"));
    QCOMPARE(fields.at(3).label, QStringLiteral("票种"));
    QVERIFY(!fields.at(4).value.isEmpty()); // the number of tickets, a JSON number
    QVERIFY(!pass->passJson().contains("signature"));
    const Files files = unzip(m_package);
    QStringList names;
    for (const auto &entry : files)
        names << entry.first;
    names.sort();
    QCOMPARE(names,
             QStringList({ "icon.png", "logo.png", "manifest.json", "pass.json", "signature" }));

    PassLibrary &library = PassLibrary::sharedInstance();
    QSignalSpy changed(&library, &PassLibrary::changed);
    QVERIFY(library.isPassLibraryAvailable());
    QVERIFY(!library.containsPass(pass->passTypeIdentifier(), m_orderId));
    QVERIFY(library.addPass(*pass));
    // Exactly one changed signal for one added pass.
    QCOMPARE(changed.size(), 1);
    QVERIFY(library.containsPass(pass->passTypeIdentifier(), m_orderId));
    // A serial that only starts with the stored one is not found, so lookup matches the whole
    // serial.
    QVERIFY(!library.containsPass(pass->passTypeIdentifier(), m_orderId + "0"));
    // The library holds one file, under a folder named by the type identifier and named by the
    // serial plus .pkpass, and nothing else.
    QCOMPARE(filesUnder(library.directory()),
             QStringList{ "pass.com.velari.event.ticket/" + m_orderId + ".pkpass" });

    // A fresh library finds it on disk, verified again.
    SharedInstances::resetAll();
    PassLibrary &fresh = PassLibrary::sharedInstance();
    QVERIFY(fresh.containsPass("pass.com.velari.event.ticket", m_orderId));
    const auto kept = fresh.passWithTypeIdentifier("pass.com.velari.event.ticket", m_orderId);
    QVERIFY(kept);
    QCOMPARE(kept->bytes(), m_package);

    // A kept file that no longer verifies is not held.
    QFile stored(fresh.directory() + "/pass.com.velari.event.ticket/" + m_orderId + ".pkpass");
    QVERIFY(stored.open(QIODevice::WriteOnly));
    // Half the package no longer unzips, so containsPass turning false shows it goes by the file
    // on disk and not by what it found earlier.
    stored.write(m_package.left(m_package.size() / 2));
    stored.close();
    QVERIFY(!fresh.containsPass("pass.com.velari.event.ticket", m_orderId));
}

void tst_Passes::noTrustedCertificateRefusesEveryPass()
{
    // Both an empty path and a path to a missing file leave read refusing and the library
    // unavailable.
    PassPackage::setTrustedCertificatePath(QString());
    QString error;
    QVERIFY(!PassPackage::read(m_package, &error));
    QCOMPARE(error, "no trusted pass certificate");
    QVERIFY(!PassLibrary::sharedInstance().isPassLibraryAvailable());

    PassPackage::setTrustedCertificatePath(m_home->path() + "/missing.pem");
    QVERIFY(!PassPackage::read(m_package, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!PassLibrary::sharedInstance().isPassLibraryAvailable());
}

void tst_Passes::refusedPackages_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    // Each row holds the bytes and a substring the error must contain, not the whole message.
    QTest::newRow("empty") << QByteArray() << "empty";
    QTest::newRow("not a zip") << QByteArray("{\"passTypeIdentifier\": \"x\"}") << "not a zip";
    // Dropping the last 40 bytes takes away the zip's closing record, which is at least 22 bytes
    // long.
    QTest::newRow("truncated") << m_package.left(m_package.size() - 40) << "zip";
    // One byte over the limit and not a zip at all, so the expected error shows the size is
    // checked before unzipping.
    QTest::newRow("too large") << QByteArray(PassPackage::kMaximumPackageSize + 1, 'P')
                               << "too large";

    Files files = unzip(m_package);
    QByteArray &pass = file(files, "pass.json");
    // XOR with 1 turns the third letter of the first "serialNumber" from r to s, leaving manifest
    // and signature untouched so only the hash check can catch it.
    pass[pass.indexOf("serialNumber") + 2] ^= 1;
    QTest::newRow("one byte of pass.json changed")
            << PassPackageMaker::zip(files) << "pass.json does not match";

    files = unzip(m_package);
    remove(files, "signature");
    QTest::newRow("no signature") << PassPackageMaker::zip(files) << "no signature";
    files = unzip(m_package);
    remove(files, "manifest.json");
    QTest::newRow("no manifest") << PassPackageMaker::zip(files) << "no manifest.json";
    // No pass.json, yet manifest and signature agree with what is left, so the error names the
    // missing file rather than a hash.
    QTest::newRow("no pass.json") << resigned([](Files &files) {
        remove(files, "pass.json");
        QJsonObject hashes = QJsonDocument::fromJson(file(files, "manifest.json")).object();
        hashes.remove("pass.json");
        file(files, "manifest.json") = QJsonDocument(hashes).toJson();
    }) << "no pass.json";

    // Signed properly, yet the manifest does not describe the files.
    auto editManifest = [](const std::function<void(QJsonObject &)> &edit) {
        return [edit](Files &files) {
            QJsonObject hashes = QJsonDocument::fromJson(file(files, "manifest.json")).object();
            edit(hashes);
            file(files, "manifest.json") = QJsonDocument(hashes).toJson();
        };
    };
    QTest::newRow("manifest entry missing")
            << resigned(editManifest([](QJsonObject &h) { h.remove("logo.png"); }))
            << "logo.png is in the pass but not in the manifest";
    QTest::newRow("file not in the manifest")
            << resigned([](Files &files) { file(files, "strip.png") = "picture"; })
            << "strip.png is in the pass but not in the manifest";
    QTest::newRow("listed file missing") << resigned(editManifest([](QJsonObject &h) {
        // A well-formed hash string for a file that is absent, so only the file's presence is at
        // issue.
        h.insert("strip.png", "0000000000000000000000000000000000000000");
    })) << "strip.png is in the manifest but not in the pass";
    QTest::newRow("hash not a string")
            << resigned(editManifest([](QJsonObject &h) { h.insert("icon.png", 5); }))
            << "not a hash";
    QTest::newRow("manifest an array")
            << resigned([](Files &files) { file(files, "manifest.json") = "[\"pass.json\"]"; })
            << "manifest is not a JSON object";
    // The signature entry must not appear in the manifest even though the signature covers that
    // manifest.
    QTest::newRow("manifest lists its signature")
            << resigned(editManifest([](QJsonObject &h) { h.insert("signature", "00"); }))
            << "manifest lists signature";

    // Whole, but not signed by the trusted CA's certificate over these bytes.
    QTemporaryDir other;
    // A second CA made in a throwaway directory: its signature is well formed but comes from a
    // certificate the reader was not given.
    PassSigner otherSigner(other.path());
    QVERIFY(otherSigner.ensure("Someone Else's Pass CA"));
    files = unzip(m_package);
    file(files, "signature") = otherSigner.sign(file(files, "manifest.json"));
    QTest::newRow("signed by another certificate")
            << PassPackageMaker::zip(files) << "signature does not verify";
    files = unzip(m_package);
    // The right key signing other bytes: the signature is genuine but does not cover this
    // manifest.
    file(files, "signature")
            = PassSigner(m_service.dataDirectory() + "/pass").sign("{\"pass.json\": \"0\"}");
    QTest::newRow("signature of other bytes")
            << PassPackageMaker::zip(files) << "signature does not verify";
    files = unzip(m_package);
    file(files, "signature") = "not a signature";
    QTest::newRow("signature not PKCS#7")
            << PassPackageMaker::zip(files) << "signature does not verify";

    // The manifest is rebuilt after the edit so that only the JSON shape of pass.json is wrong.
    QTest::newRow("pass.json not an object") << resigned([](Files &files) {
        file(files, "pass.json") = "[1]";
        remove(files, "manifest.json");
        remove(files, "signature");
        const QByteArray manifest = PassPackageMaker::manifest(files);
        files.append({ "manifest.json", manifest });
    }) << "pass.json is not a JSON object";
    // resignedPass keeps hashes and signature consistent, so only the pass content is wrong in
    // these two rows.
    QTest::newRow("no serial number")
            << resignedPass([](QJsonObject &pass) { pass.remove("serialNumber"); })
            << "serial number";
    QTest::newRow("no type identifier")
            << resignedPass([](QJsonObject &pass) { pass.insert("passTypeIdentifier", 7); })
            << "type identifier";

    // A few kilobytes that unpack to more than any pass holds.
    QTest::newRow("zip bomb") << resigned([](Files &files) {
        // One entry one byte over the per-entry limit; zeros compress well, so the package stays
        // under the package limit and only the entry limit stops it.
        file(files, "strip.png") = QByteArray(PassPackage::kMaximumEntrySize + 1, '\0');
        remove(files, "manifest.json");
        remove(files, "signature");
        const QByteArray manifest = PassPackageMaker::manifest(files);
        files.append({ "manifest.json", manifest });
    }) << "strip.png in the pass is too large";
}

void tst_Passes::refusedPackages()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QString error;
    const auto pass = PassPackage::read(bytes, &error);
    QVERIFY(!pass);
    // A substring match, so the message may carry more detail around the expected words.
    QVERIFY2(error.contains(expected), qPrintable(error));
    // A refused read writes nothing into the library directory.
    QVERIFY(filesUnder(PassLibrary::sharedInstance().directory()).isEmpty());
}

void tst_Passes::unsafeEntryNamesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("climbs out") << "../escaped-entry.png";
    QTest::newRow("climbs out from a folder") << "en.lproj/../../escaped-entry.png";
    QTest::newRow("absolute") << "/tmp/escaped-entry.png";
    QTest::newRow("backslashes") << "..\\escaped-entry.png";
    QTest::newRow("drive") << "C:escaped-entry.png";
    // A folder entry, ending in a slash, is checked as well as files.
    QTest::newRow("folder climbing out") << "../escaped-entry/";
}

// Signed and listed in the manifest, yet named to land outside the package: refused, and the log
// says why without repeating the sender's name.
void tst_Passes::unsafeEntryNamesAreRefused()
{
    QFETCH(QString, name);
    const QByteArray bytes = resigned([&name](Files &files) {
        file(files, name) = "picture";
        remove(files, "manifest.json");
        remove(files, "signature");
        const QByteArray manifest = PassPackageMaker::manifest(files);
        files.append({ "manifest.json", manifest });
    });
    // Shows the odd name survived zipping as one extra entry, so the refusal comes from the reader
    // and not from the zip step.
    QVERIFY(unzip(bytes).size() == unzip(m_package).size() + 1);
    // Any warning that echoes the entry name fails the test; only the fixed message below may be
    // logged.
    QTest::failOnWarning(QRegularExpression("escaped-entry"));
    QTest::ignoreMessage(QtWarningMsg, "Refused a pass: unsafe file name");
    QString error;
    QVERIFY(!PassPackage::read(bytes, &error));
    QCOMPARE(error, "the pass names a file outside itself");
    QVERIFY(!error.contains("escaped-entry"));
}

void tst_Passes::unsafeIdentifiersAreNotKept_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("serial");
    QTest::newRow("serial climbs out") << "pass.com.velari.event.ticket"
                                       << "../../escaped";
    QTest::newRow("serial is ..") << "pass.com.velari.event.ticket"
                                  << "..";
    QTest::newRow("serial names a folder") << "pass.com.velari.event.ticket"
                                           << "a/b";
    // fromUtf8 with an explicit length keeps the NUL in the middle; a plain literal would end at
    // it.
    QTest::newRow("serial with NUL")
            << "pass.com.velari.event.ticket" << QString::fromUtf8("a\0b", 3);
    // A non-ASCII character and a space.
    QTest::newRow("serial not plain") << "pass.com.velari.event.ticket"
                                      << "票 1";
    QTest::newRow("type climbs out") << "../Preferences"
                                     << "1";
    QTest::newRow("type absolute") << "/tmp"
                                   << "1";
}

void tst_Passes::unsafeIdentifiersAreNotKept()
{
    QFETCH(QString, type);
    QFETCH(QString, serial);
    QString error;
    const auto pass = PassPackage::read(resignedPass([&](QJsonObject &pass) {
                                            pass.insert("passTypeIdentifier", type);
                                            pass.insert("serialNumber", serial);
                                        }),
                                        &error);
    QVERIFY2(pass, qPrintable(error)); // signed and whole: only its names are wrong
    QCOMPARE(pass->serialNumber(), serial);
    PassLibrary &library = PassLibrary::sharedInstance();
    // A listing of the whole home, not just the library, so a file written anywhere under it by a
    // climbing name would show up.
    const QStringList before = filesUnder(m_home->path());
    QSignalSpy changed(&library, &PassLibrary::changed);
    // The pass reads fine; the library declines it at add time because of its names.
    QVERIFY(!library.addPass(*pass));
    QVERIFY(!library.containsPass(type, serial));
    // No changed signal when nothing was added.
    QCOMPARE(changed.size(), 0);
    QCOMPARE(filesUnder(m_home->path()), before);
}

void tst_Passes::qrCodeIsSharpSquareAndPerMessage()
{
    const int modules = QrCode::moduleCount(m_code);
    // 21 modules across is the smallest QR symbol, version 1.
    QVERIFY(modules >= 21);
    QCOMPARE((modules - 17) % 4, 0); // a QR symbol is 17 + 4 × version modules across

    const int size = 200;
    const QImage image = QrCode::image(m_code, size);
    QCOMPARE(image.size(), QSize(size, size));
    int black = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Only pure black or white: no blending from scaling or antialiasing.
            QVERIFY(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255));
            black += pixel == qRgb(0, 0, 0);
        }
    }
    QVERIFY(black > 0);

    // Whole pixels per module, centred: the finder pattern's top edge is seven modules of black
    // after the four-module quiet zone, and white after it.
    const int span = modules + 2 * QrCode::kQuietZone;
    // A whole number of pixels per module, with the leftover split as margin: e.g. 25 modules plus
    // two quiet zones of 4 span 33, giving 200 / 33 = 6 pixels a module and a margin of (200 -
    // 198) / 2 = 1.
    const int module = size / span;
    const int margin = (size - module * span) / 2;
    const int start = margin + QrCode::kQuietZone * module;
    // A row through the middle of the first module row, where the top-left finder pattern begins.
    const int y = start + module / 2;
    // The pixel just before the symbol is quiet-zone white.
    QCOMPARE(image.pixel(start - 1, y), qRgb(255, 255, 255));
    for (int x = start; x < start + 7 * module; ++x)
        QCOMPARE(image.pixel(x, y), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(start + 7 * module, y), qRgb(255, 255, 255));

    // A different message gives a different image, and the same message the same image again.
    QVERIFY(QrCode::image(m_code + "1", size) != image);
    QCOMPARE(QrCode::image(m_code, size), image);
    QCOMPARE(QrCode::image(m_code, 37).size(), QSize(37, 37)); // smaller than one pixel a module
}

int main(int argc, char *argv[])
{
    // The application object is made before tst_Passes, so the test's StandIn and other members
    // are built with it already present.
    QGuiApplication app(argc, argv);
    tst_Passes test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_passes.moc"
