#include "StandInServer.h"

#include "AccountPages.h"
#include "AdEndpoints.h"
#include "Authenticator.h"
#include "EventEndpoints.h"
#include "HttpFrontend.h"
#include "LocEndpoints.h"
#include "PassSigner.h"
#include "PeopleEndpoints.h"
#include "PhotoEndpoints.h"
#include "PictureEndpoints.h"
#include "RenrenEndpoints.h"
#include "RequestLog.h"
#include "Router.h"
#include "SeedData.h"
#include "SelfSignedCertificate.h"
#include "ServiceDatabase.h"
#include "SinaEndpoints.h"
#include "StatisticsEndpoints.h"
#include "StatusEndpoints.h"
#include "TencentEndpoints.h"
#include "TileEndpoints.h"
#include "TokenEndpoint.h"
#include "TokenStore.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslKey>

// Members are built in declaration order, not in initializer-list order. So database exists before
// tokens, authenticator and the endpoints that take it by reference, and pictures exists before
// photos, which is given pictures. Destruction runs in reverse, so https and http go before the
// router their handler uses.
struct StandInServer::Parts
{
    // The Sina, Tencent and Renren endpoints each get their own client id, secret and token
    // lifetime but share the one redirectUri. The signer keeps its files under directory/pass.
    Parts(const QString &directory, const Options &options)
        : signer(directory + QStringLiteral("/pass")), tokens(database, options.tokenLifetime),
          authenticator(database, tokens), router(authenticator),
          tokenEndpoint(database, tokens, authenticator), accounts(database), events(database),
          locs(database), people(database, options.passTypeIdentifier, signer),
          pictures(database, directory), tiles(database, directory), photos(database, pictures),
          statuses(database),
          statistics(database, { options.statisticsAvailable, options.statisticsDelayMs }),
          ads(database), sina(database,
                              { options.sinaClientId, options.sinaSecret, options.sinaTokenLifetime,
                                options.redirectUri }),
          tencent(database,
                  { options.tencentClientId, options.tencentSecret, options.tencentTokenLifetime,
                    options.redirectUri }),
          renren(database,
                 { options.renrenClientId, options.renrenSecret, options.renrenTokenLifetime,
                   options.redirectUri })
    { }

    PassSigner signer;
    ServiceDatabase database;
    TokenStore tokens;
    Authenticator authenticator;
    Router router;
    TokenEndpoint tokenEndpoint;
    AccountPages accounts;
    EventEndpoints events;
    LocEndpoints locs;
    PeopleEndpoints people;
    PictureEndpoints pictures;
    TileEndpoints tiles;
    PhotoEndpoints photos;
    StatusEndpoints statuses;
    StatisticsEndpoints statistics;
    AdEndpoints ads;
    SinaEndpoints sina;
    TencentEndpoints tencent;
    RenrenEndpoints renren;
    RequestLog log;
    // These stay null until start has seeded the data and registered the routes.
    std::unique_ptr<HttpFrontend> http;
    std::unique_ptr<HttpFrontend> https;
};

StandInServer::StandInServer(QObject *parent) : QObject(parent) { }

StandInServer::~StandInServer() = default;

// Depends on m_directory, which start sets, so the path is meaningful only after start has been
// called.
QString StandInServer::passCaCertificatePath() const
{
    return PassSigner(m_directory + QStringLiteral("/pass")).caCertificatePath();
}

QString StandInServer::certificatePath() const
{
    return m_directory + QStringLiteral("/tls/certificate.pem");
}

bool StandInServer::start(const Options &options, QString *error)
{
    // Made absolute so every later path (database, pictures, tls, pass) points to the same place
    // whatever the working directory. mkpath also succeeds when the directory already exists.
    m_directory = QDir(options.dataDirectory).absolutePath();
    if (!QDir().mkpath(m_directory)) {
        *error = QStringLiteral("cannot create %1").arg(m_directory);
        return false;
    }
    // Limits the directory, which holds the database and private keys, to its owner. A failure
    // here is ignored.
    QFile::setPermissions(m_directory,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (options.reset) {
        // Pictures and uploads belong to the data being replaced.
        QDir(m_directory + QStringLiteral("/pictures")).removeRecursively();
        QDir(m_directory + QStringLiteral("/uploads")).removeRecursively();
    }
    // Built after the reset removals, so the endpoints that use the directory start from the wiped
    // folders.
    m_parts = std::make_unique<Parts>(m_directory, options);
    Parts &parts = *m_parts;
    if (!parts.database.open(m_directory + QStringLiteral("/service.sqlite"), options.reset)) {
        *error = QStringLiteral("database: %1").arg(parts.database.errorString());
        return false;
    }
    // The && stops seeding unless the seeded_on mark is missing, so an existing database keeps its
    // data across restarts.
    if (parts.database.metaValue(QStringLiteral("seeded_on")).isEmpty()
        && !SeedData::seed(parts.database, QDate::currentDate(),
                           { options.clientId, options.clientSecret, options.redirectUri })) {
        *error = QStringLiteral("seeding the sample data failed");
        return false;
    }
    // These run on every start. Each one makes its tables and accounts only when they are missing.
    if (!parts.sina.ensureSeeded()) {
        *error = QStringLiteral("seeding the sample Weibo accounts failed");
        return false;
    }
    if (!parts.tencent.ensureSeeded() || !parts.renren.ensureSeeded()) {
        *error = QStringLiteral("seeding the sample Tencent Weibo and Renren accounts failed");
        return false;
    }
    if (!parts.signer.ensure()) {
        *error = QStringLiteral("cannot make the pass certificates with openssl");
        return false;
    }

    // Routes are registered only after all seeding has succeeded, so nothing is served from a
    // half-built database.
    parts.tokenEndpoint.addRoutes(parts.router);
    parts.accounts.addRoutes(parts.router);
    parts.events.addRoutes(parts.router);
    parts.photos.addRoutes(parts.router);
    parts.locs.addRoutes(parts.router);
    parts.people.addRoutes(parts.router);
    parts.statuses.addRoutes(parts.router);
    parts.pictures.addRoutes(parts.router);
    parts.tiles.addRoutes(parts.router);
    parts.ads.addRoutes(parts.router);
    parts.statistics.addRoutes(parts.router);
    parts.sina.addRoutes(parts.router);
    parts.tencent.addRoutes(parts.router);
    parts.renren.addRoutes(parts.router);

    // The log is opened only when a path is given. Either way both frontends get a pointer to it.
    if (!options.requestLog.isEmpty() && !parts.log.open(options.requestLog)) {
        *error = QStringLiteral("cannot append to %1").arg(options.requestLog);
        return false;
    }
    // Captures parts by reference. This is sound because parts lives in m_parts and owns the
    // frontends that hold the handler.
    auto handler = [&parts](ServiceRequest &request) { return parts.router.dispatch(request); };
    parts.http = std::make_unique<HttpFrontend>(QStringLiteral("http"), handler, &parts.log);
    // listen returns the bound port, or 0 on failure. With httpPort 0 the stored value is the free
    // port actually chosen.
    m_httpPort = parts.http->listen(options.address, quint16(options.httpPort));
    if (m_httpPort == 0) {
        *error = QStringLiteral("cannot listen on port %1").arg(options.httpPort);
        return false;
    }
    // Any negative port, such as -1, means no HTTPS. m_tlsPort then stays 0.
    if (options.tlsPort < 0)
        return true;
    const QString keyPath = m_directory + QStringLiteral("/tls/key.pem");
    // Makes the certificate and key when they are not there yet and reuses them otherwise.
    if (!SelfSignedCertificate::ensure(certificatePath(), keyPath)) {
        *error = QStringLiteral("cannot make a certificate with openssl");
        return false;
    }
    QFile certificateFile(certificatePath());
    QFile keyFile(keyPath);
    if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the certificate");
        return false;
    }
    const QSslCertificate certificate(&certificateFile, QSsl::Pem);
    // The key must be an RSA key in PEM form. Any other kind reads as null and is refused below.
    const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
    if (certificate.isNull() || key.isNull()) {
        *error = QStringLiteral("unreadable certificate or key in %1/tls").arg(m_directory);
        return false;
    }
    parts.https = std::make_unique<HttpFrontend>(QStringLiteral("https"), handler, &parts.log);
    parts.https->sslSetup(certificate, key);
    m_tlsPort = parts.https->listen(options.address, quint16(options.tlsPort));
    if (m_tlsPort == 0) {
        *error = QStringLiteral("cannot listen on port %1").arg(options.tlsPort);
        return false;
    }
    return true;
}
