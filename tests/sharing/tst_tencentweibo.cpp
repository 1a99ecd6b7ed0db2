/*
 * Tests the Tencent Weibo sign-in and posting classes against a loopback HTTPS TestServer that
 * VELHosts is pointed at. initTestCase makes one self-signed certificate. init gives each test a
 * fresh TestHome and server, so credentials stored by one test are not seen by the next.
 * Authorization tests drive TencentAuthorization through answer(), then check what
 * AuthorizationRecorder heard and what a newly built TencentCredential reads back from storage.
 * Request tests build a TencentSharingRequest on a credential and check the requests the server
 * recorded and what RequestRecorder was told.
 */
#include "SharingRecorders.h"
#include "TestHome.h"
#include "TestServer.h"
#include "api/VELHosts.h"
#include "sharing/TencentAuthorization.h"
#include "sharing/TencentSharingRequest.h"
#include "sharing/TencentUserInfo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {

const QString kClientId = QStringLiteral("801234567");
// Given to every constructor and to requestWithRedirectUri, and expected back verbatim as
// client_secret in the code exchange.
const QString kSecret = QStringLiteral("c0eccfc663486d6985582bc65d240b59");
// Callback URLs are built by appending a query or fragment to this, and the exchange must echo it,
// once decoded, as redirect_uri.
const QString kRedirect = QStringLiteral("http://www.velari.com/location/mobile");

} // namespace

// The Tencent Weibo client against an HTTPS server on loopback playing Tencent.
class tst_TencentWeibo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void codeExchangeReadsAForm();
    void tokenAnswersThatBindNothing_data();
    void tokenAnswersThatBindNothing();
    void implicitGrant();
    void statusCalls();
    void errorBodies_data();
    void errorBodies();

private:
    // The redirect for this authorization's request with the query (state added).
    bool answer(TencentAuthorization &authorization, const QString &query);

    // Lives for the whole test case, so the certificate made once in initTestCase serves every
    // test.
    QTemporaryDir m_certificates;
    // Recreated in init and dropped in cleanup, so storage starts empty for each test.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestServer> m_tencent;
};

void tst_TencentWeibo::initTestCase()
{
    // Generated once; init reads the same two files for every server it starts.
    QVERIFY(TestServer::makeSelfSignedCertificate(m_certificates.filePath("cert.pem"),
                                                  m_certificates.filePath("key.pem")));
}

void tst_TencentWeibo::init()
{
    m_home = std::make_unique<TestHome>();
    m_tencent = std::make_unique<TestServer>();
    QVERIFY(m_tencent->listenTls(m_certificates.filePath("cert.pem"),
                                 m_certificates.filePath("key.pem")));
    // Done in init after the server is listening, so its URL is known and every authorization or
    // request built later in the test uses this run's server.
    VELHosts::setOverride(QStringLiteral("http://127.0.0.1:9"),
                          m_tencent->url(QString()).toString(),
                          m_certificates.filePath("cert.pem"));
}

void tst_TencentWeibo::cleanup()
{
    // Torn down in reverse order of creation.
    m_tencent.reset();
    m_home.reset();
}

// Returns false if no authorize page was produced or it is not the expected authorize URL;
// otherwise true exactly when the authorization declines to load the redirect.
bool tst_TencentWeibo::answer(TencentAuthorization &authorization, const QString &query)
{
    const std::optional<QUrl> page
            = authorization.requestWithRedirectUri(kRedirect, kSecret, QString());
    if (!page
        || !page->toString().startsWith(VELHosts::tencentOpenBaseUrlString()
                                        + "/cgi-bin/oauth2/authorize?"))
        return false;
    // The state is appended after the caller's parameters and must be the one from the request
    // just made, so requestWithRedirectUri has to run first.
    return !authorization.shouldStartLoadWithRequest(
            QUrl(kRedirect + "?" + query + "&state=" + authorization.state()), "GET", {});
}

// The code comes with the account's open id and key; the exchange sends its parameters in the
// URL and reads a form back. The open key is never kept on disk.
void tst_TencentWeibo::codeExchangeReadsAForm()
{
    // A form-encoded body, not JSON; expires_in 604800 seconds is seven days, which the six-day
    // bound below relies on.
    m_tencent->route("POST", "/cgi-bin/oauth2/access_token",
                     TestResponse::text("access_token=t0k&expires_in=604800&refresh_token=r1"
                                        "&name=xiaoming"));
    TencentAuthorization authorization(kClientId, kSecret);
    AuthorizationRecorder listener;
    authorization.setDelegate(&listener);
    // The redirect brings the code together with the account's openid and openkey.
    QVERIFY(answer(authorization, "code=c0de&openid=0A1B&openkey=K9"));
    // The exchange is asynchronous, so the finish is awaited rather than read at once.
    QTRY_COMPARE(listener.finished, 1);
    QVERIFY(listener.failures.isEmpty());

    // The last request the server saw is the token exchange.
    const TestRequest exchange = m_tencent->requests().constLast();
    // An empty body means every parameter has to be in the URL query.
    QCOMPARE(exchange.body, QByteArray());
    const QUrlQuery query(QString::fromUtf8(exchange.query()));
    QCOMPARE(query.queryItemValue("grant_type"), "authorization_code");
    QCOMPARE(query.queryItemValue("code"), "c0de");
    // redirect_uri is percent-encoded inside the query, so it is compared fully decoded.
    QCOMPARE(query.queryItemValue("redirect_uri", QUrl::FullyDecoded), kRedirect);
    QCOMPARE(query.queryItemValue("client_id"), kClientId);
    QCOMPARE(query.queryItemValue("client_secret"), kSecret);

    // The live credential keeps the openkey in memory, while the one read back from storage below
    // has none.
    QCOMPARE(authorization.credential()->openkey(), "K9");
    // A credential built with the same client id and secret reads what the exchange stored under
    // TestHome.
    const TencentCredential stored(kClientId, kSecret);
    QVERIFY(stored.isValid());
    QCOMPARE(stored.accessToken(), "t0k");
    QCOMPARE(stored.refreshToken(), "r1");
    QCOMPARE(stored.openid(), "0A1B");
    QCOMPARE(stored.username(), "xiaoming");
    QCOMPARE(stored.openkey(), QString());
    // Seven days from the exchange must be later than six days from now.
    QVERIFY(stored.expiresDate() > QDateTime::currentDateTime().addDays(6));

    // Invalidating one instance clears storage, so a credential built afterwards finds nothing.
    TencentCredential forgotten(kClientId, kSecret);
    forgotten.invalidate();
    const TencentCredential after(kClientId, kSecret);
    QVERIFY(!after.isExisted());
    QCOMPARE(after.openid(), QString());
    QCOMPARE(after.refreshToken(), QString());
}

void tst_TencentWeibo::tokenAnswersThatBindNothing_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // Whether the reported failure carries a value: only the HTTP error row does.
    QTest::addColumn<bool>("errorObject");
    // Tencent answers with a form: JSON holds no token it can read.
    QTest::newRow("JSON") << 200 << QByteArray(R"({"access_token":"t","expires_in":60})") << false;
    QTest::newRow("empty") << 200 << QByteArray() << false;
    // A 502 fails with an error object, while a 200 that holds no readable form token fails
    // without one.
    QTest::newRow("server error") << 502 << QByteArray("<html>bad gateway</html>") << true;
}

// An exchange that brings no token fails and keeps nothing.
void tst_TencentWeibo::tokenAnswersThatBindNothing()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, errorObject);
    m_tencent->route("POST", "/cgi-bin/oauth2/access_token", TestResponse::text(body, status));
    TencentAuthorization authorization(kClientId, kSecret);
    AuthorizationRecorder listener;
    authorization.setDelegate(&listener);
    QVERIFY(answer(authorization, "code=c&openid=O&openkey=K"));
    // Exactly one failure, awaited because the exchange is asynchronous.
    QTRY_COMPARE(listener.failures.size(), 1);
    QCOMPARE(listener.failures.first().has_value(), errorObject);
    QCOMPARE(listener.finished, 0);
    // Nothing is written to storage when the exchange fails.
    QVERIFY(!TencentCredential(kClientId, kSecret).isExisted());
}

// Asked for a token itself, the fragment carries it; a fragment without one binds nothing.
void tst_TencentWeibo::implicitGrant()
{
    TencentAuthorization authorization(kClientId, kSecret);
    AuthorizationRecorder listener;
    authorization.setDelegate(&listener);
    // Asks for the token itself; the state of this request is what the fragment below must carry.
    authorization.requestWithRedirectUri(kRedirect, kSecret, SharingAuthorization::TokenResponse,
                                         QString(), 1);
    // A fragment with an openid but no access_token is refused on the spot: the failure is counted
    // without waiting.
    QVERIFY(!authorization.shouldStartLoadWithRequest(
            QUrl(kRedirect + "#openid=O&state=" + authorization.state()), "GET", {}));
    QCOMPARE(listener.failures.size(), 1);
    QVERIFY(!TencentCredential(kClientId, kSecret).isExisted());

    // A second request, whose state the next fragment carries.
    authorization.requestWithRedirectUri(kRedirect, kSecret, SharingAuthorization::TokenResponse,
                                         QString(), 1);
    QVERIFY(!authorization.shouldStartLoadWithRequest(
            QUrl(kRedirect
                 + "#access_token=imp&refresh_token=r&expires_in=3600&openid=O&openkey=K&name=li"
                   "&state="
                 + authorization.state()),
            "GET", {}));
    QCOMPARE(listener.finished, 1);
    const TencentCredential stored(kClientId, kSecret);
    QVERIFY(stored.isValid());
    QCOMPARE(stored.accessToken(), "imp");
    QCOMPARE(stored.openid(), "O");
    QCOMPARE(stored.username(), "li");
    // The implicit grant never contacts the server: everything comes from the fragment.
    QCOMPARE(m_tencent->requestCount(), 0);
}

// Each call's path and parameters, in their order; nothing without a text.
void tst_TencentWeibo::statusCalls()
{
    // Every call gets the same answer; the openid is a JSON number here and is expected back as
    // text in the user info.
    m_tencent->setHandler([](const TestRequest &) {
        return TestResponse::json(R"({"ret":0,"data":{"openid":123456789012,"nickname":"小明",)"
                                  R"("name":"xiaoming"}})");
    });
    auto credential = std::make_shared<TencentCredential>(kClientId, kSecret);
    // Sets the openid and openkey; only the openid is expected in the parameters sent.
    credential->setOpenid("OID", "OKEY");
    credential->setAccessToken("tok", "ref", QDateTime::currentDateTime().addDays(1), "xiaoming");
    RequestRecorder recorder;
    TencentSharingRequest request(credential);
    request.setDelegate(&recorder);
    // An empty text sends nothing, with or without an image URL, so nothing is running straight
    // after.
    request.sendStatus(QString());
    request.sendStatusWithImageUrl(QString(), "https://example.com/p.jpg");
    QVERIFY(!request.isRunning());

    // Parameters shared by every call, sent after each call's own ones; the leading '&' is dropped
    // when this is a whole GET query.
    const QByteArray common = "&format=json&access_token=tok&oauth_consumer_key="
            + kClientId.toLatin1() + "&openid=OID&oauth_version=2.a";
    request.sendStatus(QStringLiteral("周末 话剧"));
    QTRY_COMPARE(recorder.finished, 1);
    TestRequest seen = m_tencent->requests().constLast();
    QCOMPARE(seen.method, "POST");
    QCOMPARE(seen.path(), "/api/t/add");
    // The text is form-encoded UTF-8 with the space as '+', ahead of the shared parameters.
    QCOMPARE(seen.body, "content=%E5%91%A8%E6%9C%AB+%E8%AF%9D%E5%89%A7" + common);

    // A null image falls back to the plain text call.
    request.sendStatus(QStringLiteral("图"), QImage());
    QTRY_COMPARE(recorder.finished, 2);
    QCOMPARE(m_tencent->requests().constLast().path(), "/api/t/add");

    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    request.sendStatus(QStringLiteral("图"), picture);
    QTRY_COMPARE(recorder.finished, 3);
    seen = m_tencent->requests().constLast();
    QCOMPARE(seen.path(), "/api/t/add_pic");
    // Each part must appear after the previous one; a missing part gives -1, which fails the first
    // comparison as well.
    qsizetype last = -1;
    for (const char *part : { "name=\"access_token\"", "name=\"content\"", "name=\"format\"",
                              "name=\"oauth_consumer_key\"", "name=\"oauth_version\"",
                              "name=\"pic\"; filename=\"image.jpg\"", "name=\"openid\"" }) {
        const qsizetype at = seen.body.indexOf(part);
        QVERIFY2(at > last, part);
        last = at;
    }

    request.sendStatusWithImageUrl(QStringLiteral("图"), "https://example.com/p.jpg");
    QTRY_COMPARE(recorder.finished, 4);
    seen = m_tencent->requests().constLast();
    QCOMPARE(seen.path(), "/api/t/add_pic_url");
    // pic_url is percent-encoded and follows content, ahead of the shared parameters.
    QCOMPARE(seen.body, "content=%E5%9B%BE&pic_url=https%3A%2F%2Fexample.com%2Fp.jpg" + common);
    // Status calls leave no response object; only the user info call sets one.
    QVERIFY(!request.responseObject());

    request.getCurrentUserInfo();
    QTRY_COMPARE(recorder.finished, 5);
    seen = m_tencent->requests().constLast();
    QCOMPARE(seen.method, "GET");
    QCOMPARE(seen.path(), "/api/user/info");
    // Sent as a GET whose query is exactly the shared parameters.
    QCOMPARE(seen.query(), common.mid(1));
    // The user info answer is parsed into a TencentUserInfo.
    auto *user = dynamic_cast<const TencentUserInfo *>(request.responseObject());
    QVERIFY(user);
    QCOMPARE(user->openid(), "123456789012");
    QCOMPARE(user->nickname(), "小明");
    QCOMPARE(user->name(), "xiaoming");
}

void tst_TencentWeibo::errorBodies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // The rows map errcode 2 to code 2, errcode 4 to code 3, a textual ret with errcode 1 to 0,
    // and a bare 401 to 2.
    QTest::addColumn<int>("code"); // -1: success
    QTest::newRow("ok") << 200 << QByteArray(R"({"ret":0,"msg":"ok"})") << -1;
    QTest::newRow("token refused")
            << 200 << QByteArray(R"({"ret":3,"errcode":2,"msg":"bad"})") << 2;
    QTest::newRow("token expired")
            << 200 << QByteArray(R"({"ret":3,"errcode":4,"msg":"old"})") << 3;
    QTest::newRow("other, ret as text") << 200 << QByteArray(R"({"ret":"4","errcode":1})") << 0;
    // Tencent refusing the token without saying more: the token is gone.
    QTest::newRow("401 without a body") << 401 << QByteArray() << 2;
}

void tst_TencentWeibo::errorBodies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    m_tencent->setHandler(
            [status, body](const TestRequest &) { return TestResponse::json(body, status); });
    auto credential = std::make_shared<TencentCredential>(kClientId, kSecret);
    credential->setAccessToken("t0k", "r1", QDateTime::currentDateTime().addDays(1), "xiaoming");
    RequestRecorder recorder;
    TencentSharingRequest request(credential);
    request.setDelegate(&recorder);
    request.sendStatus(QStringLiteral("hi"));
    // Waits for the single outcome, success or failure.
    QTRY_COMPARE(recorder.calls(), 1);
    QCOMPARE(recorder.finished, code < 0 ? 1 : 0);
    if (code >= 0) {
        const VELError &error = recorder.failures.first();
        QCOMPARE(error.domain, TencentSharingRequest::kErrorDomain);
        QCOMPARE(error.code, code);
        // The reason is the body's msg; rows without one, including the empty 401 body, compare
        // against an empty string.
        QCOMPARE(error.details.value("SharingRequestErrorReasonKey").toString(),
                 QJsonDocument::fromJson(body).object().value("msg").toString());
        QVERIFY(error.details.contains("TencentSharingRequestErrorRequestKey"));
    }
    // The stored credential is removed only for the 401 row; a 200 with an error body leaves it.
    QCOMPARE(credential->isExisted(), status != 401);
}

QTEST_GUILESS_MAIN(tst_TencentWeibo)
#include "tst_tencentweibo.moc"
