/*
 * Tests the Renren sharing client against a TLS test server on loopback. It covers the request
 * signature, the layout and reading of signed API calls, the OAuth code and implicit-token flows,
 * which URLs count as the redirect, what a failed exchange logs, and how error bodies map to error
 * codes. initTestCase makes one self-signed certificate. init gives every test a fresh TestHome
 * and server and redirects the hosts to that server with the certificate; cleanup drops the server
 * before the home. Requests report to a RequestRecorder and authorizations to an
 * AuthorizationRecorder. Stored tokens are read back through new RenrenCredential objects built
 * from the same client id and secret.
 */
#include "SharingRecorders.h"
#include "TestHome.h"
#include "TestServer.h"
#include "api/VELHosts.h"
#include "sharing/RenrenAuthorization.h"
#include "sharing/RenrenSharingRequest.h"
#include "sharing/SharingUtilities.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {

// Client id, secret and redirect URI shared by every test; failedExchangeIsLogged also checks that
// the secret never appears in any log line.
const QString kClientId = QStringLiteral("226781");
const QString kSecret = QStringLiteral("5e1fff5a1e24dfcc");
const QString kRedirect = QStringLiteral("http://www.velari.com/location/mobile");

// The reference signature: the MD5 of the text's UTF-8 bytes as lowercase hex, which is the form
// toHex gives.
QString md5(const QString &text)
{
    return QString::fromLatin1(
            QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

} // namespace

// Lets TestResponse be used as a column type in the data tables.
Q_DECLARE_METATYPE(TestResponse)

// The Renren client against an HTTPS server on loopback playing Renren.
class tst_Renren : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signature_data();
    void signature();
    void signedCalls();
    void codeExchange();
    void failedExchangeIsLogged_data();
    void failedExchangeIsLogged();
    void redirectIsRecognisedByItsBeginning_data();
    void redirectIsRecognisedByItsBeginning();
    void implicitGrant();
    void errorBodies_data();
    void errorBodies();

private:
    QTemporaryDir m_certificates;
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestServer> m_renren;
};

void tst_Renren::initTestCase()
{
    QVERIFY(TestServer::makeSelfSignedCertificate(m_certificates.filePath("cert.pem"),
                                                  m_certificates.filePath("key.pem")));
}

void tst_Renren::init()
{
    m_home = std::make_unique<TestHome>();
    m_renren = std::make_unique<TestServer>();
    QVERIFY(m_renren->listenTls(m_certificates.filePath("cert.pem"),
                                m_certificates.filePath("key.pem")));
    // Redirects the client's hosts to loopback, giving the test server's URL and its certificate
    // so TLS to that server is accepted.
    VELHosts::setOverride(QStringLiteral("http://127.0.0.1:9"), m_renren->url(QString()).toString(),
                          m_certificates.filePath("cert.pem"));
}

void tst_Renren::cleanup()
{
    m_renren.reset();
    m_home.reset();
}

void tst_Renren::signature_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("text");
    // Each row gives parameters and the exact text that, with the secret appended, is hashed.
    // Names are sorted, capitals before lowercase as in byte order. A list value gives one pair
    // per element in sorted order. Values go in raw, without URL encoding. Values that are neither
    // strings nor lists are dropped. For example, {b:2, a:1} gives "a=1b=2".
    QTest::newRow("names in order") << QVariantMap{ { "b", "2" }, { "a", "1" } } << "a=1b=2";
    QTest::newRow("a set, its elements in order")
            << QVariantMap{ { "k", QStringList{ "y", "x" } } } << "k=xk=y";
    QTest::newRow("capitals first, no encoding")
            << QVariantMap{ { "b", "x y&z" }, { "B", "中" } } << "B=中b=x y&z";
    QTest::newRow("other values give nothing") << QVariantMap{ { "n", 5 }, { "t", "v" } } << "t=v";
}

void tst_Renren::signature()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, text);
    QCOMPARE(RenrenSharingRequest::renrenOAuthSignatureWithSecret(parameters, kSecret),
             md5(text + kSecret));
}

// Every call is a form with the method, version, format and token first, its own parameters,
// and the signature over all of them last.
void tst_Renren::signedCalls()
{
    // Answers according to the method named in the form. The logged-in user call gets a numeric id
    // larger than 32 bits, the user-info call gets one numeric uid and one string uid, and
    // anything else gets a post id.
    m_renren->setHandler([](const TestRequest &request) {
        if (request.body.contains("getLoggedInUser"))
            return TestResponse::json(R"({"userid": 700123456789})");
        if (request.body.contains("getInfo"))
            return TestResponse::json(
                    R"([{"uid": 7, "name": "小明"}, {"uid": "8", "name": "li"}])");
        return TestResponse::json(R"({"post_id": 1})");
    });
    auto credential = std::make_shared<RenrenCredential>(kClientId, kSecret);
    // The credential stays valid for a day, so its token goes out with every call.
    credential->setAccessToken("tok", "ref", QDateTime::currentDateTime().addDays(1), "publish");
    RequestRecorder recorder;
    RenrenSharingRequest request(credential);
    request.setDelegate(&recorder);
    // With the second argument and those after the URL left empty, the publish is not started at
    // all.
    request.sendName("周末话剧", QString(), "https://m.velari.com/event/1", {}, {}, {}, {}, {});
    QVERIFY(!request.isRunning());

    request.sendName("周末话剧", "一起去", "https://m.velari.com/event/1",
                     "https://m.velari.com/p.jpg", QString(), "看看", "https://m.velari.com/",
                     QString());
    QTRY_COMPARE(recorder.finished, 1);
    TestRequest seen = m_renren->requests().constLast();
    QCOMPARE(seen.method, "POST");
    QCOMPARE(seen.path(), "/restserver.do");
    const Sharing::DecodedParameters form
            = Sharing::decodedUrlencodedParameters(QString::fromUtf8(seen.body));
    // Names are read straight off the raw body so that their order on the wire is checked.
    QStringList names;
    for (const QString &item : QString::fromUtf8(seen.body).split('&'))
        names << item.section('=', 0, 0);
    // Empty arguments leave out their fields: the fifth and last arguments were empty, and the
    // form has no field for either.
    QCOMPARE(names,
             (QStringList{ "method", "v", "format", "access_token", "name", "description", "url",
                           "image", "action_name", "action_link", "sig" }));
    QCOMPARE(form.value("method"), "feed.publishFeed");
    QCOMPARE(form.value("name"), "周末话剧");
    // The signature is recomputed with the same function over every other field, so sig must cover
    // method, version, format and token as well as the call's own fields.
    QVariantMap signedOver;
    for (auto it = form.cbegin(); it != form.cend(); ++it)
        if (it.key() != "sig")
            signedOver.insert(it.key(), it.value());
    QCOMPARE(form.value("sig"),
             RenrenSharingRequest::renrenOAuthSignatureWithSecret(signedOver, kSecret));

    // The id arrives as a JSON number above 32 bits and must come back as its full decimal text.
    request.getLoggedinUserid();
    QTRY_COMPARE(recorder.finished, 2);
    QCOMPARE(request.loggedinUserid(), QString("700123456789"));

    // An empty uid list sends no uids field, while two uids go as one comma-joined value encoded
    // as %2C.
    request.getUsersInfo({}, { "name" });
    QTRY_COMPARE(recorder.finished, 3);
    QVERIFY(!m_renren->requests().constLast().body.contains("uids"));
    request.getUsersInfo({ "7", "8" }, { "name" });
    QTRY_COMPARE(recorder.finished, 4);
    QVERIFY(m_renren->requests().constLast().body.contains("&uids=7%2C8&"));
    // The answer mixes a numeric uid with a string one, and both are read back as text.
    const QList<RenrenUserInfo> users = request.usersInfo();
    QCOMPARE(users.size(), 2);
    QCOMPARE(users.at(0).userid(), "7");
    QCOMPARE(users.at(1).username(), "li");
}

// The code becomes a token with its user; an answer without a token binds nothing.
void tst_Renren::codeExchange()
{
    // A token answer that carries its lifetime, refresh token, scope and user.
    m_renren->route("POST", "/oauth/token",
                    TestResponse::json(R"({"access_token": "rt", "expires_in": 2592000,)"
                                       R"( "refresh_token": "rf", "scope": "publish_feed",)"
                                       R"( "user": {"id": 700123456789, "name": "小明"}})"));
    RenrenAuthorization authorization(kClientId, kSecret);
    AuthorizationRecorder listener;
    authorization.setDelegate(&listener);
    // The authorize page must be on Renren's OAuth host. The callback is then given the redirect
    // with a code and the state this authorization made.
    const QUrl page = *authorization.requestWithRedirectUri(kRedirect, kSecret, QString());
    QVERIFY(page.toString().startsWith(VELHosts::renrenOAuthBaseUrlString() + "/oauth/authorize?"));
    // Returning false keeps the web view from loading the redirect. The exchange completes only
    // after the call returns, hence the polled wait.
    QVERIFY(!authorization.shouldStartLoadWithRequest(
            QUrl(kRedirect + "?code=c0de&state=" + authorization.state()), "GET", {}));
    QTRY_COMPARE(listener.finished, 1);
    // The exchange's POST carries the code and the client secret in its query string.
    const QUrlQuery query(QString::fromUtf8(m_renren->requests().constLast().query()));
    QCOMPARE(query.queryItemValue("code"), "c0de");
    QCOMPARE(query.queryItemValue("client_secret"), kSecret);
    // A fresh credential under the same id reads back what the exchange stored, including the
    // user's numeric id as text.
    const RenrenCredential stored(kClientId, kSecret);
    QVERIFY(stored.isValid());
    QCOMPARE(stored.accessToken(), "rt");
    QCOMPARE(stored.refreshToken(), "rf");
    QCOMPARE(stored.scope(), "publish_feed");
    QCOMPARE(stored.userid(), "700123456789");
    QCOMPARE(stored.username(), "小明");

    // Second round: the server now refuses the code with a 400 error body. The stored credential
    // is removed first, so only this exchange could have created one.
    m_renren->route("POST", "/oauth/token",
                    TestResponse::json(R"({"error": "invalid_grant",)"
                                       R"( "error_description": "code used"})",
                                       400));
    RenrenCredential(kClientId, kSecret).invalidate();
    authorization.requestWithRedirectUri(kRedirect, kSecret, QString());
    QVERIFY(!authorization.shouldStartLoadWithRequest(
            QUrl(kRedirect + "?code=c0de&state=" + authorization.state()), "GET", {}));
    QTRY_COMPARE(listener.failures.size(), 1);
    QCOMPARE(listener.failures.first()->domain, RenrenSharingRequest::kErrorDomain);
    QVERIFY(!RenrenCredential(kClientId, kSecret).isExisted());
}

// Whatever made the exchange fail is logged, and the log holds neither the code nor the secret.
void tst_Renren::failedExchangeIsLogged_data()
{
    // Each row is a failing token answer and the error name the logged line must contain. The
    // exchange uses the code c0de7; two rows echo it, once in the description and once in the
    // error name, to check that it stays out of the log either way.
    QTest::addColumn<TestResponse>("reply");
    // The error's name, when it is one word, tells what went wrong.
    QTest::addColumn<QString>("name");
    QTest::newRow("Renren's error") << TestResponse::json(
            R"({"error": "invalid_grant", "error_description": "code used"})", 400)
                                    << "invalid_grant";
    QTest::newRow("description echoing the code") << TestResponse::json(
            R"({"error": "invalid_grant", "error_description": "code c0de7 used"})", 400)
                                                  << "invalid_grant";
    QTest::newRow("name echoing the code")
            << TestResponse::json(R"({"error": "bad c0de7", "error_description": "x"})", 400)
            << QString();
    QTest::newRow("server error page") << TestResponse::text("<html>oops</html>", 502) << QString();
    QTest::newRow("answer without a token") << TestResponse::json(R"({"scope": "x"})") << QString();
}

void tst_Renren::failedExchangeIsLogged()
{
    QFETCH(TestResponse, reply);
    QFETCH(QString, name);
    m_renren->route("POST", "/oauth/token", reply);
    // Static lists, because only a captureless lambda converts to the plain function pointer that
    // qInstallMessageHandler takes; they are cleared for each data row.
    static QStringList logged;
    static QStringList everything;
    logged.clear();
    everything.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &, const QString &message) {
                everything << message;
                // Warnings and above count as logged, while every level is kept for the code and
                // secret check.
                if (type >= QtWarningMsg)
                    logged << message;
            });
    // Puts the previous handler back when the test function returns, including the early return of
    // a failed check.
    const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    RenrenAuthorization authorization(kClientId, kSecret);
    AuthorizationRecorder listener;
    authorization.setDelegate(&listener);
    authorization.requestWithRedirectUri(kRedirect, kSecret, QString());
    QVERIFY(!authorization.shouldStartLoadWithRequest(
            QUrl(kRedirect + "?code=c0de7&state=" + authorization.state()), "GET", {}));
    QTRY_COMPARE(listener.failures.size(), 1);
    QCOMPARE(listener.finished, 0);
    // Exactly one warning line containing "error:" must appear, and it must name
    // RenrenAuthorization.
    const QStringList exchange = logged.filter("error:");
    QCOMPARE(exchange.size(), 1);
    QVERIFY2(exchange.first().contains("RenrenAuthorization"), qPrintable(exchange.first()));
    // Nothing logged at any level carries the code or the secret.
    for (const QString &line : std::as_const(everything)) {
        QVERIFY2(!line.contains("c0de7"), qPrintable(line));
        QVERIFY2(!line.contains(kSecret), qPrintable(line));
    }
    // An empty name means the row checks only the class name, as when the error name itself echoes
    // the code or the body has no error name.
    if (!name.isEmpty())
        QVERIFY2(exchange.first().contains(name), qPrintable(exchange.first()));
}

void tst_Renren::redirectIsRecognisedByItsBeginning_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("caught");
    // Caught rows begin with the redirect URI followed by a query, a deeper path or a fragment.
    // The others use a shorter path or a different host, or contain the redirect only inside
    // another URL's query.
    QTest::newRow("the redirect") << kRedirect + "?code=1" << true;
    QTest::newRow("below the redirect") << kRedirect + "/done?code=1" << true;
    QTest::newRow("the redirect with a fragment") << kRedirect + "#access_token=t" << true;
    QTest::newRow("shorter") << "http://www.velari.com/location?code=1" << false;
    QTest::newRow("other host") << "http://www.velari.cn/location/mobile?code=1" << false;
    QTest::newRow("the redirect inside another URL")
            << "https://graph.renren.com/login?next=" + kRedirect << false;
}

// The redirect is every URL that begins with the redirect URI, whatever follows; anything else
// is a page the web view loads.
void tst_Renren::redirectIsRecognisedByItsBeginning()
{
    QFETCH(QString, url);
    QFETCH(bool, caught);
    RenrenAuthorization authorization(kClientId, kSecret);
    AuthorizationRecorder listener;
    authorization.setDelegate(&listener);
    authorization.requestWithRedirectUri(kRedirect, kSecret, QString());
    // The callback returns false for a caught redirect, so the web view does not load it, and true
    // for any other page.
    QCOMPARE(authorization.shouldStartLoadWithRequest(QUrl(url), "GET", {}), !caught);
    // A caught redirect is answered (here: refused for its missing state); a page is not.
    QCOMPARE(listener.failures.size(), caught ? 1 : 0);
    // No row reaches the server, because even the caught redirects fail on the state before any
    // exchange starts.
    QCOMPARE(m_renren->requests().size(), 0);
}

// The token comes in the fragment with its lifetime, scope and refresh token; a fragment without
// one binds nothing.
void tst_Renren::implicitGrant()
{
    RenrenAuthorization authorization(kClientId, kSecret);
    AuthorizationRecorder listener;
    authorization.setDelegate(&listener);
    // A token response makes the authorize URL carry response_type=token.
    const QUrl page = *authorization.requestWithRedirectUri(
            kRedirect, kSecret, SharingAuthorization::TokenResponse, "publish_feed", 1);
    QCOMPARE(QUrlQuery(page).queryItemValue("response_type"), "token");
    // The token in the fragment is percent-decoded, so at%2B1 is stored as at+1. The fragment is
    // handled inside the call, so finished is checked without waiting.
    QVERIFY(!authorization.shouldStartLoadWithRequest(
            QUrl(kRedirect + "#access_token=at%2B1&expires_in=3600&scope=publish_feed"
                 + "&refresh_token=rf&state=" + authorization.state()),
            "GET", {}));
    QCOMPARE(listener.finished, 1);
    const RenrenCredential stored(kClientId, kSecret);
    QVERIFY(stored.isValid());
    QCOMPARE(stored.accessToken(), "at+1");
    QCOMPARE(stored.refreshToken(), "rf");
    QCOMPARE(stored.scope(), "publish_feed");
    // expires_in 3600 becomes an expiry date. Measured back from now, the lifetime must be between
    // 3591 and 3600 seconds, which allows up to ten seconds of test time.
    const qint64 lifetime = QDateTime::currentDateTime().secsTo(stored.expiresDate());
    QVERIFY2(lifetime > 3590 && lifetime <= 3600, qPrintable(QString::number(lifetime)));

    // Second round: a fragment with a lifetime but no token fails once and stores nothing, and
    // neither round contacts the server.
    RenrenCredential(kClientId, kSecret).invalidate();
    authorization.requestWithRedirectUri(kRedirect, kSecret, SharingAuthorization::TokenResponse,
                                         QString(), 1);
    QVERIFY(!authorization.shouldStartLoadWithRequest(
            QUrl(kRedirect + "#expires_in=3600&state=" + authorization.state()), "GET", {}));
    QCOMPARE(listener.finished, 1);
    QCOMPARE(listener.failures.size(), 1);
    QVERIFY(!RenrenCredential(kClientId, kSecret).isExisted());
    QCOMPARE(m_renren->requests().size(), 0);
}

void tst_Renren::errorBodies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    // Each row gives the HTTP status, the body and the expected code in the Renren domain. Body
    // error 2001 gives 2, 2002 gives 3 and any other gives 0, while a 401 without a body gives 2,
    // as 2001 does.
    QTest::newRow("2001") << 200
                          << QByteArray(R"({"error": 2001, "error_description": "bad token"})")
                          << 2;
    QTest::newRow("2002") << 200 << QByteArray(R"({"error": 2002, "error_description": "expired"})")
                          << 3;
    QTest::newRow("other") << 200 << QByteArray(R"({"error": 10302, "error_description": "no"})")
                           << 0;
    // Renren refusing the token without saying more: the token is gone.
    QTest::newRow("401 without a body") << 401 << QByteArray() << 2;
}

void tst_Renren::errorBodies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    // Every request gets this same answer.
    m_renren->setHandler(
            [status, body](const TestRequest &) { return TestResponse::json(body, status); });
    auto credential = std::make_shared<RenrenCredential>(kClientId, kSecret);
    credential->setAccessToken("tok", "ref", QDateTime::currentDateTime().addDays(1), "publish");
    RequestRecorder recorder;
    RenrenSharingRequest request(credential);
    request.setDelegate(&recorder);
    request.getLoggedinUserid();
    QTRY_COMPARE(recorder.failures.size(), 1);
    const VELError &error = recorder.failures.first();
    QCOMPARE(error.domain, RenrenSharingRequest::kErrorDomain);
    QCOMPARE(error.code, code);
    // The description is copied from the body's error_description; for the 401 row without a body,
    // the expected text is empty.
    QCOMPARE(error.details.value("RenrenSharingRequestErrorDescriptionKey").toString(),
             QJsonDocument::fromJson(body).object().value("error_description").toString());
    // The credential survives every error row except the 401, which removes it.
    QCOMPARE(credential->isExisted(), status != 401);
}

// Runs without a GUI application, since nothing here needs a window.
QTEST_GUILESS_MAIN(tst_Renren)
#include "tst_renren.moc"
