#pragma once

#include <QDateTime>
#include <QList>
#include <QSslCertificate>
#include <QString>

// Checks a certificate chain the way a TLS client would, against authorities of our choosing
// rather than the system's: Qt verifies only against its default authorities.
namespace CertificateChain {

// Whether the chain (leaf first, the rest helping to reach an authority) is vouched for by one
// of the authorities at the moment: every signature up to that authority holds, every
// certificate on the way is valid then, and the leaf names the host (a name or an address).
bool verify(const QList<QSslCertificate> &chain, const QList<QSslCertificate> &authorities,
            const QString &host, const QDateTime &at);

} // namespace CertificateChain
