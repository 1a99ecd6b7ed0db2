#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// A pass package as received: a zip of pass.json, its pictures, manifest.json (each file's SHA-1)
// and a detached PKCS#7 signature of the manifest. Only packages whose every file is listed,
// hashed right and signed by a certificate from the trusted pass CA are ever made.
class PassPackage
{
public:
    struct Field
    {
        QString label;
        QString value;
    };

    // Larger packages and entries are refused before they are unpacked.
    static constexpr qint64 kMaximumPackageSize = 4 * 1024 * 1024;
    static constexpr qint64 kMaximumEntrySize = 4 * 1024 * 1024;
    static constexpr qint64 kMaximumTotalSize = 8 * 1024 * 1024;
    static constexpr int kMaximumEntries = 64;

    // The package read and verified; none with the reason in `error` when it is not one.
    static std::optional<PassPackage> read(const QByteArray &bytes, QString *error = nullptr);

    // The pass CA (PEM) that signing certificates must come from; none set: every package is
    // refused.
    static void setTrustedCertificatePath(const QString &path);
    static QString trustedCertificatePath();

    QString passTypeIdentifier() const;
    QString serialNumber() const;
    QString description() const;
    QString organizationName() const;
    QString barcodeMessage() const;
    QDateTime relevantDate() const;
    // The event ticket's primary, secondary and auxiliary fields, in that order.
    QList<Field> fields() const;
    QJsonObject passJson() const { return m_pass; }
    QByteArray bytes() const { return m_bytes; }

private:
    PassPackage() = default;

    QJsonObject m_pass;
    QByteArray m_bytes;
};
