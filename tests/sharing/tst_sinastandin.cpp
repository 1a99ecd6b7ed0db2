/*
 * Drives the Sina Weibo authorization, sharing and API classes against a StandIn service that
 * plays Weibo end to end, including its login form as a browser would submit it. initTestCase
 * starts the service once for the whole run. init gives each test a fresh TestHome and configures
 * the client for the service, and cleanup drops the home again. bind asks the service to bind a
 * sample account and then builds a credential for the service's client, for the tests that post or
 * read. Replies arrive asynchronously and reach the tests through recorder delegates, which the
 * tests poll with QTRY_ macros.
 */
#include "SharingRecorders.h"
#include "StandIn.h"
#include "TestHome.h"
#include "api/VELHosts.h"
#include "platform/LocalizedStrings.h"
#include "sharing/SinaweiboApiRequest.h"
#include "sharing/SinaweiboAuthorization.h"
#include "sharing/SinaweiboPost.h"
#include "sharing/SinaweiboSharingRequest.h"
#include "shell/EVBaseViewController.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// The Sina Weibo client against the stand-in playing Weibo: the authorize page and its login
// form as a browser sees them, the code exchange, statuses, people, and Weibo's refusals.
class tst_SinaStandIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void authorizeWithASampleAccount();
    void refusedAndWrongLogins();
    void unknownClientsAndBadRedirects_data();
    void unknownClientsAndBadRedirects();
    void statusWithAPictureIsListed();
    void followingsAndRepost();
    void expiredTokenInvalidatesTheCredential();

private:
    // A bound sample account's credential.
    std::shared_ptr<SinaweiboCredential> bind();

    // Started once in initTestCase and shared by every test here.
    StandIn m_service;
    // Replaced in init and released in cleanup, so each test works in its own TestHome.
    std::unique_ptr<TestHome> m_home;
};

void tst_SinaStandIn::initTestCase()
{
    // A failed start stops the run, and the service's error output becomes the failure message.
    QVERIFY2(m_service.start(), qPrintable(m_service.errorOutput()));
}

void tst_SinaStandIn::init()
{
    m_home = std::make_unique<TestHome>();
    // Runs after the home is replaced, so whatever it configures is set up again in each test's
    // fresh home.
    m_service.configureClient();
}

void tst_SinaStandIn::cleanup()
{
    m_home.reset();
}

std::shared_ptr<SinaweiboCredential> tst_SinaStandIn::bind()
{
    // Returns an empty pointer when the service cannot bind the account. Callers check the pointer
    // with QVERIFY before using it.
    if (!m_service.bindSinaAccount())
        return {};
    return std::make_shared<SinaweiboCredential>(StandIn::sinaClientId(), StandIn::sinaSecret());
}

void tst_SinaStandIn::authorizeWithASampleAccount()
{
    SinaweiboAuthorization authorization(StandIn::sinaClientId(), StandIn::sinaSecret());
    AuthorizationRecorder listener;
    authorization.setDelegate(&listener);
    // signInOnSinaPage submits the login form of this authorization's page and returns the
    // service's raw answer without following it. That lets the test see the 302 and its Location.
    const StandIn::Page redirect
            = m_service.signInOnSinaPage(authorization, "velari_xiaoming", "weibo2026");
    QCOMPARE(redirect.status, 302);
    QVERIFY2(redirect.location.startsWith(VELHosts::sinaRedirectUrl() + "?code="),
             qPrintable(redirect.location));
    // The redirect is caught, never loaded; the code becomes a token.
    QVERIFY(!authorization.shouldStartLoadWithRequest(QUrl(redirect.location), "GET", {}));
    QTRY_COMPARE(listener.finished, 1);
    QVERIFY(listener.failures.isEmpty());
    const SinaweiboCredential stored(StandIn::sinaClientId(), StandIn::sinaSecret());
    QVERIFY(stored.isValid());
    QCOMPARE(stored.userid(), "1904178193");
    // Expiry is only checked to be more than 29 days ahead of now, not against an exact instant.
    QVERIFY(stored.expiresDate() > QDateTime::currentDateTime().addDays(29));

    // The same code again is refused by Weibo.
    listener.finished = 0;
    // section keeps everything before "&state=", which is the redirect with its used code but
    // without its old state. The new request's state is appended below, so the state check passes
    // and only the reused code is refused.
    const QString replay = redirect.location.section("&state=", 0, 0) + "&state=";
    authorization.requestWithRedirectUri(VELHosts::sinaRedirectUrl(), StandIn::sinaSecret(),
                                         QString());
    QVERIFY(!authorization.shouldStartLoadWithRequest(QUrl(replay + authorization.state()), "GET",
                                                      {}));
    // The refusal arrives as one failure in the sharing request's error domain, and no finish is
    // reported.
    QTRY_COMPARE(listener.failures.size(), 1);
    QCOMPARE(listener.failures.first()->domain, SinaweiboSharingRequest::kErrorDomain);
    QCOMPARE(listener.finished, 0);
}

void tst_SinaStandIn::refusedAndWrongLogins()
{
    SinaweiboAuthorization authorization(StandIn::sinaClientId(), StandIn::sinaSecret());
    AuthorizationRecorder listener;
    authorization.setDelegate(&listener);
    const StandIn::Page wrong
            = m_service.signInOnSinaPage(authorization, "velari_xiaoming", "not-it");
    // A wrong password brings back the login page itself with status 400, still holding the
    // password field.
    QCOMPARE(wrong.status, 400);
    QVERIFY(wrong.body.contains("name=\"passwd\""));

    // A delegate that does not take the cancel lets the refusal reach Weibo, which answers with
    // access_denied.
    listener.takesCancel = false;
    // The extra argument submits the form's refusal instead of a login, with no password.
    const StandIn::Page refused
            = m_service.signInOnSinaPage(authorization, "velari_lily", QString(), "refused");
    QCOMPARE(refused.status, 302);
    // The access_denied redirect is caught and reported before the call returns, which is why
    // failures is checked without QTRY.
    QVERIFY(!authorization.shouldStartLoadWithRequest(QUrl(refused.location), "GET", {}));
    QCOMPARE(listener.failures.size(), 1);
    QVERIFY(listener.failures.first().has_value());
    QCOMPARE(listener.failures.first()->code, 4); // access_denied
    // Nothing is stored for a refused login.
    QVERIFY(!SinaweiboCredential(StandIn::sinaClientId(), StandIn::sinaSecret()).isExisted());
}

void tst_SinaStandIn::unknownClientsAndBadRedirects_data()
{
    QTest::addColumn<QString>("query");
    // Each row is a full authorize query with response_type code and state s1 that the service
    // must reject. The rows use an unknown client id, a redirect to another host, another path on
    // the registered host, and a registered redirect followed by an encoded CR LF and a Set-Cookie
    // line.
    const QString client = "client_id=" + StandIn::sinaClientId();
    const QString code = "&response_type=code&state=s1";
    QTest::newRow("unknown client")
            << "client_id=123&redirect_uri=http%3A%2F%2Fwww.velari.com%2Flocation%2Fmobile" + code;
    QTest::newRow("unregistered redirect")
            << client + "&redirect_uri=https%3A%2F%2Fevil.example%2Flocation%2Fmobile" + code;
    QTest::newRow("another page of the registered host")
            << client + "&redirect_uri=http%3A%2F%2Fwww.velari.com%2F" + code;
    QTest::newRow("redirect with a line break") << client
                    + "&redirect_uri=http%3A%2F%2Fwww.velari.com%2Flocation%2Fmobile"
                      "%0D%0ASet-Cookie%3A+a%3D1"
                    + code;
}

// Neither the page nor its form's answer goes anywhere for them.
void tst_SinaStandIn::unknownClientsAndBadRedirects()
{
    QFETCH(QString, query);
    const QUrl url(m_service.httpsUrl() + "/oauth2/authorize");
    const QString login = "&userId=velari_xiaoming&passwd=weibo2026&action=login";
    // Each query is tried twice: as a GET of the authorize page, and as a POST of the login form
    // with valid credentials appended. Both must give 400 with no Location and no form.
    for (const StandIn::Page &page : { StandIn::browse(QUrl(url.toString() + '?' + query)),
                                       StandIn::browse(url, (query + login).toUtf8()) }) {
        QCOMPARE(page.status, 400);
        QVERIFY(page.location.isEmpty());
        QVERIFY(!page.body.contains("<form"));
    }
}

void tst_SinaStandIn::statusWithAPictureIsListed()
{
    const std::shared_ptr<SinaweiboCredential> credential = bind();
    QVERIFY(credential);
    // A 60 by 40 filled picture. Its size is checked again after the service hands the stored
    // picture back.
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(QColor(200, 95, 75));
    RequestRecorder recorder;
    SinaweiboSharingRequest request(credential);
    request.setDelegate(&recorder);
    request.sendStatus(QStringLiteral("周末去看话剧 #Velari#"), picture);
    QTRY_COMPARE(recorder.finished, 1);
    // responseObject is the parsed reply. For a status it is a SinaweiboPost carrying the new
    // post's id.
    auto *post = dynamic_cast<const SinaweiboPost *>(request.responseObject());
    QVERIFY(post);
    QVERIFY(!post->postid().isEmpty());

    // A plain SharingRequest reads the timeline, with the token sent in an "OAuth2" Authorization
    // header.
    SharingRequest timeline;
    timeline.setDelegate(&recorder);
    timeline.getRequestURL(
            QUrl(VELHosts::sinaApiBaseUrlString() + "/2/statuses/user_timeline.json"),
            { { "Authorization", "OAuth2 " + credential->accessToken().toUtf8() } });
    // The same recorder counts both requests, so the timeline's finish brings the count to 2.
    QTRY_COMPARE(recorder.finished, 2);
    const QJsonObject latest
            = timeline.responseDictionary()->value("statuses").toArray().first().toObject();
    QCOMPARE(latest.value("idstr").toString(), post->postid());
    QCOMPARE(latest.value("text").toString(), QStringLiteral("周末去看话剧 #Velari#"));
    // original_pic points at the service. Fetching it and decoding the body must give back the
    // same 60 by 40 size.
    const StandIn::Page pic = StandIn::browse(QUrl(latest.value("original_pic").toString()));
    QCOMPARE(pic.status, 200);
    QCOMPARE(QImage::fromData(pic.body).size(), QSize(60, 40));
}

void tst_SinaStandIn::followingsAndRepost()
{
    const std::shared_ptr<SinaweiboCredential> credential = bind();
    QVERIFY(credential);
    RequestRecorder recorder;
    SinaweiboApiRequest following(credential);
    following.setDelegate(&recorder);
    // Cursor 0 asks for the first page. The sample account's 30 followings all come at once, so
    // next_cursor is 0.
    following.loadFollowingWithCusor(0);
    QTRY_COMPARE(recorder.finished, 1);
    const QJsonObject page = *following.responseDictionary();
    QCOMPARE(page.value("total_number").toInt(), 30);
    QCOMPARE(page.value("users").toArray().size(), 30);
    QCOMPARE(page.value("next_cursor").toInt(), 0);
    QVERIFY(!page.value("users")
                     .toArray()
                     .first()
                     .toObject()
                     .value("screen_name")
                     .toString()
                     .isEmpty());

    SinaweiboSharingRequest status(credential);
    status.setDelegate(&recorder);
    status.sendStatus(QStringLiteral("原微博"));
    QTRY_COMPARE(recorder.finished, 2);
    // The status just posted is the one reposted below.
    const QString id = dynamic_cast<const SinaweiboPost *>(status.responseObject())->postid();
    SinaweiboApiRequest repost(credential);
    repost.setDelegate(&recorder);
    repost.sendRepost(QStringLiteral("转发一下"), id);
    QTRY_COMPARE(recorder.finished, 3);
    // The repost's retweeted_status must name the original by its idstr.
    QCOMPARE(repost.responseDictionary()->value("retweeted_status").toObject().value("idstr"), id);
    // A repost of nothing is Weibo's bad request.
    repost.sendRepost(QStringLiteral("转发"), "987654321");
    // Counts stay cumulative on the shared recorder, so this is the first failure after three
    // finishes.
    QTRY_COMPARE(recorder.failures.size(), 1);
    QCOMPARE(recorder.failures.first().domain, SinaweiboSharingRequest::kErrorDomain);
}

// Weibo's "expired token" goes through the screens' error table, which forgets the credential.
void tst_SinaStandIn::expiredTokenInvalidatesTheCredential()
{
    // A second service, used only by this test, is started with a one-second token lifetime.
    StandIn shortLived;
    QVERIFY2(shortLived.start({ "--sina-token-lifetime", "1" }),
             qPrintable(shortLived.errorOutput()));
    shortLived.configureClient();
    const std::shared_ptr<SinaweiboCredential> credential = bind();
    QVERIFY(credential);
    // Waiting a little over two seconds lets the token pass its lifetime. load re-reads the
    // credential, after which it is no longer valid.
    QTest::qWait(2100);
    credential->load();
    QVERIFY(!credential->isValid());
    RequestRecorder recorder;
    SinaweiboSharingRequest request(credential);
    request.setDelegate(&recorder);
    // The status is still sent with the expired token, and the service answers with code 21327 in
    // the request's error domain.
    request.sendStatus(QStringLiteral("晚了"));
    QTRY_COMPARE(recorder.failures.size(), 1);
    const VELError error = recorder.failures.first();
    QCOMPARE(error.domain, SinaweiboSharingRequest::kErrorDomain);
    QCOMPARE(error.code, 21327);

    EVBaseViewController screen;
    // handleError shows the localized expiry text as the screen's overlay and removes the stored
    // credential. A new credential for the same client then finds nothing.
    screen.handleError(error);
    QCOMPARE(screen.overlayText(), LocalizedStrings::text("lsSinaweiboKeyExpired"));
    QVERIFY(!SinaweiboCredential(StandIn::sinaClientId(), StandIn::sinaSecret()).isExisted());
}

QTEST_MAIN(tst_SinaStandIn)
#include "tst_sinastandin.moc"
