/*
 * Creates and uses a private certificate chain for signing pass manifests. ensure() runs the
 * openssl command to make a self-signed CA and a signer certificate issued by it, then moves the
 * signer key, the signer certificate and the CA certificate into the directory. sign() loads the
 * signer certificate and key from those same paths through the OpenSSL library and returns a
 * detached DER PKCS#7 signature. Until ensure() has put the files in place, sign() returns an
 * empty array.
 */
#include "PassSigner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <memory>

namespace {

// Waits up to 30 seconds. A missing program, a timeout, a crash or a non-zero exit code all count
// as failure. The process output is not read.
bool runOpenssl(const QStringList &arguments)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), arguments);
    return openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit
            && openssl.exitCode() == 0;
}

// Lets unique_ptr call the matching OpenSSL free function, so each early return in sign() releases
// whatever it has loaded.
template<typename T, void (*Free)(T *)>
struct Deleter
{
    void operator()(T *p) const { Free(p); }
};
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Pkcs7Ptr = std::unique_ptr<PKCS7, Deleter<PKCS7, PKCS7_free>>;

BioPtr fileBio(const QString &path)
{
    // Null when the file cannot be opened, which sign() checks before parsing.
    return BioPtr(BIO_new_file(QFile::encodeName(path).constData(), "r"));
}

} // namespace

PassSigner::PassSigner(const QString &directory) : m_directory(directory) { }

QString PassSigner::caCertificatePath() const
{
    return m_directory + QStringLiteral("/pass-ca.pem");
}

QString PassSigner::certificatePath() const
{
    return m_directory + QStringLiteral("/pass-signer.pem");
}

QString PassSigner::keyPath() const
{
    return m_directory + QStringLiteral("/pass-signer-key.pem");
}

bool PassSigner::ensure(const QString &commonName, int days)
{
    // If any one of the three files is missing, all three are made again. Existing files are
    // checked only for presence, not for content or expiry.
    if (QFile::exists(caCertificatePath()) && QFile::exists(certificatePath())
        && QFile::exists(keyPath()))
        return true;
    if (!QDir().mkpath(m_directory))
        return false;
    // The CA's key is only needed here: it stays in a scratch directory and goes with it.
    QTemporaryDir scratch(m_directory + QStringLiteral("/.making-XXXXXX"));
    if (!scratch.isValid())
        return false;
    const QString caKey = scratch.filePath(QStringLiteral("ca-key.pem"));
    const QString caCertificate = scratch.filePath(QStringLiteral("ca.pem"));
    const QString key = scratch.filePath(QStringLiteral("key.pem"));
    const QString request = scratch.filePath(QStringLiteral("request.pem"));
    const QString certificate = scratch.filePath(QStringLiteral("certificate.pem"));
    const QString extensions = scratch.filePath(QStringLiteral("extensions.cnf"));
    // Extensions for the signer certificate: not a CA, and for digital signatures only. They are
    // applied through -extfile in the third openssl step.
    QFile extensionFile(extensions);
    if (!extensionFile.open(QIODevice::WriteOnly)
        || extensionFile.write("basicConstraints=critical,CA:FALSE\n"
                               "keyUsage=critical,digitalSignature\n")
                < 0)
        return false;
    extensionFile.close();
    // The serial is random in [1, 2^30), so certificates made on different runs are unlikely to
    // share a serial.
    const QString serial = QString::number(QRandomGenerator::system()->bounded(1, 1 << 30));
    // Three steps in order: a self-signed CA with its own key, a signing request for a fresh
    // signer key, and the CA signing that request. -nodes leaves both keys unencrypted, which is
    // why sign() reads the key without a passphrase.
    if (!runOpenssl({ "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days",
                      QString::number(days), "-subj", "/O=Velari/CN=" + commonName, "-addext",
                      "basicConstraints=critical,CA:TRUE", "-addext",
                      "keyUsage=critical,keyCertSign,cRLSign", "-keyout", caKey, "-out",
                      caCertificate })
        || !runOpenssl({ "req", "-newkey", "rsa:2048", "-nodes", "-subj",
                         "/O=Velari/CN=" + commonName + " signer", "-keyout", key, "-out",
                         request })
        || !runOpenssl({ "x509", "-req", "-in", request, "-CA", caCertificate, "-CAkey", caKey,
                         "-set_serial", serial, "-days", QString::number(days), "-extfile",
                         extensions, "-out", certificate }))
        return false;
    // The signer key is limited to owner read and write before it leaves the scratch directory.
    QFile::setPermissions(key, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The CA goes last: its presence says the set is whole.
    QFile::remove(keyPath());
    QFile::remove(certificatePath());
    QFile::remove(caCertificatePath());
    // The renames stop at the first failure, and the CA is moved last. If any of them fails, the
    // CA file is absent and the next ensure() makes the whole set again.
    return QFile::rename(key, keyPath()) && QFile::rename(certificate, certificatePath())
            && QFile::rename(caCertificate, caCertificatePath());
}

QByteArray PassSigner::sign(const QByteArray &content) const
{
    BioPtr certificateBio = fileBio(certificatePath());
    BioPtr keyBio = fileBio(keyPath());
    if (!certificateBio || !keyBio) {
        ERR_clear_error();
        return QByteArray();
    }
    X509Ptr certificate(PEM_read_bio_X509(certificateBio.get(), nullptr, nullptr, nullptr));
    KeyPtr key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
    BioPtr data(BIO_new_mem_buf(content.constData(), int(content.size())));
    Pkcs7Ptr signature;
    // PKCS7_sign runs only when the certificate, the key and the data buffer were all created.
    // Otherwise the signature stays null and an empty array comes back.
    if (certificate && key && data)
        signature.reset(PKCS7_sign(certificate.get(), key.get(), nullptr, data.get(),
                                   PKCS7_DETACHED | PKCS7_BINARY));
    QByteArray der;
    if (signature) {
        unsigned char *bytes = nullptr;
        // With a null output pointer, i2d_PKCS7 allocates the buffer itself; OPENSSL_free releases
        // it after the bytes are copied.
        const int length = i2d_PKCS7(signature.get(), &bytes);
        if (length > 0)
            der = QByteArray(reinterpret_cast<const char *>(bytes), length);
        OPENSSL_free(bytes);
    }
    // Clears OpenSSL's per-thread error queue so that failures here do not show up in later,
    // unrelated OpenSSL calls.
    ERR_clear_error();
    return der;
}
