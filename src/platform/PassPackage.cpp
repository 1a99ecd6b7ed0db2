/*
 * Builds a PassPackage from raw bytes only after every check passes, in this order. The bytes must
 * unpack within fixed size limits and must hold pass.json, manifest.json and signature. Every
 * other file must match its SHA-1 in the manifest, and the manifest's PKCS#7 signature must verify
 * against the trusted CA. Each failed step returns through fail(), and pass.json is parsed only
 * after all checks pass. The CA path is process-wide state behind a mutex and is read again at
 * each signature check. The accessors read from the kept pass.json object and give empty or
 * invalid results for absent keys.
 */
#include "PassPackage.h"

#include "OpenSslHandles.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMutex>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcPass, "velari.platform.pass")

const QString kPassFile = QStringLiteral("pass.json");
const QString kManifestFile = QStringLiteral("manifest.json");
const QString kSignatureFile = QStringLiteral("signature");

// Guards trustedPath(), so a setTrustedCertificatePath() on one thread and a read() on another
// never touch the string at the same time.
QMutex &trustMutex()
{
    static QMutex mutex;
    return mutex;
}

QString &trustedPath()
{
    static QString path;
    return path;
}

using OpenSsl::Deleter;
using OpenSsl::StorePtr;
using OpenSsl::X509Ptr;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using Pkcs7Ptr = std::unique_ptr<PKCS7, Deleter<PKCS7, PKCS7_free>>;

// Only the kind of refusal is logged: names and values come from the sender.
bool fail(QString *error, const char *kind, const QString &text)
{
    // Only the fixed kind reaches the log. The detailed text, which may hold entry names taken
    // from the package, goes only to the caller through `error`.
    qCWarning(lcPass, "Refused a pass: %s", kind);
    if (error)
        *error = text;
    // Always false, so each check can end with `return fail(...)`.
    return false;
}

// A name inside the package, as any unpacking tool would read it: relative, forward slashes only,
// no step up, nothing a file system treats specially.
bool isPlainEntryName(const QString &name)
{
    // Refuses, for example, "", "/etc/x", "a\\b" and "C:x".
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(u':'))
        return false;
    QStringView rest(name);
    // Only one trailing '/' is dropped for a folder entry. "a//" still leaves an empty part after
    // the chop and is refused below.
    if (rest.endsWith(u'/'))
        rest.chop(1);
    for (const QStringView part : rest.split(u'/')) {
        // Empty parts come from names like "a//b". "." and ".." parts are refused wherever they
        // appear, as in "img/../pass.json".
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
        for (const QChar c : part) {
            // Control characters below 0x20 and DEL are refused in every part.
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                return false;
        }
    }
    return true;
}

// Every entry, unpacked within the size limits.
bool unpack(const QByteArray &bytes, QHash<QString, QByteArray> *files, QString *error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    // The archive is read straight from the in-memory buffer, so nothing is written to disk.
    QuaZip archive(&buffer);
    if (!archive.open(QuaZip::mdUnzip))
        return fail(error, "not a zip archive", QStringLiteral("the pass is not a zip archive"));
    // Counted from the zip directory before any entry is read, so a package with 65 entries fails
    // at once.
    if (archive.getEntriesCount() > PassPackage::kMaximumEntries)
        return fail(error, "too many files", QStringLiteral("the pass holds too many files"));
    qint64 total = 0;
    for (bool more = archive.goToFirstFile(); more; more = archive.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!archive.getCurrentFileInfo(&info))
            return fail(error, "damaged archive",
                        QStringLiteral("the pass's zip directory is unreadable"));
        if (!isPlainEntryName(info.name))
            return fail(error, "unsafe file name",
                        QStringLiteral("the pass names a file outside itself"));
        // Folder entries are skipped only after their names pass the check, so they neither add to
        // the total nor need a manifest line.
        if (info.name.endsWith(u'/'))
            continue; // a folder entry holds nothing
        // A second entry with a name already read is refused instead of replacing the first one's
        // content.
        if (files->contains(info.name))
            return fail(error, "file held twice",
                        QStringLiteral("the pass holds %1 twice").arg(info.name));
        // A cheap first check on the declared size; the real size is checked after reading.
        if (info.uncompressedSize > quint64(PassPackage::kMaximumEntrySize))
            return fail(error, "too large",
                        QStringLiteral("%1 in the pass is too large").arg(info.name));
        QuaZipFile entry(&archive);
        if (!entry.open(QIODevice::ReadOnly))
            return fail(error, "damaged archive",
                        QStringLiteral("%1 in the pass cannot be opened").arg(info.name));
        // The directory's size may lie: never read past the limit.
        const QByteArray content = entry.read(PassPackage::kMaximumEntrySize + 1);
        // If atEnd() is false after reading the limit plus one byte, data remains. For example, an
        // entry that declares 100 bytes but inflates to 5 MiB gives 4,194,305 bytes and is
        // refused.
        const bool readWhole = entry.atEnd();
        entry.close();
        if (content.size() > PassPackage::kMaximumEntrySize || !readWhole)
            return fail(error, "too large",
                        QStringLiteral("%1 in the pass is too large").arg(info.name));
        // The content must match the declared size exactly, and the entry's error state after
        // close must be clean.
        if (entry.getZipError() != UNZ_OK || quint64(content.size()) != info.uncompressedSize)
            return fail(error, "damaged archive",
                        QStringLiteral("%1 in the pass is damaged").arg(info.name));
        total += content.size();
        // Running sum over all entries. Two entries of exactly 4 MiB reach the 8 MiB limit and
        // pass; one more byte fails.
        if (total > PassPackage::kMaximumTotalSize)
            return fail(error, "too large", QStringLiteral("the pass unpacks to too much"));
        files->insert(info.name, content);
    }
    // goToNextFile() returns false both after the last entry and on a read error, so the archive's
    // error state tells the two apart.
    if (archive.getZipError() != UNZ_OK)
        return fail(error, "damaged archive", QStringLiteral("the pass's zip archive is damaged"));
    return true;
}

bool checkManifest(const QHash<QString, QByteArray> &files, QString *error)
{
    QJsonParseError parseError;
    // read() has already made sure manifest.json is present. Its content must be a JSON object
    // mapping names to hex hashes.
    const QJsonDocument manifest = QJsonDocument::fromJson(files.value(kManifestFile), &parseError);
    if (parseError.error != QJsonParseError::NoError || !manifest.isObject())
        return fail(error, "manifest mismatch",
                    QStringLiteral("the pass's manifest is not a JSON object"));
    const QJsonObject hashes = manifest.object();
    for (auto it = hashes.begin(); it != hashes.end(); ++it) {
        if (!it.value().isString())
            return fail(error, "manifest mismatch",
                        QStringLiteral("the manifest's entry for %1 is not a hash").arg(it.key()));
        // The manifest may not list itself or the signature; those two are checked by the
        // signature step instead.
        if (it.key() == kManifestFile || it.key() == kSignatureFile)
            return fail(error, "manifest mismatch",
                        QStringLiteral("the manifest lists %1").arg(it.key()));
        if (!files.contains(it.key()))
            return fail(error, "manifest mismatch",
                        QStringLiteral("%1 is in the manifest but not in the pass").arg(it.key()));
        const QByteArray hash
                = QCryptographicHash::hash(files.value(it.key()), QCryptographicHash::Sha1).toHex();
        // toHex() gives lowercase, so the manifest's hash is lowercased before comparing, and
        // "AB12…" and "ab12…" both match.
        if (it.value().toString().toLower().toLatin1() != hash)
            return fail(error, "manifest mismatch",
                        QStringLiteral("%1 does not match its hash in the manifest").arg(it.key()));
    }
    // This second loop makes the match two-way: a file that the manifest does not list is refused
    // as well.
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (it.key() != kManifestFile && it.key() != kSignatureFile && !hashes.contains(it.key()))
            return fail(error, "manifest mismatch",
                        QStringLiteral("%1 is in the pass but not in the manifest").arg(it.key()));
    }
    return true;
}

bool checkSignature(const QByteArray &manifest, const QByteArray &signature, QString *error)
{
    // The path is read on every check, so a path set in the meantime applies to the next package
    // read.
    const QString caPath = PassPackage::trustedCertificatePath();
    if (caPath.isEmpty())
        return fail(error, "no trusted certificate", QStringLiteral("no trusted pass certificate"));
    QFile caFile(caPath);
    if (!caFile.open(QIODevice::ReadOnly))
        return fail(error, "no trusted certificate",
                    QStringLiteral("the trusted pass certificate cannot be read"));
    const QByteArray caPem = caFile.readAll();
    BioPtr caBio(BIO_new_mem_buf(caPem.constData(), int(caPem.size())));
    // Only the first certificate in the PEM file is read and trusted.
    X509Ptr ca(caBio ? PEM_read_bio_X509(caBio.get(), nullptr, nullptr, nullptr) : nullptr);
    StorePtr store(X509_STORE_new());
    if (!ca || !store || X509_STORE_add_cert(store.get(), ca.get()) != 1) {
        // Clears OpenSSL's per-thread error queue, so a failure here leaves no stale entries for
        // later OpenSSL calls.
        ERR_clear_error();
        return fail(error, "no trusted certificate",
                    QStringLiteral("the trusted pass certificate is not a certificate"));
    }
    // d2i_PKCS7 advances the pointer it is given, so a separate variable is passed to it.
    const auto *der = reinterpret_cast<const unsigned char *>(signature.constData());
    Pkcs7Ptr pkcs7(d2i_PKCS7(nullptr, &der, long(signature.size())));
    BioPtr content(BIO_new_mem_buf(manifest.constData(), int(manifest.size())));
    // The manifest bytes are the detached content. With no extra certificates passed, the signer's
    // certificates come from inside the signature and must chain to the store's CA. PKCS7_BINARY
    // keeps line endings as they are. The int casts hold because the entry limit keeps both sizes
    // at 4 MiB or less.
    const bool verified = pkcs7 && content && PKCS7_type_is_signed(pkcs7.get())
            && PKCS7_verify(pkcs7.get(), nullptr, store.get(), content.get(), nullptr, PKCS7_BINARY)
                    == 1;
    ERR_clear_error();
    if (!verified)
        return fail(error, "bad signature", QStringLiteral("the pass's signature does not verify"));
    return true;
}

// Field values may be strings or numbers: 12 gives "12" and 2.5 gives "2.5". Any other type gives
// an empty string.
QString text(const QJsonValue &value)
{
    if (value.isDouble())
        return QString::number(value.toDouble());
    return value.toString();
}

} // namespace

void PassPackage::setTrustedCertificatePath(const QString &path)
{
    QMutexLocker locker(&trustMutex());
    trustedPath() = path;
}

QString PassPackage::trustedCertificatePath()
{
    QMutexLocker locker(&trustMutex());
    return trustedPath();
}

std::optional<PassPackage> PassPackage::read(const QByteArray &bytes, QString *error)
{
    // The cheapest checks run first: empty input and the package size limit are tested before
    // unzipping. fail()'s result is dropped here because read() returns an optional.
    if (bytes.isEmpty()) {
        fail(error, "empty", QStringLiteral("the pass is empty"));
        return std::nullopt;
    }
    if (bytes.size() > kMaximumPackageSize) {
        fail(error, "too large", QStringLiteral("the pass is too large"));
        return std::nullopt;
    }
    QHash<QString, QByteArray> files;
    if (!unpack(bytes, &files, error))
        return std::nullopt;
    for (const QString &name : { kPassFile, kManifestFile, kSignatureFile }) {
        if (!files.contains(name)) {
            fail(error, "file missing", QStringLiteral("the pass has no %1").arg(name));
            return std::nullopt;
        }
    }
    // The manifest hashes are checked before the signature, and pass.json is parsed only after
    // both pass.
    if (!checkManifest(files, error)
        || !checkSignature(files.value(kManifestFile), files.value(kSignatureFile), error))
        return std::nullopt;
    const QJsonDocument pass = QJsonDocument::fromJson(files.value(kPassFile));
    if (!pass.isObject()) {
        fail(error, "bad pass.json", QStringLiteral("pass.json is not a JSON object"));
        return std::nullopt;
    }
    // Only read() can make a PassPackage, because the default constructor is private. The original
    // bytes are kept unchanged, so PassLibrary stores the package exactly as received.
    PassPackage package;
    package.m_pass = pass.object();
    package.m_bytes = bytes;
    // A missing or non-string identifier reads as empty and causes the package to be refused.
    if (package.passTypeIdentifier().isEmpty() || package.serialNumber().isEmpty()) {
        fail(error, "bad pass.json",
             QStringLiteral("pass.json lacks its type identifier or serial number"));
        return std::nullopt;
    }
    return package;
}

QString PassPackage::passTypeIdentifier() const
{
    return m_pass.value(QStringLiteral("passTypeIdentifier")).toString();
}

QString PassPackage::serialNumber() const
{
    return m_pass.value(QStringLiteral("serialNumber")).toString();
}

QString PassPackage::description() const
{
    return m_pass.value(QStringLiteral("description")).toString();
}

QString PassPackage::organizationName() const
{
    return m_pass.value(QStringLiteral("organizationName")).toString();
}

QString PassPackage::barcodeMessage() const
{
    // Empty when "barcode" or its "message" is absent or is not a string.
    return m_pass.value(QStringLiteral("barcode"))
            .toObject()
            .value(QStringLiteral("message"))
            .toString();
}

QDateTime PassPackage::relevantDate() const
{
    // Gives an invalid QDateTime when the value is absent or not in ISO 8601 form.
    return QDateTime::fromString(m_pass.value(QStringLiteral("relevantDate")).toString(),
                                 Qt::ISODate);
}

QList<PassPackage::Field> PassPackage::fields() const
{
    QList<Field> fields;
    const QJsonObject ticket = m_pass.value(QStringLiteral("eventTicket")).toObject();
    // The groups are read in this fixed order. A missing group gives an empty array, and a
    // non-object entry gives an empty label and value.
    for (const char *group : { "primaryFields", "secondaryFields", "auxiliaryFields" }) {
        const QJsonArray list = ticket.value(QLatin1String(group)).toArray();
        for (const QJsonValue &value : list) {
            const QJsonObject field = value.toObject();
            fields.append({ field.value(QStringLiteral("label")).toString(),
                            text(field.value(QStringLiteral("value"))) });
        }
    }
    return fields;
}
