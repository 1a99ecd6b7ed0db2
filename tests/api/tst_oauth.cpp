/*
 * Drives the OAuth token service and its token store against a local HTTPS test server. init
 * builds a fresh home and TLS server for each test, points the host overrides at that server with
 * the service certificate as the trusted one, and wires the shared service to a RecordingDelegate.
 * A test then only routes the token endpoint's reply, starts a grant, and waits for the delegate
 * or callback to record the outcome. The store is a process-wide singleton that tests seed with
 * updateWithSuccessDictionary and read back, while Clock::setNow pins time for expiry checks. The
 * last test builds certificate chains with openssl and asks VELHosts whether a web page's chain is
 * trusted.
 */
#include "TestHome.h"
#include "TestServer.h"
#include "api/VELHosts.h"
#include "api/VELOAuthService.h"
#include "api/VELOAuthStore.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

// Collects every outcome the service reports, in order, so a test can count successes and failures
// once the asynchronous exchange has finished. init empties both lists by assigning a fresh
// instance.
class RecordingDelegate : public VELOAuthServiceDelegate
{
public:
    void OAuthClientDidAcquireSuccessDictionary(VELOAuthService *,
                                                const QJsonObject &reply) override
    {
        successes << reply;
    }
    void OAuthClientDidFailWithError(VELOAuthService *, const VELError &error) override
    {
        failures << error;
    }
    QList<QJsonObject> successes;
    QList<VELError> failures;
};

namespace {

// A certificate for 127.0.0.1 with a key of its own, issued under the issuer's name and signed
// with the issuer's key, carrying exactly the extensions given (openssl's configuration lines),
// made with the openssl command.
bool makeCertificate(const QString &certificatePath, const QString &keyPath,
                     const QString &issuerPath, const QString &issuerKeyPath,
                     const QStringList &extensions, int days = 2)
{
    // openssl reads the extension lines from a configuration file written beside the certificate.
    // The [req] and [dn] sections are what req needs when -subj supplies the name, and [made]
    // holds the given lines, which -extensions selects below.
    QFile configuration(certificatePath + ".cnf");
    // A configuration that cannot be written yields false, the same result as a failed openssl
    // run.
    if (!configuration.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    configuration.write("[req]\ndistinguished_name = dn\n[dn]\n[made]\n"
                        + extensions.join(u'\n').toUtf8() + '\n');
    configuration.close();
    QProcess openssl;
    // With -CA and -CAkey, the -x509 certificate is signed by the issuer instead of by its own new
    // key. -nodes leaves that key unencrypted so later runs can read it without a passphrase. days
    // sets the validity, so days = 1 gives the short-lived leaf that the expired row needs.
    openssl.start("openssl",
                  { "req",
                    "-x509",
                    "-newkey",
                    "rsa:2048",
                    "-nodes",
                    "-days",
                    QString::number(days),
                    "-subj",
                    "/CN=127.0.0.1",
                    "-config",
                    configuration.fileName(),
                    "-extensions",
                    "made",
                    "-CA",
                    issuerPath,
                    "-CAkey",
                    issuerKeyPath,
                    "-keyout",
                    keyPath,
                    "-out",
                    certificatePath });
    // Success needs the process to finish within 30 seconds, exit normally and return zero. A
    // timeout or crash gives false, and the caller's QVERIFY then fails the row.
    return openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit
            && openssl.exitCode() == 0;
}

// The certificate's subject key identifier as openssl writes it ("7A:8E:…").
QString subjectKeyIdentifier(const QString &certificatePath)
{
    // Asks openssl to print only the subject key identifier extension of the given certificate.
    QProcess openssl;
    openssl.start("openssl",
                  { "x509", "-in", certificatePath, "-noout", "-ext", "subjectKeyIdentifier" });
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        return QString();
    // openssl prints a heading line and then the identifier, so section 1 picks the second line. A
    // failed run returns a null string instead, which the caller's size check rejects.
    return QString::fromLatin1(openssl.readAllStandardOutput()).section(u'\n', 1, 1).trimmed();
}

const QStringList kServerLeaf{ "basicConstraints = CA:FALSE", "subjectAltName = IP:127.0.0.1",
                               "extendedKeyUsage = serverAuth", "authorityKeyIdentifier = keyid" };

} // namespace

// Each test runs between init and cleanup, which rebuild the home and the server, so routes and
// recorded requests never carry over. The certificate pair in m_certificates is made once for the
// whole run and reused by every init.
class tst_OAuth : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void expiryRules_data();
    void expiryRules();
    void userIdGivenAsText();
    void clearForgetsEvenAReadField();
    void passwordGrantSucceeds();
    void passwordGrantRefused();
    void passwordGrantUnreachable();
    void tokenRequestValidatesCertificates_data();
    void tokenRequestValidatesCertificates();
    void repliesThatGrantNothing_data();
    void repliesThatGrantNothing();
    void secretsNeverTravelInClearText();
    void grantsFollowNoRedirect();
    void webPagesTrustOnlyTheConfiguredChain_data();
    void webPagesTrustOnlyTheConfiguredChain();

private:
    // storePreviousLogin seeds the store with a full login, and expectPreviousLogin checks that it
    // is unchanged. Failing grants run between the two calls.
    void storePreviousLogin();
    void expectPreviousLogin();

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestServer> m_server; // HTTPS, trusted through its own authority
    // Lives for the whole run. It holds the service certificate and key that initTestCase creates,
    // which each test's server presents and the chain tests sign with.
    QTemporaryDir m_certificates;
    RecordingDelegate m_delegate;
};

void tst_OAuth::initTestCase()
{
    // Made only once. Every init starts its server with this pair and names the certificate as
    // trusted, and the chain test signs leaves with its key.
    QVERIFY(TestServer::makeSelfSignedCertificate(m_certificates.filePath("service.pem"),
                                                  m_certificates.filePath("service.key")));
}

void tst_OAuth::init()
{
    m_home = std::make_unique<TestHome>();
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->listenTls(m_certificates.filePath("service.pem"),
                                m_certificates.filePath("service.key")));
    // The server's root URL is passed for both host arguments, with the service certificate as the
    // one to trust. The token and callback URLs below therefore point at this server.
    const QString base = m_server->url(QString()).toString();
    VELHosts::setOverride(base, base, m_certificates.filePath("service.pem"));
    // The delegate is a member reused across tests, so assigning a fresh one empties the lists the
    // previous test filled.
    m_delegate = RecordingDelegate();
    // The service is a singleton kept across tests, so every field the tests rely on is set again
    // here. Tests that point it at another server are undone by the next init.
    VELOAuthService &service = VELOAuthService::sharedInstance();
    service.setAuthorizationURL(VELHosts::tokenURL());
    service.setCallbackURL(VELHosts::callbackURL());
    service.setDelegate(&m_delegate);
    service.setClientId(QStringLiteral("0123456789abcdef0123456789abcdef"));
    service.setClientSecret(QStringLiteral("fedcba9876543210"));
}

void tst_OAuth::cleanup()
{
    m_server.reset();
    m_home.reset();
}

void tst_OAuth::expiryRules_data()
{
    QTest::addColumn<qint64>("secondsAfterApplying");
    QTest::addColumn<bool>("hasExpired");
    QTest::addColumn<bool>("shouldRefresh");
    // Rows are measured against a one-week grant of 604800 s. Refresh becomes due with one day
    // left, at 518400 s after applying, and the token counts as expired with 30 minutes left, at
    // 603000 s. Each boundary has a row one second earlier that still falls short of it.
    const qint64 week = 7 * 86400;
    QTest::newRow("just applied") << qint64(0) << false << false;
    QTest::newRow("a second before one day left") << week - 86400 - 1 << false << false;
    QTest::newRow("one day left") << week - 86400 << false << true;
    QTest::newRow("a second before 30 minutes left") << week - 1800 - 1 << false << true;
    QTest::newRow("30 minutes left") << week - 1800 << true << true;
    QTest::newRow("past expiry") << week + 10 << true << true;
}

void tst_OAuth::expiryRules()
{
    QFETCH(qint64, secondsAfterApplying);
    QFETCH(bool, hasExpired);
    QFETCH(bool, shouldRefresh);
    // The store reads time through Clock. Pinning it before the update fixes the moment that
    // expiry is counted from, and moving it afterwards ages the token without waiting.
    const QDateTime applied(QDate(2026, 12, 11), QTime(9, 0), Qt::UTC);
    Clock::setNow(applied);
    VELOAuthStore &store = VELOAuthStore::sharedInstance();
    store.updateWithSuccessDictionary(QJsonObject{ { "access_token", "a" },
                                                   { "refresh_token", "r" },
                                                   { "expires_in", 7 * 86400 },
                                                   { "velari_user_id", 5 } });
    Clock::setNow(applied.addSecs(secondsAfterApplying));
    QCOMPARE(store.hasExpired(), hasExpired);
    QCOMPARE(store.shouldRefreshToken(), shouldRefresh);
}

void tst_OAuth::userIdGivenAsText()
{
    VELOAuthStore::sharedInstance().updateWithSuccessDictionary(
            QJsonObject{ { "access_token", "a" }, { "velari_user_id", "1234567" } });
    // A user id given as numeric text is converted to an integer, both in memory and in the
    // persisted preference.
    QCOMPARE(VELOAuthStore::sharedInstance().userId(), 1234567);
    QCOMPARE(Preferences::standard().integer(VELOAuthStore::kUserIdKey), 1234567);
}

void tst_OAuth::clearForgetsEvenAReadField()
{
    VELOAuthStore &store = VELOAuthStore::sharedInstance();
    store.updateWithSuccessDictionary(QJsonObject{ { "access_token", "a" }, { "expires_in", 60 } });
    // Reading the token before clear shows that clear also drops a value already read, not just
    // what is stored in preferences.
    QCOMPARE(store.accessToken(), QStringLiteral("a"));
    store.clear();
    QVERIFY(store.accessToken().isNull());
    QVERIFY(store.hasExpired() && store.shouldRefreshToken()); // no expiry at all
    // The persisted key is removed, not just emptied.
    QVERIFY(!Preferences::standard().contains(VELOAuthStore::kAccessTokenKey));
}

void tst_OAuth::passwordGrantSucceeds()
{
    m_server->route("POST", "/service/auth2/token",
                    TestResponse::json(R"({"access_token":"acc","refresh_token":"ref",
                                           "expires_in":604800,"velari_user_id":88})"));
    int callbacks = 0;
    // The password contains & and =. These must be form-encoded so they do not split the field,
    // and the fully decoded check below reads them back intact.
    VELOAuthService::sharedInstance().validateUsername(
            QStringLiteral("me@velari.com"), QStringLiteral("p&ss=word"),
            [&callbacks](VELHttpRequest &) { ++callbacks; });
    // By the time the callback has run, the delegate has already been told, as the counts checked
    // below expect.
    QTRY_COMPARE_WITH_TIMEOUT(callbacks, 1, 5000);
    QCOMPARE(m_delegate.successes.size(), 1);
    QCOMPARE(m_delegate.failures.size(), 0);
    QCOMPARE(VELOAuthStore::sharedInstance().accessToken(), QStringLiteral("acc"));
    QCOMPARE(VELOAuthStore::sharedInstance().userId(), 88);

    // The only request the server saw is the token request, and its body is read as a URL-encoded
    // form.
    const TestRequest sent = m_server->requests().constFirst();
    QVERIFY(sent.header("Content-Type").startsWith("application/x-www-form-urlencoded"));
    const QUrlQuery form(QString::fromUtf8(sent.body));
    QCOMPARE(form.queryItemValue("grant_type"), QStringLiteral("password"));
    QCOMPARE(form.queryItemValue("username", QUrl::FullyDecoded), QStringLiteral("me@velari.com"));
    QCOMPARE(form.queryItemValue("password", QUrl::FullyDecoded), QStringLiteral("p&ss=word"));
    // The redirect URI is the callback URL derived from the overridden host, which here is this
    // server's /location/mobile.
    QCOMPARE(form.queryItemValue("redirect_uri", QUrl::FullyDecoded),
             m_server->url(QStringLiteral("/location/mobile")).toString());
}

void tst_OAuth::passwordGrantRefused()
{
    // A previous login is seeded so the test can show that a refusal leaves it in place.
    VELOAuthStore::sharedInstance().updateWithSuccessDictionary(
            QJsonObject{ { "access_token", "previous" }, { "expires_in", 86400 * 3 } });
    m_server->route("POST", "/service/auth2/token",
                    TestResponse::json(R"({"code":120,"msg":"username_password_mismatch"})", 400));
    int callbacks = 0;
    VELOAuthService::sharedInstance().validateUsername(
            "me", "wrong", [&callbacks](VELHttpRequest &) { ++callbacks; });
    QTRY_COMPARE_WITH_TIMEOUT(callbacks, 1, 5000);
    QCOMPARE(m_delegate.failures.size(), 1);
    // An error status with a JSON body becomes an OAuth-domain error that carries the server's
    // code and its fields as details.
    QCOMPARE(m_delegate.failures.first().domain, QStringLiteral("VELOAuthErrorDomain"));
    QCOMPARE(m_delegate.failures.first().code, 120);
    QCOMPARE(m_delegate.failures.first().details.value("msg").toString(),
             QStringLiteral("username_password_mismatch"));
    QCOMPARE(VELOAuthStore::sharedInstance().accessToken(), QStringLiteral("previous"));
}

void tst_OAuth::passwordGrantUnreachable()
{
    // The server closes the connection without replying, which is a transport failure rather than
    // a refusal.
    TestResponse dropped;
    dropped.closeWithoutReply = true;
    m_server->route("POST", "/service/auth2/token", dropped);
    // No callback is passed here, so only the delegate shows the outcome.
    VELOAuthService::sharedInstance().validateUsername("me", "pw");
    QTRY_COMPARE_WITH_TIMEOUT(m_delegate.failures.size(), 1, 5000);
    // A transport failure is reported in the HTTP request domain with code 1, the same as the
    // rejected certificate in the next test.
    QCOMPARE(m_delegate.failures.first().domain, QStringLiteral("VELHTTPRequestErrorDomain"));
    QCOMPARE(m_delegate.failures.first().code, 1);
    QVERIFY(m_delegate.successes.isEmpty());
}

void tst_OAuth::tokenRequestValidatesCertificates_data()
{
    QTest::addColumn<bool>("trusted");
    QTest::newRow("self-signed, not trusted") << false;
    QTest::newRow("self-signed, trusted by configuration") << true;
}

void tst_OAuth::tokenRequestValidatesCertificates()
{
    QFETCH(bool, trusted);
    // A second server with a freshly made certificate of its own, so the certificate init trusted
    // is not the one it presents.
    QTemporaryDir directory;
    const QString certificate = directory.filePath("service.pem");
    const QString key = directory.filePath("service.key");
    QVERIFY(TestServer::makeSelfSignedCertificate(certificate, key));
    TestServer secure;
    QVERIFY(secure.listenTls(certificate, key));
    secure.route("POST", "/service/auth2/token",
                 TestResponse::json(R"({"access_token":"tls","expires_in":3600})"));
    const QString base = secure.url(QString()).toString();
    // An empty path configures no certificate, so nothing makes the client accept this self-signed
    // server.
    VELHosts::setOverride(base, base, trusted ? certificate : QString());

    VELOAuthService &service = VELOAuthService::sharedInstance();
    // The service still holds the URL from init, so it is pointed at this server's token URL.
    service.setAuthorizationURL(VELHosts::tokenURL());
    QVERIFY(service.authorizationURL().startsWith("https://"));
    service.validateUsername("me", "pw");
    // Waiting on the sum ends at the first outcome, whichever kind it is.
    QTRY_COMPARE_WITH_TIMEOUT(m_delegate.successes.size() + m_delegate.failures.size(), 1, 10000);
    if (trusted) {
        QCOMPARE(m_delegate.successes.size(), 1);
        QCOMPARE(VELOAuthStore::sharedInstance().accessToken(), QStringLiteral("tls"));
    } else {
        QCOMPARE(m_delegate.failures.size(), 1);
        QCOMPARE(m_delegate.failures.first().domain, QStringLiteral("VELHTTPRequestErrorDomain"));
        QCOMPARE(m_delegate.failures.first().code, 1);
        // Zero requests means the exchange stopped at the TLS handshake, before any password was
        // sent.
        QCOMPARE(secure.requestCount(), 0);
    }
}

void tst_OAuth::storePreviousLogin()
{
    // A full login, with token, refresh token and user id, that failing grants must leave as it
    // is.
    VELOAuthStore::sharedInstance().updateWithSuccessDictionary(
            QJsonObject{ { "access_token", "previous" },
                         { "refresh_token", "previous-refresh" },
                         { "expires_in", 3600 * 5 },
                         { "velari_user_id", 42 } });
}

void tst_OAuth::expectPreviousLogin()
{
    VELOAuthStore &store = VELOAuthStore::sharedInstance();
    QCOMPARE(store.accessToken(), QStringLiteral("previous"));
    QCOMPARE(store.refreshToken(), QStringLiteral("previous-refresh"));
    QCOMPARE(store.userId(), 42);
}

void tst_OAuth::repliesThatGrantNothing_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    // Each row is a reply that must not count as a grant: a 2xx without a token, a redirect,
    // client and server errors with non-JSON bodies, an empty body, and a 200 whose text only
    // looks like a token.
    QTest::newRow("200 without a token")
            << 200 << QByteArray("application/json") << QByteArray("{}");
    // Only Content-Type is set for this row, so this 302 carries no Location.
    QTest::newRow("302") << 302 << QByteArray("text/html") << QByteArray("<a href=/>moved</a>");
    QTest::newRow("404") << 404 << QByteArray("text/plain") << QByteArray("not found");
    QTest::newRow("500 HTML") << 500 << QByteArray("text/html")
                              << QByteArray("<html><body>oops</body></html>");
    QTest::newRow("502 empty") << 502 << QByteArray("text/plain") << QByteArray();
    QTest::newRow("200 not JSON") << 200 << QByteArray("text/plain")
                                  << QByteArray("access_token=abc");
}

// Only a 2xx reply carrying a token is a grant: anything else fails, and the stored login stays
// as it was, for the password grant and the refresh alike.
void tst_OAuth::repliesThatGrantNothing()
{
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    TestResponse reply;
    reply.status = status;
    reply.headers = { { "Content-Type", contentType } };
    reply.body = body;
    // The same reply answers both the password grant and the refresh below.
    m_server->route("POST", "/service/auth2/token", reply);
    storePreviousLogin();

    VELOAuthService &service = VELOAuthService::sharedInstance();
    service.validateUsername("me@velari.com", "secret");
    QTRY_COMPARE_WITH_TIMEOUT(m_delegate.failures.size(), 1, 5000);
    QVERIFY(m_delegate.successes.isEmpty());
    // Unusable replies fail in the general domain, unlike the HTTP-domain transport failures and
    // the OAuth-domain refusals above.
    QCOMPARE(m_delegate.failures.first().domain, QStringLiteral("VELErrorDomain"));
    expectPreviousLogin();

    // validateRefresh returns its error directly instead of going through the delegate. It sends
    // the stored refresh token, so it reaches the server too.
    const std::optional<VELError> refreshError = service.validateRefresh();
    QVERIFY(refreshError);
    QCOMPARE(refreshError->domain, QStringLiteral("VELErrorDomain"));
    expectPreviousLogin();
    // Two requests in all: one for the password grant and one for the refresh.
    QCOMPARE(m_server->requestCount(), 2);
}

// Without an HTTPS address for the token endpoint, neither a password nor a refresh token is
// sent; the user learns why.
void tst_OAuth::secretsNeverTravelInClearText()
{
    TestServer plain;
    QVERIFY(plain.listen());
    plain.route("POST", "/service/auth2/token", TestResponse::json(R"({"access_token":"clear"})"));
    VELHosts::setOverride(plain.url(QString()).toString(), QString());
    VELOAuthService &service = VELOAuthService::sharedInstance();
    service.setAuthorizationURL(VELHosts::tokenURL());
    QVERIFY(service.authorizationURL().startsWith(u"http://"));
    storePreviousLogin();

    int callbacks = 0;
    service.validateUsername("me@velari.com", "secret",
                             [&callbacks](VELHttpRequest &) { ++callbacks; });
    QCOMPARE(callbacks, 0); // reported later, like every exchange
    QTRY_COMPARE_WITH_TIMEOUT(callbacks, 1, 5000);
    QCOMPARE(m_delegate.failures.size(), 1);
    QCOMPARE(m_delegate.failures.first().domain, QStringLiteral("VELHTTPRequestErrorDomain"));
    // The failure carries the insecure-transport flag in its details, which tells it apart from
    // other request failures.
    QVERIFY(m_delegate.failures.first()
                    .details.value(VELHttpRequest::kInsecureTransportKey)
                    .toBool());

    // A refresh is refused as well, returning an error at once.
    QVERIFY(service.validateRefresh());
    // Zero requests shows that neither the password nor the refresh token reached the plain
    // server.
    QCOMPARE(plain.requestCount(), 0);
    expectPreviousLogin();
}

// A grant redirected elsewhere fails: the password goes nowhere else, and a token from elsewhere
// is no grant.
void tst_OAuth::grantsFollowNoRedirect()
{
    TestResponse moved = TestResponse::text("moved", 302);
    // The redirect target hands out a token for both GET and POST. If the redirect were followed
    // by either method, a token would end up stored.
    moved.headers = { { "Location", m_server->url(QStringLiteral("/elsewhere")).toEncoded() } };
    m_server->route("POST", "/service/auth2/token", moved);
    m_server->route("GET", "/elsewhere",
                    TestResponse::json(R"({"access_token":"stolen","expires_in":3600})"));
    m_server->route("POST", "/elsewhere",
                    TestResponse::json(R"({"access_token":"stolen","expires_in":3600})"));
    VELOAuthService::sharedInstance().validateUsername("me@velari.com", "secret");
    QTRY_COMPARE_WITH_TIMEOUT(m_delegate.failures.size(), 1, 5000);
    // The only request is the one answered with 302; a second request would mean the redirect was
    // followed.
    QCOMPARE(m_server->requestCount(), 1);
    // No token is stored, so nothing from the redirect target was accepted.
    QVERIFY(VELOAuthStore::sharedInstance().accessToken().isEmpty());
}

// Generates main, which runs every private slot of tst_OAuth under a non-GUI application. That
// includes the slots defined below it, since all of them are declared in the class.
QTEST_GUILESS_MAIN(tst_OAuth)
void tst_OAuth::webPagesTrustOnlyTheConfiguredChain_data()
{
    QTest::addColumn<QString>("where"); // the service's own origin, or how it differs
    // "service", "other", "none", "forged" (a leaf of a key of its own claiming the service's
    // authority, with a copy of it appended) or "elsewhere" (one the authority signed for
    // another host)
    QTest::addColumn<QString>("chain");
    // configured says whether the service certificate is set as the trusted authority, and trusted
    // is the expected verdict.
    QTest::addColumn<bool>("configured");
    QTest::addColumn<bool>("trusted");
    // Only two rows expect trust: the service's own certificate on its own origin, and a proper
    // server leaf the service signed.
    QTest::newRow("the service's own") << ""
                                       << "service" << true << true;
    QTest::newRow("another port") << "port"
                                  << "service" << true << false;
    QTest::newRow("another host") << "host"
                                  << "service" << true << false;
    QTest::newRow("plain HTTP") << "http"
                                << "service" << true << false;
    QTest::newRow("another certificate") << ""
                                         << "other" << true << false;
    QTest::newRow("no chain") << ""
                              << "none" << true << false;
    QTest::newRow("forged, ending in a copy of the authority") << ""
                                                               << "forged" << true << false;
    QTest::newRow("signed by the authority for another host") << ""
                                                              << "elsewhere" << true << false;
    // With no authority configured, even the service's own chain on its own origin is refused.
    QTest::newRow("no authority configured") << ""
                                             << "service" << false << false;
    // Made here with the extensions they need: a server's leaf the authority signed, that leaf
    // once it has expired, one signed by an intermediate that is no authority, one for a client
    // only, and a forged one naming the authority's key so that only its signature gives it away.
    QTest::newRow("a leaf the authority signed") << ""
                                                 << "leaf" << true << true;
    QTest::newRow("that leaf expired") << ""
                                       << "expired leaf" << true << false;
    QTest::newRow("below an intermediate that is no authority")
            << ""
            << "not an authority" << true << false;
    QTest::newRow("a leaf for clients only") << ""
                                             << "client leaf" << true << false;
    QTest::newRow("forged, naming the authority's key") << ""
                                                        << "forged key id" << true << false;
}

// A web page meets the self-signed stand-in: its chain is taken only when it is the configured
// authority's, on the service's own HTTPS origin.
void tst_OAuth::webPagesTrustOnlyTheConfiguredChain()
{
    QFETCH(QString, where);
    QFETCH(QString, chain);
    QFETCH(bool, configured);
    QFETCH(bool, trusted);
    const QString service = m_certificates.filePath("service.pem");
    const QString base = m_server->url(QString()).toString();
    VELHosts::setOverride(base, base, configured ? service : QString());
    // The authorize page on the server's origin. The where column changes only the port, the host
    // or the scheme.
    QUrl url(base + "/oauth2/authorize");
    // localhost reaches the same machine but is a different origin, so the service's chain must
    // still be refused there.
    if (where == "port")
        url.setPort(url.port() + 1);
    else if (where == "host")
        url.setHost("localhost");
    else if (where == "http")
        url.setScheme("http");
    // The "none" row sets nothing and leaves this list empty.
    QList<QSslCertificate> certificates;
    if (chain == "service") {
        certificates = QSslCertificate::fromPath(service);
    } else if (chain == "other") {
        // The directory is removed at the end of this block, but fromPath has already read the
        // certificate into memory.
        QTemporaryDir other;
        QVERIFY(TestServer::makeSelfSignedCertificate(other.filePath("other.pem"),
                                                      other.filePath("other.key")));
        certificates = QSslCertificate::fromPath(other.filePath("other.pem"));
    } else if (chain == "forged" || chain == "elsewhere") {
        QTemporaryDir made;
        QString issuer = service;
        QString issuerKey = m_certificates.filePath("service.key");
        if (chain == "forged") {
            // The authority's name, the forger's key.
            issuer = made.filePath("impostor.pem");
            issuerKey = made.filePath("impostor.key");
            QVERIFY(TestServer::makeSelfSignedCertificate(issuer, issuerKey));
        }
        QVERIFY(TestServer::makeCertificateSignedBy(
                made.filePath("leaf.pem"), made.filePath("leaf.key"), issuer, issuerKey,
                chain == "forged" ? "IP:127.0.0.1" : "DNS:elsewhere.example"));
        // Appending the service certificate puts a copy of the authority at the end of the chain.
        // Trust therefore has to come from the leaf's signature, not from the authority merely
        // being present.
        certificates = QSslCertificate::fromPath(made.filePath("leaf.pem"))
                + QSslCertificate::fromPath(service);
    }
    QTemporaryDir made;
    const QString serviceKey = m_certificates.filePath("service.key");
    const QString leaf = made.filePath("leaf.pem");
    const QString leafKey = made.filePath("leaf.key");
    if (chain == "leaf" || chain == "expired leaf") {
        // Valid for one day (days = 1). The expired row outlives it by moving the clock below.
        QVERIFY(makeCertificate(leaf, leafKey, service, serviceKey, kServerLeaf, 1));
        certificates = QSslCertificate::fromPath(leaf);
    } else if (chain == "not an authority") {
        const QString middle = made.filePath("middle.pem");
        const QString middleKey = made.filePath("middle.key");
        // Signed by the service but marked CA:FALSE, so a leaf issued under it must not chain up
        // to the authority.
        QVERIFY(makeCertificate(middle, middleKey, service, serviceKey,
                                { "basicConstraints = CA:FALSE", "subjectKeyIdentifier = hash",
                                  "authorityKeyIdentifier = keyid" }));
        QVERIFY(makeCertificate(leaf, leafKey, middle, middleKey, kServerLeaf));
        certificates = QSslCertificate::fromPath(leaf) + QSslCertificate::fromPath(middle);
    } else if (chain == "client leaf") {
        QStringList client = kServerLeaf;
        // Index 2 of kServerLeaf is the serverAuth usage. Replacing it gives a leaf meant only for
        // client authentication.
        client.replace(2, "extendedKeyUsage = clientAuth");
        QVERIFY(makeCertificate(leaf, leafKey, service, serviceKey, client));
        certificates = QSslCertificate::fromPath(leaf);
    } else if (chain == "forged key id") {
        // The authority's name and key identifier, the forger's key.
        const QString impostor = made.filePath("impostor.pem");
        const QString impostorKey = made.filePath("impostor.key");
        QVERIFY(TestServer::makeSelfSignedCertificate(impostor, impostorKey));
        const QString keyId = subjectKeyIdentifier(service);
        // Twenty bytes written as colon-separated hex pairs: 20 × 2 digits + 19 colons = 59
        // characters.
        QCOMPARE(keyId.size(), 59); // 20 bytes
        // The second extension line is raw DER ending in the service's identifier, so the leaf
        // names the authority's key while the impostor's key signs it.
        QVERIFY(makeCertificate(
                leaf, leafKey, impostor, impostorKey,
                { "subjectAltName = IP:127.0.0.1", "2.5.29.35 = DER:30:16:80:14:" + keyId }));
        certificates = QSslCertificate::fromPath(leaf) + QSslCertificate::fromPath(service);
    }
    // A day and a half on, the leaf made for a day has expired and the authority has not.
    if (chain == "expired leaf")
        Clock::setNow(QDateTime::currentDateTimeUtc().addSecs(36 * 3600));
    // The guard resets the clock whenever the test returns, pass or fail, so the pinned time
    // cannot leak into later tests.
    const auto resetClock = qScopeGuard([] { Clock::reset(); });
    // A setup check: only the "none" row may reach the trust check with no certificates.
    QCOMPARE(certificates.isEmpty(), chain == "none");
    QCOMPARE(VELHosts::isTrustedServiceChain(url, certificates), trusted);
}

#include "tst_oauth.moc"
