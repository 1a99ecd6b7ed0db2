/*
 * Converts each certificate of an error's chain to PEM text, keeping the chain's order.
 */
#include "WebCertificates.h"

#include <QSslCertificate>

QStringList WebCertificates::chain(const QWebEngineCertificateError &error)
{
    QStringList pems;
    for (const QSslCertificate &certificate : error.certificateChain())
        pems << QString::fromLatin1(certificate.toPem());
    return pems;
}
