#pragma once

#include <QByteArray>
#include <QString>

// Signs pass manifests: a pass CA of its own (self-signed) and a signing certificate it issued,
// kept in one directory and made with the openssl command the first time.
class PassSigner
{
public:
    explicit PassSigner(const QString &directory);

    // Makes the CA and the signing certificate unless all their files exist. False when openssl
    // fails. `commonName` names the CA, so that throwaway authorities can be told apart.
    bool ensure(const QString &commonName = QStringLiteral("Velari Pass CA"), int days = 3650);

    QString caCertificatePath() const;
    QString certificatePath() const;
    QString keyPath() const;

    // A detached PKCS#7 signature (DER) of `content` with the signing certificate included;
    // empty when the key or the certificate cannot be read.
    QByteArray sign(const QByteArray &content) const;

private:
    QString m_directory;
};
