/*
 * Tests the Sina Weibo credential, authorization and request classes against a TestServer
 * listening with TLS on loopback, with VELHosts overridden so the Weibo API base reaches that
 * server. initTestCase writes one self-signed certificate and key into a temporary directory. init
 * gives each test a new TestHome and a new server, and cleanup returns the clock to real time and
 * tears both down. Credentials are checked through the preference store they write, single sign-on
 * through a recording scheme handler in a throwaway desktop tree, and web sign-in by feeding URLs
 * to shouldStartLoadWithRequest as a web view would. Server routes and handlers supply the
 * replies, and the server's request log shows what the client sent.
 */
#include "SharingRecorders.h"
#include "TestHome.h"
#include "TestServer.h"
#include "XdgTree.h"
#include "api/VELHosts.h"
#include "foundation/VELRedaction.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "sharing/SinaweiboApiRequest.h"
#include "sharing/SinaweiboAuthorization.h"
#include "sharing/SinaweiboPost.h"
#include "sharing/SinaweiboSharingRequest.h"
#include "sharing/SinaweiboUserInfo.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {

// Client id, secret and call-back scheme shared by every test. The secret is later checked never
// to appear in the authorize page URL.
const QString kClientId = QStringLiteral("3271882745");
const QString kSecret = QStringLiteral("6d55855bfabc158f43450a27cffa0a03");
const QString kCallback = QStringLiteral("wx5b8c1d9e7a6b4c3d://");

} // namespace

// The Sina Weibo client against an HTTPS server on loopback playing Weibo.
class tst_SinaWeibo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void credentialExpiry();
    void credentialIsAViewOfTheStore();
    void callbackParameters_data();
    void callbackParameters();
    void serializedCallUrl();
    void singleSignOnOpensTheWeiboApplication();
    void singleSignOnCallbacks_data();
    void singleSignOnCallbacks();
    void singleSignOnAnswersOnceAndInTime_data();
    void singleSignOnAnswersOnceAndInTime();
    void authorizePageCarriesAFreshState();
    void webAuthorizationExchangesTheCode();
    void tokenReplies_data();
    void tokenReplies();
    void implicitGrantReadsTheFragment();
    void failedExchangeKeepsTheBoundAccount_data();
    void failedExchangeKeepsTheBoundAccount();
    void redirectsThatAreRefused_data();
    void redirectsThatAreRefused();
    void refusedLoginIsNotLoaded();
    void otherPagesAskTheDelegate();
    void statusCalls();
    void errorBodies_data();
    void errorBodies();

private:
    // Holds the certificate and key for the whole run.
    QTemporaryDir m_certificates;
    std::unique_ptr<TestHome> m_home;
    // Recreated for each test, so one test's routes and logged requests cannot affect the next.
    std::unique_ptr<TestServer> m_weibo;
};

void tst_SinaWeibo::initTestCase()
{
    QVERIFY(TestServer::makeSelfSignedCertificate(m_certificates.filePath("cert.pem"),
                                                  m_certificates.filePath("key.pem")));
}

void tst_SinaWeibo::init()
{
    m_home = std::make_unique<TestHome>();
    m_weibo = std::make_unique<TestServer>();
    QVERIFY(m_weibo->listenTls(m_certificates.filePath("cert.pem"),
                               m_certificates.filePath("key.pem")));
    // From here on, requests to the Weibo API base reach m_weibo under the given certificate,
    // which the request-log checks in later tests rely on.
    VELHosts::setOverride(QStringLiteral("http://127.0.0.1:9"), m_weibo->url(QString()).toString(),
                          m_certificates.filePath("cert.pem"));
}

void tst_SinaWeibo::cleanup()
{
    // Puts Clock back to real time before the server and home go, because several tests pin it.
    Clock::setNow(QDateTime());
    m_weibo.reset();
    m_home.reset();
}

void tst_SinaWeibo::credentialExpiry()
{
    // The clock is pinned so expiry compares against this instant exactly.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1797000000, Qt::UTC);
    Clock::setNow(now);
    SinaweiboCredential credential(kClientId, kSecret);
    QVERIFY(!credential.isExisted());
    QVERIFY(credential.isExpired());
    // A token whose expiry equals now is valid, and still valid 999 ms later. A full second later
    // it is expired, so it keeps counting as valid within the first second after its expiry
    // instant.
    credential.setAccessToken("tok", now, "1");
    QVERIFY(credential.isValid());
    Clock::setNow(now.addMSecs(999));
    QVERIFY(credential.isValid());
    Clock::setNow(now.addSecs(1));
    QVERIFY(credential.isExpired());
    // Expired is not gone: isExisted stays true while isValid turns false.
    QVERIFY(credential.isExisted());
    QVERIFY(!credential.isValid());
    // An invalid expiry date counts as expired.
    credential.setAccessToken("tok", QDateTime(), "1");
    QVERIFY(credential.isExpired());
}

void tst_SinaWeibo::credentialIsAViewOfTheStore()
{
    // Expiry is three days out on the real clock and is compared in whole seconds below.
    const QDateTime expiry = QDateTime::currentDateTimeUtc().addDays(3);
    SinaweiboCredential first(kClientId, kSecret);
    first.setAccessToken("tok-1", expiry, "5000000001");
    first.save();
    Preferences &store = Preferences::standard();
    // save writes three keys, each ending in the client id: the token, the user id and the expiry
    // timestamp.
    QCOMPARE(store.string("SinaweiboOAuth2Accesstoken_" + kClientId), "tok-1");
    QCOMPARE(store.string("SinaweiboOAuth2Userid_" + kClientId), "5000000001");
    QVERIFY(store.contains("SinaweiboOAuth2ExpiresTimestamp_" + kClientId));
    // A second credential built with no secret reads the same entries, so the state lives in the
    // store, not in the object.
    SinaweiboCredential second(kClientId, QString());
    QVERIFY(second.isValid());
    QCOMPARE(second.userid(), "5000000001");
    QCOMPARE(second.expiresDate().toSecsSinceEpoch(), expiry.toSecsSinceEpoch());
    // Another application's client id sees nothing.
    QVERIFY(!SinaweiboCredential("1111111111", QString()).isExisted());
    // invalidate removes all three keys, and any credential for the client then sees nothing.
    second.invalidate();
    QVERIFY(!store.contains("SinaweiboOAuth2Accesstoken_" + kClientId));
    QVERIFY(!store.contains("SinaweiboOAuth2ExpiresTimestamp_" + kClientId));
    QVERIFY(!store.contains("SinaweiboOAuth2Userid_" + kClientId));
    QVERIFY(!SinaweiboCredential(kClientId, kSecret).isExisted());
}

void tst_SinaWeibo::callbackParameters_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("value");
    // getParamValueFromUrl wants the name right after '?', '&' or '#'. It looks at only the name's
    // first occurrence: in "xuid=5&uid=123" that occurrence sits inside xuid, so nothing is found
    // although uid=123 follows. A trailing '=' in the name still matches. %20 decodes to a space
    // while '+' is kept as is, and an empty value counts as found.
    QTest::newRow("only uid") << "wx://sso?uid=123"
                              << "uid" << true << "123";
    QTest::newRow("xuid first") << "wx://sso?xuid=5&uid=123"
                                << "uid" << false << QString();
    QTest::newRow("after &") << "wx://sso?a=1&uid=7&b=2"
                             << "uid=" << true << "7";
    QTest::newRow("after #") << "wx://sso#access_token=a%20b+c"
                             << "access_token" << true << "a b+c";
    QTest::newRow("empty value") << "wx://sso?sso_error_user_cancelled="
                                 << "sso_error_user_cancelled" << true << QString("");
    QTest::newRow("absent") << "wx://sso?uid=1"
                            << "code" << false << QString();
}

void tst_SinaWeibo::callbackParameters()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    QFETCH(bool, found);
    QFETCH(QString, value);
    // std::nullopt means the name was not found, so found is compared before the value is read.
    const std::optional<QString> read = SinaweiboAuthorization::getParamValueFromUrl(url, name);
    QCOMPARE(read.has_value(), found);
    if (found)
        QCOMPARE(*read, value);
}

void tst_SinaWeibo::serializedCallUrl()
{
    // serializeURL encodes a space as %20, not '+', and leaves the QByteArray pic value out of a
    // GET URL. A base that already has a query gets '&'.
    QCOMPARE(SinaweiboAuthorization::serializeURL(
                     "sinaweibosso://login",
                     { { "client_id", kClientId },
                       { "redirect_uri", "http://www.velari.com/location/mobile" },
                       { "text", "a b&c" },
                       { "pic", QByteArray("x") } },
                     "GET"),
             "sinaweibosso://login?client_id=" + kClientId
                     + "&redirect_uri=http%3A%2F%2Fwww.velari.com%2Flocation%2Fmobile"
                       "&text=a%20b%26c");
    QCOMPARE(SinaweiboAuthorization::serializeURL("x://y?a=1", { { "b", "2" } }, "GET"),
             "x://y?a=1&b=2");
}

// With a handler for the Weibo application's scheme the sign-on goes there; without one the
// caller shows the web page.
void tst_SinaWeibo::singleSignOnOpensTheWeiboApplication()
{
    XdgTree desktop;
    QVERIFY(desktop.isValid());
    SinaweiboAuthorization authorization(kClientId, kSecret);
    // With no handler for sinaweibosso in the desktop tree, the call returns false and leaves no
    // sign-on pending.
    QVERIFY(!authorization.authorizationWithRediectUri(VELHosts::sinaRedirectUrl(), kCallback));
    QVERIFY(!authorization.isSsoLoggingIn());
    // The handler records the URL it is opened with. The launch does not finish inside the call,
    // hence QTRY_VERIFY.
    const QString handler = desktop.addRecordingHandler("sinaweibosso");
    QVERIFY(authorization.authorizationWithRediectUri(VELHosts::sinaRedirectUrl(), kCallback));
    QVERIFY(authorization.isSsoLoggingIn());
    QTRY_VERIFY(!XdgTree::recorded(handler).isEmpty());
    const QUrl opened(QString::fromUtf8(XdgTree::recorded(handler)).trimmed());
    QCOMPARE(opened.scheme(), "sinaweibosso");
    const QUrlQuery query(opened);
    QCOMPARE(query.queryItemValue("client_id"), kClientId);
    // The call-back carries the sign-on's own one-time value, in its query, which no log keeps.
    const QString callback = query.queryItemValue("callback_uri", QUrl::FullyDecoded);
    QCOMPARE(callback, authorization.ssoCallbackURL());
    // The call-back is the caller's scheme plus "sso?nonce=" and a 32-character nonce.
    // VELRedaction drops the query, leaving only scheme and path.
    QVERIFY(callback.startsWith(kCallback + "sso?nonce="));
    QCOMPARE(QUrlQuery(QUrl(callback)).queryItemValue("nonce").size(), 32);
    QCOMPARE(VELRedaction::url(QUrl(callback)), kCallback + "sso");
    QCOMPARE(query.queryItemValue("redirect_uri", QUrl::FullyDecoded), VELHosts::sinaRedirectUrl());
}

void tst_SinaWeibo::singleSignOnCallbacks_data()
{
    // "{callback}": the call-back URL the sign-on handed to the Weibo application.
    QTest::addColumn<QString>("callback");
    // Whether a sign-on is started before the call-back arrives.
    QTest::addColumn<bool>("pending");
    QTest::addColumn<QString>("outcome"); // finished, cancelled, failed <code>, nothing
    // A user cancel outranks a token in the same call-back. sso_error_invalid_params, an empty
    // access_token and a missing one all fail with 202. An OAuth error name maps to its code,
    // while an error_code alone gives a failure with no error object.
    QTest::newRow("token") << "{callback}&access_token=t1&expires_in=3600&uid=88" << true
                           << "finished";
    QTest::newRow("cancelled wins over a token")
            << "{callback}&sso_error_user_cancelled=1&access_token=t1" << true << "cancelled";
    QTest::newRow("invalid params")
            << "{callback}&sso_error_invalid_params=1" << true << "failed 202";
    QTest::newRow("OAuth error") << "{callback}&error_code=21330&error=access_denied" << true
                                 << "failed 4";
    QTest::newRow("error code alone") << "{callback}&error_code=21330" << true << "failed";
    QTest::newRow("empty token") << "{callback}&access_token=&expires_in=3600&uid=88" << true
                                 << "failed 202";
    QTest::newRow("no token") << "{callback}&expires_in=3600&uid=88" << true << "failed 202";
    // Rows expecting nothing are call-backs not taken as this sign-on's: a foreign scheme, a
    // missing or different nonce, a second nonce parameter, or a path after sso. They neither
    // finish nor end a pending sign-on.
    QTest::newRow("another scheme") << "otherapp://sso?access_token=t1" << true << "nothing";
    QTest::newRow("without the sign-on's nonce")
            << kCallback + "sso?access_token=t1&expires_in=3600&uid=88" << true << "nothing";
    QTest::newRow("another nonce")
            << kCallback + "sso?nonce=0123456789abcdef0123456789abcdef&access_token=t1&uid=88"
            << true << "nothing";
    // The appended 0 lengthens the nonce itself to 33 characters.
    QTest::newRow("the nonce with more after it")
            << "{callback}0&access_token=t1&expires_in=3600&uid=88" << true << "nothing";
    QTest::newRow("a second nonce")
            << "{callback}&nonce=0123456789abcdef0123456789abcdef&access_token=t1" << true
            << "nothing";
    // {nonce} becomes the call-back's whole query, "nonce=..." with the right value, so only the
    // sso/x path differs.
    QTest::newRow("a path after the host")
            << kCallback + "sso/x?" + "{nonce}&access_token=t1" << true << "nothing";
    QTest::newRow("no sign-on pending") << kCallback + "sso?access_token=t1" << false << "nothing";
}

void tst_SinaWeibo::singleSignOnCallbacks()
{
    QFETCH(QString, callback);
    QFETCH(bool, pending);
    QFETCH(QString, outcome);
    XdgTree desktop;
    desktop.addRecordingHandler("sinaweibosso");
    SinaweiboAuthorization authorization(kClientId, kSecret);
    AuthorizationRecorder listener;
    authorization.setDelegate(&listener);
    if (pending) {
        QVERIFY(authorization.authorizationWithRediectUri(VELHosts::sinaRedirectUrl(), kCallback));
        QVERIFY(authorization.ssoCallbackURL().startsWith(kCallback));
    }
    // Placeholders are filled from this authorization's own call-back URL.
    callback.replace("{callback}", authorization.ssoCallbackURL());
    callback.replace("{nonce}", QUrl(authorization.ssoCallbackURL()).query());
    // handleOpenURL returns true in every row, so the outcome is read from the listener and the
    // store.
    QVERIFY(authorization.handleOpenURL(QUrl(callback)));
    QCOMPARE(listener.finished, outcome == u"finished" ? 1 : 0);
    QCOMPARE(listener.cancelled, outcome == u"cancelled" ? 1 : 0);
    QCOMPARE(listener.failures.size(), outcome.startsWith(u"failed") ? 1 : 0);
    // "failed <code>" expects an error object with that code, and plain "failed" expects a failure
    // without one.
    if (outcome.startsWith(u"failed ")) {
        QVERIFY(listener.failures.first().has_value());
        QCOMPARE(listener.failures.first()->code, outcome.mid(7).toInt());
    } else if (outcome == u"failed") {
        QVERIFY(!listener.failures.first().has_value());
    }
    const SinaweiboCredential stored(kClientId, kSecret);
    // Only a finished sign-on leaves a credential in the store.
    QCOMPARE(stored.isExisted(), outcome == u"finished");
    if (outcome == u"finished") {
        QVERIFY(stored.isValid());
        QCOMPARE(stored.accessToken(), "t1");
        QCOMPARE(stored.userid(), "88");
    }
    // Whatever the Weibo application said ends the sign-on; anything else leaves it waiting.
    QCOMPARE(authorization.isSsoLoggingIn(), pending && outcome == u"nothing");
}

void tst_SinaWeibo::singleSignOnAnswersOnceAndInTime_data()
{
    QTest::addColumn<bool>("answeredBefore");
    QTest::addColumn<int>("secondsLater");
    QTest::addColumn<bool>("bound");
    QTest::newRow("in time") << false << 60 << true;
    QTest::newRow("replayed") << true << 0 << false;
    // One second past kSsoPendingSeconds is already too late.
    QTest::newRow("too late") << false << SinaweiboAuthorization::kSsoPendingSeconds + 1 << false;
}

// A sign-on's call-back is taken once, within a few minutes of the start: the same answer
// again, or one that comes late, binds nothing.
void tst_SinaWeibo::singleSignOnAnswersOnceAndInTime()
{
    QFETCH(bool, answeredBefore);
    QFETCH(int, secondsLater);
    QFETCH(bool, bound);
    XdgTree desktop;
    desktop.addRecordingHandler("sinaweibosso");
    SinaweiboAuthorization authorization(kClientId, kSecret);
    AuthorizationRecorder listener;
    authorization.setDelegate(&listener);
    // The clock is pinned at the start so the answer's lateness is set exactly.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    Clock::setNow(start);
    QVERIFY(authorization.authorizationWithRediectUri(VELHosts::sinaRedirectUrl(), kCallback));
    const QString callback = authorization.ssoCallbackURL();
    // A first answer, a cancel, uses up the sign-on, so the token that follows must be ignored.
    if (answeredBefore) {
        QVERIFY(authorization.handleOpenURL(QUrl(callback + "&sso_error_user_cancelled=1")));
        QCOMPARE(listener.cancelled, 1);
    }
    Clock::setNow(start.addSecs(secondsLater));
    QVERIFY(authorization.handleOpenURL(
            QUrl(callback + "&access_token=t2&expires_in=3600&uid=99")));
    Clock::reset();
    QCOMPARE(listener.finished, bound ? 1 : 0);
    // Neither a replay nor a late answer is reported as a failure.
    QCOMPARE(listener.failures.size(), 0);
    QCOMPARE(SinaweiboCredential(kClientId, kSecret).isExisted(), bound);
    // The sign-on has ended in every row, whether it bound or not.
    QVERIFY(!authorization.isSsoLoggingIn());
}

void tst_SinaWeibo::authorizePageCarriesAFreshState()
{
    SinaweiboAuthorization authorization(kClientId, kSecret);
    // A null last argument builds the code-flow authorize URL. It carries the client id and
    // redirect URI, never the secret.
    const std::optional<QUrl> first
            = authorization.requestWithRedirectUri(VELHosts::sinaRedirectUrl(), kSecret, QString());
    QVERIFY(first);
    QCOMPARE(first->path(), "/oauth2/authorize");
    QVERIFY(first->toString().startsWith(VELHosts::sinaApiBaseUrlString()));
    QVERIFY(first->toString().endsWith("&display=mobile"));
    const QUrlQuery query(*first);
    QCOMPARE(query.queryItemValue("response_type"), "code");
    QCOMPARE(query.queryItemValue("client_id"), kClientId);
    QCOMPARE(query.queryItemValue("redirect_uri", QUrl::FullyDecoded), VELHosts::sinaRedirectUrl());
    QVERIFY(!query.hasQueryItem("client_secret"));
    QVERIFY(!first->toString().contains(kSecret));
    // Each call makes a new 32-character state, so a second call gives a different one.
    const QString state = query.queryItemValue("state");
    QCOMPARE(state.size(), 32);
    const std::optional<QUrl> second
            = authorization.requestWithRedirectUri(VELHosts::sinaRedirectUrl(), kSecret, QString());
    QVERIFY(QUrlQuery(*second).queryItemValue("state") != state);
    // Response type 1 asks for response_type=token. Type 2 makes the call return std::nullopt.
    QCOMPARE(QUrlQuery(*authorization.requestWithRedirectUri(VELHosts::sinaRedirectUrl(), kSecret,
                                                             1, "all", 0))
                     .queryItemValue("response_type"),
             "token");
    QVERIFY(!authorization.requestWithRedirectUri(VELHosts::sinaRedirectUrl(), kSecret, 2,
                                                  QString(), 1));
}

// The redirect with this request's state and a code is never loaded; the code goes to the token
// exchange and the token into the store.
void tst_SinaWeibo::webAuthorizationExchangesTheCode()
{
    // Every token exchange gets this JSON. Afterwards the test checks what the exchange request
    // looked like.
    m_weibo->route("POST", "/oauth2/access_token",
                   TestResponse::json(R"({"access_token": "2.00tok", "expires_in": 157679999,)"
                                      R"( "uid": "1904178193"})"));
    SinaweiboAuthorization authorization(kClientId, kSecret);
    AuthorizationRecorder listener;
    authorization.setDelegate(&listener);
    const QUrl page = *authorization.requestWithRedirectUri(VELHosts::sinaRedirectUrl(), kSecret,
                                                            QString());
    // The authorize page itself may load, and webViewDidFinishLoad reports waiting to the delegate
    // once.
    QVERIFY(authorization.shouldStartLoadWithRequest(page, "GET", {}));
    authorization.webViewDidFinishLoad();
    QCOMPARE(listener.waiting, 1);
    const QUrl redirect(VELHosts::sinaRedirectUrl() + "?code=c0de&state=" + authorization.state());
    // The redirect with this state returns false at once, and the exchange runs afterwards.
    QVERIFY(!authorization.shouldStartLoadWithRequest(redirect, "GET", {}));
    QTRY_COMPARE(listener.finished, 1);
    QVERIFY(listener.failures.isEmpty());
    // The exchange is a POST with an empty body, with every field, the secret included, in the URL
    // query.
    const TestRequest exchange = m_weibo->requests().constLast();
    QCOMPARE(exchange.method, "POST");
    QCOMPARE(exchange.body, QByteArray());
    const QUrlQuery query(QString::fromUtf8(exchange.query()));
    QCOMPARE(query.queryItemValue("grant_type"), "authorization_code");
    QCOMPARE(query.queryItemValue("code"), "c0de");
    QCOMPARE(query.queryItemValue("client_id"), kClientId);
    QCOMPARE(query.queryItemValue("client_secret"), kSecret);
    QCOMPARE(query.queryItemValue("redirect_uri", QUrl::FullyDecoded), VELHosts::sinaRedirectUrl());
    const SinaweiboCredential stored(kClientId, kSecret);
    QVERIFY(stored.isValid());
    QCOMPARE(stored.accessToken(), "2.00tok");
    QCOMPARE(stored.userid(), "1904178193");
    // The same answer again is not taken: its state was used.
    QVERIFY(!authorization.shouldStartLoadWithRequest(redirect, "GET", {}));
    // The replayed redirect is reported as a failure, not silently dropped.
    QCOMPARE(listener.failures.size(), 1);
}

void tst_SinaWeibo::tokenReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("userid");
    // A uid too large for 32 bits is kept as its full decimal text. A reply without expires_in
    // stores an already expired token. expires_in may come as a string, and a uid of another JSON
    // type leaves the user id empty while the token stays valid.
    QTest::newRow("uid beyond 2^32") << QByteArray(R"({"access_token": "t", "expires_in": 60,)"
                                                   R"( "uid": 5123456789012})")
                                     << true << "5123456789012";
    QTest::newRow("no expires_in: expired at once")
            << QByteArray(R"({"access_token": "t", "uid": "9"})") << false << "9";
    QTest::newRow("uid of another kind")
            << QByteArray(R"({"access_token": "t", "expires_in": "60",)"
                          R"( "uid": [1]})")
            << true << QString();
}

void tst_SinaWeibo::tokenReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, valid);
    QFETCH(QString, userid);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Clock::setNow(now);
    m_weibo->route("POST", "/oauth2/access_token", TestResponse::json(reply));
    SinaweiboAuthorization authorization(kClientId, kSecret);
    AuthorizationRecorder listener;
    authorization.setDelegate(&listener);
    authorization.requestWithRedirectUri(VELHosts::sinaRedirectUrl(), kSecret, QString());
    authorization.shouldStartLoadWithRequest(
            QUrl(VELHosts::sinaRedirectUrl() + "?code=c&state=" + authorization.state()), "GET",
            {});
    // Finished is reported even when the stored token is expired from the start.
    QTRY_COMPARE(listener.finished, 1);
    // One second on, so an expiry equal to now has passed, as credentialExpiry shows.
    Clock::setNow(now.addSecs(1));
    const SinaweiboCredential stored(kClientId, kSecret);
    QCOMPARE(stored.isValid(), valid);
    QCOMPARE(stored.userid(), userid);
}

// Asked for a token itself, the redirect's fragment carries it: kept at once, nothing exchanged;
// a fragment with another state is not taken.
void tst_SinaWeibo::implicitGrantReadsTheFragment()
{
    SinaweiboAuthorization authorization(kClientId, kSecret);
    AuthorizationRecorder listener;
    authorization.setDelegate(&listener);
    // The token response type: the redirect carries the token in its fragment.
    const QUrl page = *authorization.requestWithRedirectUri(VELHosts::sinaRedirectUrl(), kSecret,
                                                            SharingAuthorization::TokenResponse,
                                                            QString(), 1);
    QCOMPARE(QUrlQuery(page).queryItemValue("response_type"), "token");
    const QString fragment = "#access_token=2.00imp&expires_in=3600&uid=77&state=";
    // A fragment with a foreign state is refused as one failure, and nothing is stored.
    QVERIFY(!authorization.shouldStartLoadWithRequest(
            QUrl(VELHosts::sinaRedirectUrl() + fragment + "forged"), "GET", {}));
    QCOMPARE(listener.failures.size(), 1);
    QVERIFY(!SinaweiboCredential(kClientId, kSecret).isExisted());

    // A new request makes a new state, which the second fragment carries.
    authorization.requestWithRedirectUri(VELHosts::sinaRedirectUrl(), kSecret,
                                         SharingAuthorization::TokenResponse, QString(), 1);
    QVERIFY(!authorization.shouldStartLoadWithRequest(
            QUrl(VELHosts::sinaRedirectUrl() + fragment + authorization.state()), "GET", {}));
    QCOMPARE(listener.finished, 1);
    const SinaweiboCredential stored(kClientId, kSecret);
    QVERIFY(stored.isValid());
    QCOMPARE(stored.accessToken(), "2.00imp");
    QCOMPARE(stored.userid(), "77");
    // The server log stays empty because the token endpoint is never called.
    QCOMPARE(m_weibo->requests().size(), 0);
}

void tst_SinaWeibo::failedExchangeKeepsTheBoundAccount_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("errorObject");
    // errorObject says whether the failure carries a VELError. A 200 reply with neither token nor
    // error has none, while a Weibo JSON error and a non-JSON 500 page both have one.
    QTest::newRow("neither token nor error") << 200 << QByteArray(R"({"uid": "9"})") << false;
    QTest::newRow("Weibo's error")
            << 400
            << QByteArray(R"({"error": "invalid_grant", "error_code": 21325,)"
                          R"( "request": "/oauth2/access_token"})")
            << true;
    QTest::newRow("server error page") << 500 << QByteArray("<html>oops</html>") << true;
}

// An exchange that brings no token fails, and the account bound before stays as it was.
void tst_SinaWeibo::failedExchangeKeepsTheBoundAccount()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(bool, errorObject);
    SinaweiboCredential before(kClientId, kSecret);
    // A valid account is saved first. The failed exchange must neither replace nor remove it.
    before.setAccessToken("old", QDateTime::currentDateTime().addDays(3), "1904178193");
    before.save();
    TestResponse response = TestResponse::json(reply, status);
    // Bodies that are not JSON are served as HTML.
    if (!reply.startsWith('{'))
        response.headers = { { "Content-Type", "text/html" } };
    m_weibo->route("POST", "/oauth2/access_token", response);
    SinaweiboAuthorization authorization(kClientId, kSecret);
    AuthorizationRecorder listener;
    authorization.setDelegate(&listener);
    authorization.requestWithRedirectUri(VELHosts::sinaRedirectUrl(), kSecret, QString());
    QVERIFY(!authorization.shouldStartLoadWithRequest(
            QUrl(VELHosts::sinaRedirectUrl() + "?code=c&state=" + authorization.state()), "GET",
            {}));
    QTRY_COMPARE(listener.failures.size(), 1);
    QCOMPARE(listener.failures.first().has_value(), errorObject);
    QCOMPARE(listener.finished, 0);
    const SinaweiboCredential after(kClientId, kSecret);
    QCOMPARE(after.accessToken(), "old");
    QCOMPARE(after.userid(), "1904178193");
    QVERIFY(after.isValid());
}

void tst_SinaWeibo::redirectsThatAreRefused_data()
{
    QTest::addColumn<QString>("query"); // %1: this request's state
    QTest::addColumn<int>("code");      // -1: no error object
    // A missing or foreign state fails with kOAuth2UnexpectedStateCode before any exchange.
    // access_denied with the right state gives 4, and the right state with neither code nor error
    // fails without an error object.
    QTest::newRow("no state") << "code=c0de" << Sharing::kOAuth2UnexpectedStateCode;
    QTest::newRow("another state") << "code=c0de&state=0123456789abcdef0123456789abcdef"
                                   << Sharing::kOAuth2UnexpectedStateCode;
    QTest::newRow("access denied") << "error=access_denied&state=%1" << 4;
    QTest::newRow("neither code nor error") << "state=%1" << -1;
}

// Nothing is exchanged, nothing is stored, and the page never loads.
void tst_SinaWeibo::redirectsThatAreRefused()
{
    QFETCH(QString, query);
    QFETCH(int, code);
    SinaweiboAuthorization authorization(kClientId, kSecret);
    AuthorizationRecorder listener;
    authorization.setDelegate(&listener);
    authorization.requestWithRedirectUri(VELHosts::sinaRedirectUrl(), kSecret, QString());
    // %1 is filled with this request's state, and other rows are used as written.
    const QString filled = query.contains("%1") ? query.arg(authorization.state()) : query;
    QVERIFY(!authorization.shouldStartLoadWithRequest(
            QUrl(VELHosts::sinaRedirectUrl() + "?" + filled), "GET", {}));
    QCOMPARE(listener.failures.size(), 1);
    QCOMPARE(listener.failures.first().has_value(), code >= 0);
    if (code >= 0)
        QCOMPARE(listener.failures.first()->code, code);
    // A short wait gives any exchange request sent after the call time to reach the server before
    // its log is checked.
    QTest::qWait(100);
    QCOMPARE(m_weibo->requests().size(), 0);
    QCOMPARE(listener.finished, 0);
    QVERIFY(!SinaweiboCredential(kClientId, kSecret).isExisted());
}

void tst_SinaWeibo::refusedLoginIsNotLoaded()
{
    SinaweiboAuthorization authorization(kClientId, kSecret);
    AuthorizationRecorder listener;
    authorization.setDelegate(&listener);
    authorization.requestWithRedirectUri(VELHosts::sinaRedirectUrl(), kSecret, QString());
    const QUrl page(VELHosts::sinaApiBaseUrlString() + "/oauth2/authorize");
    // A login POST loads. One whose body has action=refused is stopped and reported as a cancel
    // when the delegate takes the cancel.
    QVERIFY(authorization.shouldStartLoadWithRequest(page, "POST", "action=login&userId=a"));
    QVERIFY(!authorization.shouldStartLoadWithRequest(page, "POST", "action=refused&x=1"));
    QCOMPARE(listener.cancelled, 1);
    // A delegate that does not take the cancel lets it load.
    listener.takesCancel = false;
    QVERIFY(authorization.shouldStartLoadWithRequest(page, "POST", "action=refused"));
}

void tst_SinaWeibo::otherPagesAskTheDelegate()
{
    // A recorder that allows any other page except one whose path is /blocked.
    struct Deciding : AuthorizationRecorder
    {
        std::optional<bool> webViewShouldStartLoad(const QUrl &url) override
        {
            return url.path() != u"/blocked";
        }
    } deciding;
    SinaweiboAuthorization authorization(kClientId, kSecret);
    authorization.requestWithRedirectUri(VELHosts::sinaRedirectUrl(), kSecret, QString());
    // With no delegate, a page that is neither the redirect nor the refusal is allowed.
    QVERIFY(authorization.shouldStartLoadWithRequest(QUrl("https://weibo.example/ok"), "GET", {}));
    authorization.setDelegate(&deciding);
    QVERIFY(authorization.shouldStartLoadWithRequest(QUrl("https://weibo.example/ok"), "GET", {}));
    QVERIFY(!authorization.shouldStartLoadWithRequest(QUrl("https://weibo.example/blocked"), "GET",
                                                      {}));
    // A delegate that went is not asked.
    auto lifetime = std::make_unique<QObject>();
    // The second argument ties the delegate to a lifetime object. Once that object is destroyed
    // the delegate is cleared and the default, allow, applies again.
    authorization.setDelegate(&deciding, lifetime.get());
    lifetime.reset();
    QVERIFY(!authorization.delegate());
    QVERIFY(authorization.shouldStartLoadWithRequest(QUrl("https://weibo.example/blocked"), "GET",
                                                     {}));
}

void tst_SinaWeibo::statusCalls()
{
    // Every path gets the same JSON, so each call's parse is checked against it.
    m_weibo->setHandler([](const TestRequest &) {
        return TestResponse::json(R"({"id": 4012345678901234, "text": "hi",)"
                                  R"( "created_at": "Sun Dec 13 20:00:00 +0800 2026",)"
                                  R"( "screen_name": "小明", "name": "xiaoming"})");
    });
    auto credential = std::make_shared<SinaweiboCredential>(kClientId, kSecret);
    RequestRecorder recorder;
    SinaweiboSharingRequest request(credential);
    request.setDelegate(&recorder);
    // Nothing without a text, nor the user without a token.
    request.sendStatus(QString());
    request.getUserInfo();
    QVERIFY(!request.isRunning());
    // The request shares this credential, so the token set here is the one it sends from now on.
    credential->setAccessToken("tok", QDateTime::currentDateTimeUtc().addDays(1), "42");

    request.sendStatus(QStringLiteral("周末 去看 #话剧#"));
    QTRY_COMPARE(recorder.finished, 1);
    TestRequest seen = m_weibo->requests().constLast();
    QCOMPARE(seen.path(), "/2/statuses/update.json");
    // update.json gets a form body: the status as percent-encoded UTF-8, with '+' for spaces and
    // %23 for '#', then the token.
    QCOMPARE(seen.body,
             "status=%E5%91%A8%E6%9C%AB+%E5%8E%BB%E7%9C%8B+%23%E8%AF%9D%E5%89%A7%23"
             "&access_token=tok");
    auto *post = dynamic_cast<const SinaweiboPost *>(request.responseObject());
    QVERIFY(post);
    // The numeric id is kept as its full decimal string.
    QCOMPARE(post->postid(), "4012345678901234");
    QCOMPARE(post->text(), "hi");
    // The created_at text in this reply gives no valid creation date.
    QVERIFY(!post->creationDate().isValid());

    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    request.sendStatus(QStringLiteral("图"), picture);
    QTRY_COMPARE(recorder.finished, 2);
    seen = m_weibo->requests().constLast();
    // With a picture the call goes to upload.json with the source id in the query. The multipart
    // body holds the token, then the status, then the picture as a JPEG named image.jpg.
    QCOMPARE(seen.path(), "/2/statuses/upload.json");
    QCOMPARE(seen.query(), "source=" + SinaweiboSharingRequest::kUploadSourceId.toLatin1());
    QVERIFY(seen.body.indexOf("name=\"access_token\"") < seen.body.indexOf("name=\"status\""));
    QVERIFY(seen.body.indexOf("name=\"status\"")
            < seen.body.indexOf("name=\"pic\"; filename=\"image.jpg\""));
    QVERIFY(seen.body.contains("Content-Type: image/jpeg"));
    QCOMPARE(request.requestType(), int(SinaweiboSharingRequest::SendStatusWithImage));

    // A picture given by URL goes to upload_url_text.json, with the URL as a form field.
    request.sendStatusWithImageUrl(QStringLiteral("海报"), "https://pics.example/1.jpg");
    QTRY_COMPARE(recorder.finished, 3);
    seen = m_weibo->requests().constLast();
    QCOMPARE(seen.path(), "/2/statuses/upload_url_text.json");
    QCOMPARE(QUrlQuery(QString::fromUtf8(seen.body)).queryItemValue("url", QUrl::FullyDecoded),
             "https://pics.example/1.jpg");

    request.getUserInfo();
    QTRY_COMPARE(recorder.finished, 4);
    seen = m_weibo->requests().constLast();
    QCOMPARE(seen.path(), "/2/users/show.json");
    // getUserInfo asks for the credential's user id, 42, and sends the token in an OAuth2
    // Authorization header.
    QCOMPARE(seen.query(), "uid=42");
    QCOMPARE(seen.header("Authorization"), "OAuth2 tok");
    auto *user = dynamic_cast<const SinaweiboUserInfo *>(request.responseObject());
    QVERIFY(user);
    // The user parse reads the same canned reply, so userid is that reply's id.
    QCOMPARE(user->userid(), "4012345678901234");
    QCOMPARE(user->screenname(), "小明");

    SinaweiboApiRequest api(credential);
    api.setDelegate(&recorder);
    api.loadFollowingWithCusor(200);
    QTRY_COMPARE(recorder.finished, 5);
    seen = m_weibo->requests().constLast();
    QCOMPARE(seen.path(), "/2/friendships/friends.json");
    // The uid comes from the credential, count is 200 here, and cursor is the value passed.
    QCOMPARE(seen.query(), "uid=42&count=200&cursor=200");
    QCOMPARE(seen.header("Authorization"), "OAuth2 tok");
    api.sendRepost(QStringLiteral("转发"), "4012345678901234");
    QTRY_COMPARE(recorder.finished, 6);
    seen = m_weibo->requests().constLast();
    QCOMPARE(seen.path(), "/2/statuses/repost.json");
    // A repost is a form POST of the status, the original's id and the token, in that order.
    QCOMPARE(seen.body, "status=%E8%BD%AC%E5%8F%91&id=4012345678901234&access_token=tok");
}

void tst_SinaWeibo::errorBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("code");
    // The expected code is the reply's error_code for the listed codes, whatever the HTTP status,
    // even 200. An unlisted error_code gives 0.
    QTest::newRow("expired token")
            << QByteArray(R"({"error_code": 21327, "error": "expired_token",)"
                          R"( "request": "/2/statuses/update.json"})")
            << 401 << 21327;
    QTest::newRow("bad token") << QByteArray(R"({"error_code": 21332, "error": "invalid"})") << 401
                               << 21332;
    QTest::newRow("system error") << QByteArray(R"({"error_code": 10001})") << 200 << 10001;
    QTest::newRow("other: 0") << QByteArray(R"({"error_code": 21315, "error": "x"})") << 400 << 0;
}

void tst_SinaWeibo::errorBodies()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(int, code);
    // Every request gets this body with this status.
    m_weibo->setHandler([=](const TestRequest &) { return TestResponse::json(body, status); });
    auto credential = std::make_shared<SinaweiboCredential>(kClientId, kSecret);
    credential->setAccessToken("tok", QDateTime::currentDateTimeUtc().addDays(1), "42");
    RequestRecorder recorder;
    SinaweiboSharingRequest request(credential);
    request.setDelegate(&recorder);
    request.sendStatus("x");
    QTRY_COMPARE(recorder.failures.size(), 1);
    const VELError error = recorder.failures.first();
    QCOMPARE(error.domain, SinaweiboSharingRequest::kErrorDomain);
    QCOMPARE(error.code, code);
    const QJsonObject reply = QJsonDocument::fromJson(body).object();
    // The raw error_code and error text are also kept in details under their own keys.
    QCOMPARE(error.details.value("SinaweiboSharingRequestErrorCodeKey").toInt(),
             reply.value("error_code").toInt());
    QCOMPARE(error.details.value("SinaweiboSharingRequestErrorReasonKey").toString(),
             reply.value("error").toString());
}

QTEST_MAIN(tst_SinaWeibo)
#include "tst_sinaweibo.moc"
