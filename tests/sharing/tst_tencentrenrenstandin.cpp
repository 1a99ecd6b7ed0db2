#include "SharingRecorders.h"
#include "StandIn.h"
#include "TestHome.h"
#include "api/VELHosts.h"
#include "sharing/RenrenAuthorization.h"
#include "sharing/RenrenSharingRequest.h"
#include "sharing/TencentAuthorization.h"
#include "sharing/TencentSharingRequest.h"
#include "sharing/TencentUserInfo.h"

#include <QJsonArray>
#include <QTest>

namespace {

// Every authorization asks for this redirect URI. The tests check that the network's 302 Location
// starts with it, followed by "?code=" or "#access_token=".
const QString kRedirect = QStringLiteral("http://www.velari.com/location/mobile");
// Passed in every authorize request. The Renren test expects the stored credential's scope to
// equal this string exactly.
const QString kScope = QStringLiteral("publish_feed read_user_feed");
using Fields = QList<QPair<QString, QString>>;

// How a test's credential is spoilt before it is used.
enum class Spoilt { Not, ForgedToken, OtherOpenid, Expired, WrongSecret };

} // namespace

// Registers Spoilt with the meta-type system so that the error tables can use it as a QTest data
// column.
Q_DECLARE_METATYPE(Spoilt)

// The Tencent Weibo and Renren clients against the stand-in playing both networks: their
// authorize pages and login forms as a browser sees them, the code exchanges, publishing (kept
// and read back), the current user, and the networks' refusals.
class tst_TencentRenrenStandIn : public QObject
{
    Q_OBJECT

private slots:
    // Starts both servers once for the whole run.
    void initTestCase();
    void init();
    void cleanup();

    // Each *_data method fills a table, and its partner runs once per row.
    void tencentAuthorization_data();
    void tencentAuthorization();
    void renrenAuthorization_data();
    void renrenAuthorization();
    void refusedAndWrongLogins_data();
    void refusedAndWrongLogins();
    void unknownClientsAndBadRedirects_data();
    void unknownClientsAndBadRedirects();
    void tencentStatusesAreListed();
    void renrenFeedAndUsers();
    void tencentErrors_data();
    void tencentErrors();
    void renrenErrors_data();
    void renrenErrors();

private:
    // The authorization's authorize page (code or token asked for), signed in on with `fields`.
    static StandIn::Page signIn(SharingAuthorization &authorization, int responseType,
                                const Fields &fields);
    // The same code brought back once more, under a fresh state: the network's failure.
    static std::optional<VELError> replayCode(SharingAuthorization &authorization,
                                              const QString &location);
    // The sample account velari_xiaoming bound through the page, as stored; none on failure.
    static std::shared_ptr<TencentCredential> bindTencent();
    // Same as bindTencent, but for Renren's email and password form.
    static std::shared_ptr<RenrenCredential> bindRenren();

    // The server with normal token lifetimes. Its configureClient is called before every test.
    StandIn m_service;
    // Tokens good for one second.
    StandIn m_shortLived;
    // Recreated in init and dropped in cleanup, so no test sees a credential stored by another.
    std::unique_ptr<TestHome> m_home;
};

void tst_TencentRenrenStandIn::initTestCase()
{
    // If the server fails to start, the run aborts with its error output as the message.
    QVERIFY2(m_service.start(), qPrintable(m_service.errorOutput()));
    // The lifetime options are one second each. The expiry tests wait 2100 ms after binding, which
    // is past that lifetime.
    QVERIFY2(
            m_shortLived.start({ "--tencent-token-lifetime", "1", "--renren-token-lifetime", "1" }),
            qPrintable(m_shortLived.errorOutput()));
}

void tst_TencentRenrenStandIn::init()
{
    m_home = std::make_unique<TestHome>();
    // Runs before each test, so a test starts aimed at m_service again even after an expiry case
    // called m_shortLived.configureClient().
    m_service.configureClient();
}

void tst_TencentRenrenStandIn::cleanup()
{
    m_home.reset();
}

StandIn::Page tst_TencentRenrenStandIn::signIn(SharingAuthorization &authorization,
                                               int responseType, const Fields &fields)
{
    // Builds the authorize URL for the requested response type. If no URL comes back, an empty
    // Page is returned, and the caller's status check then fails.
    const std::optional<QUrl> page
            = authorization.requestWithRedirectUri(kRedirect, QString(), responseType, kScope, 1);
    return page ? StandIn::signInOnPage(authorization, *page, fields) : StandIn::Page();
}

std::optional<VELError> tst_TencentRenrenStandIn::replayCode(SharingAuthorization &authorization,
                                                             const QString &location)
{
    // The recorder is local, so only failures from this replay are counted.
    AuthorizationRecorder listener;
    authorization.setDelegate(&listener);
    // Starting the authorization again gives it a fresh state, which the rewritten URL below must
    // carry to pass the state check.
    authorization.requestWithRedirectUri(kRedirect, QString(), SharingAuthorization::CodeResponse,
                                         kScope, 1);
    // Keeps everything before "&state=" and appends the new state. For example,
    // "...?code=abc&state=s1" with new state s2 becomes "...?code=abc&state=s2". The old code is
    // therefore sent for exchange a second time.
    const QString replay = location.section("&state=", 0, 0) + "&state=" + authorization.state();
    // Returns nothing if the URL is not caught, if no failure arrives within 10 s, or if the
    // exchange somehow finished. Otherwise it returns the first failure.
    if (authorization.shouldStartLoadWithRequest(QUrl(replay), "GET", {})
        || !QTest::qWaitFor([&listener] { return !listener.failures.isEmpty(); }, 10000)
        || listener.finished)
        return std::nullopt;
    return listener.failures.first();
}

std::shared_ptr<TencentCredential> tst_TencentRenrenStandIn::bindTencent()
{
    // Binds the sample account through the code flow. It returns an empty pointer if the redirect
    // is not a 302, is not caught, or the exchange does not finish within 10 s.
    AuthorizationRecorder listener;
    TencentAuthorization authorization(StandIn::tencentClientId(), StandIn::tencentSecret());
    authorization.setDelegate(&listener);
    const StandIn::Page redirect
            = signIn(authorization, SharingAuthorization::CodeResponse,
                     { { "u", "velari_xiaoming" }, { "p", "tencent2026" }, { "action", "login" } });
    if (redirect.status != 302
        || authorization.shouldStartLoadWithRequest(QUrl(redirect.location), "GET", {})
        || !QTest::qWaitFor([&listener] { return listener.finished == 1; }, 10000))
        return {};
    // The returned credential is read back from the store by client id and secret, not taken from
    // the authorization object.
    return std::make_shared<TencentCredential>(StandIn::tencentClientId(),
                                               StandIn::tencentSecret());
}

std::shared_ptr<RenrenCredential> tst_TencentRenrenStandIn::bindRenren()
{
    AuthorizationRecorder listener;
    RenrenAuthorization authorization(StandIn::renrenClientId(), StandIn::renrenSecret());
    authorization.setDelegate(&listener);
    const StandIn::Page redirect = signIn(authorization, SharingAuthorization::CodeResponse,
                                          { { "email", "velari_xiaoming" },
                                            { "password", "renren2026" },
                                            { "action", "login" } });
    // Same three guards as bindTencent: a 302, a caught redirect and one finished exchange.
    if (redirect.status != 302
        || authorization.shouldStartLoadWithRequest(QUrl(redirect.location), "GET", {})
        || !QTest::qWaitFor([&listener] { return listener.finished == 1; }, 10000))
        return {};
    return std::make_shared<RenrenCredential>(StandIn::renrenClientId(), StandIn::renrenSecret());
}

// ---- authorization

void tst_TencentRenrenStandIn::tencentAuthorization_data()
{
    // answer is the text expected right after kRedirect in the Location, which tells the code flow
    // from the token flow.
    QTest::addColumn<int>("responseType");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("answer");
    // The code row and the token row use different sample accounts, so each stored credential can
    // be told apart by its username and nickname.
    QTest::newRow("code") << int(SharingAuthorization::CodeResponse) << "velari_xiaoming"
                          << QStringLiteral("小明去哪儿") << "?code=";
    QTest::newRow("token") << int(SharingAuthorization::TokenResponse) << "velari_lily"
                           << QStringLiteral("Lily的周末") << "#access_token=";
}

void tst_TencentRenrenStandIn::tencentAuthorization()
{
    QFETCH(int, responseType);
    QFETCH(QString, account);
    QFETCH(QString, nick);
    QFETCH(QString, answer);
    TencentAuthorization authorization(StandIn::tencentClientId(), StandIn::tencentSecret());
    AuthorizationRecorder listener;
    authorization.setDelegate(&listener);
    const StandIn::Page redirect
            = signIn(authorization, responseType,
                     { { "u", account }, { "p", "tencent2026" }, { "action", "login" } });
    QCOMPARE(redirect.status, 302);
    // On failure the Location is printed, so the wrong redirect can be seen directly.
    QVERIFY2(redirect.location.startsWith(kRedirect + answer), qPrintable(redirect.location));
    // Tencent adds openid and openkey to the redirect in both the code and the token flow.
    QVERIFY(redirect.location.contains("openid=") && redirect.location.contains("openkey="));
    // The redirect is caught, never loaded.
    QVERIFY(!authorization.shouldStartLoadWithRequest(QUrl(redirect.location), "GET", {}));
    // QTRY_COMPARE polls the event loop until the asynchronous exchange reports it has finished.
    QTRY_COMPARE(listener.finished, 1);
    QVERIFY(listener.failures.isEmpty());

    // Constructing a credential from id and secret loads what the authorization saved.
    const auto stored = std::make_shared<TencentCredential>(StandIn::tencentClientId(),
                                                            StandIn::tencentSecret());
    QVERIFY(stored->isValid());
    QCOMPARE(stored->username(), account);
    // The stored expiry must lie more than six days ahead.
    QVERIFY(stored->expiresDate() > QDateTime::currentDateTime().addDays(6));
    // The stored token and open id are the account's: Tencent answers with it.
    RequestRecorder recorder;
    TencentSharingRequest me(stored);
    me.setDelegate(&recorder);
    // A live call proves the stored token and open id belong to the signed-in account.
    me.getCurrentUserInfo();
    QTRY_COMPARE(recorder.calls(), 1);
    QCOMPARE(recorder.finished, 1);
    const auto *info = dynamic_cast<const TencentUserInfo *>(me.responseObject());
    QVERIFY(info);
    QCOMPARE(info->name(), account);
    QCOMPARE(info->nickname(), nick);
    QCOMPARE(info->openid(), stored->openid());
    QCOMPARE(info->openid().size(), 32);

    // Only the code flow has a code to replay. The token flow's redirect carries none.
    if (responseType == SharingAuthorization::CodeResponse) {
        // A code is good once.
        const std::optional<VELError> replayed = replayCode(authorization, redirect.location);
        QVERIFY(replayed);
        QCOMPARE(replayed->domain, TencentSharingRequest::kErrorDomain);
    }
}

void tst_TencentRenrenStandIn::renrenAuthorization_data()
{
    QTest::addColumn<int>("responseType");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("answer");
    // The token in the fragment comes without the account.
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("storedId");
    QTest::addColumn<QString>("userid");
    // The code row expects a stored name and id. The token row expects both empty, yet the API
    // still reports the account's user id.
    QTest::newRow("code") << int(SharingAuthorization::CodeResponse) << "velari_xiaoming"
                          << "?code=" << QStringLiteral("王小明") << "600124501"
                          << "600124501";
    QTest::newRow("token") << int(SharingAuthorization::TokenResponse) << "velari_lily"
                           << "#access_token=" << QString() << QString() << "600124502";
}

void tst_TencentRenrenStandIn::renrenAuthorization()
{
    QFETCH(int, responseType);
    QFETCH(QString, account);
    QFETCH(QString, answer);
    QFETCH(QString, storedName);
    QFETCH(QString, storedId);
    QFETCH(QString, userid);
    RenrenAuthorization authorization(StandIn::renrenClientId(), StandIn::renrenSecret());
    AuthorizationRecorder listener;
    authorization.setDelegate(&listener);
    const StandIn::Page redirect
            = signIn(authorization, responseType,
                     { { "email", account }, { "password", "renren2026" }, { "action", "login" } });
    QCOMPARE(redirect.status, 302);
    QVERIFY2(redirect.location.startsWith(kRedirect + answer), qPrintable(redirect.location));
    QVERIFY(!authorization.shouldStartLoadWithRequest(QUrl(redirect.location), "GET", {}));
    QTRY_COMPARE(listener.finished, 1);
    QVERIFY(listener.failures.isEmpty());

    // The same reading back from the store as in the Tencent test.
    const auto stored = std::make_shared<RenrenCredential>(StandIn::renrenClientId(),
                                                           StandIn::renrenSecret());
    QVERIFY(stored->isValid());
    QCOMPARE(stored->scope(), kScope);
    QCOMPARE(stored->username(), storedName);
    QCOMPARE(stored->userid(), storedId);
    // Renren's stored expiry must lie more than 29 days ahead.
    QVERIFY(stored->expiresDate() > QDateTime::currentDateTime().addDays(29));
    // The token works in a signed call (Renren's tokens hold a "|", which the form encodes).
    QVERIFY(stored->accessToken().contains('|'));
    RequestRecorder recorder;
    RenrenSharingRequest me(stored);
    me.setDelegate(&recorder);
    // Asks the network who owns the token. This works even when the token row stored no user id.
    me.getLoggedinUserid();
    QTRY_COMPARE(recorder.calls(), 1);
    QCOMPARE(recorder.finished, 1);
    QCOMPARE(me.loggedinUserid(), userid);

    if (responseType == SharingAuthorization::CodeResponse) {
        const std::optional<VELError> replayed = replayCode(authorization, redirect.location);
        QVERIFY(replayed);
        // A replayed Renren code is refused with the OAuth error "invalid_grant", which is passed
        // on in the details under the key shown.
        QCOMPARE(replayed->domain, RenrenSharingRequest::kErrorDomain);
        QCOMPARE(replayed->details.value("RenrenSharingRequestErrorCodeKey").toString(),
                 "invalid_grant");
    }
}

void tst_TencentRenrenStandIn::refusedAndWrongLogins_data()
{
    QTest::addColumn<bool>("tencent");
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<int>("status");
    // pageHas is a field name the re-shown form must contain. For the refusal rows it is empty,
    // and QByteArray::contains of an empty array is always true.
    QTest::addColumn<QByteArray>("pageHas");
    // A wrong password or an unknown account gets a 400 and the form again. A refusal gets a 302
    // back to the redirect URI.
    QTest::newRow("Tencent, wrong password")
            << true
            << Fields{ { "u", "velari_xiaoming" }, { "p", "not-it" }, { "action", "login" } } << 400
            << QByteArray("name=\"p\"");
    QTest::newRow("Tencent, unknown account")
            << true << Fields{ { "u", "nobody" }, { "p", "tencent2026" }, { "action", "login" } }
            << 400 << QByteArray("name=\"p\"");
    QTest::newRow("Tencent, refused")
            << true << Fields{ { "action", "refused" } } << 302 << QByteArray();
    QTest::newRow("Renren, wrong password") << false
                                            << Fields{ { "email", "velari_lily" },
                                                       { "password", "tencent2026" },
                                                       { "action", "login" } }
                                            << 400 << QByteArray("name=\"password\"");
    QTest::newRow("Renren, refused")
            << false << Fields{ { "action", "refused" } } << 302 << QByteArray();
}

void tst_TencentRenrenStandIn::refusedAndWrongLogins()
{
    QFETCH(bool, tencent);
    QFETCH(Fields, fields);
    QFETCH(int, status);
    QFETCH(QByteArray, pageHas);
    // Both networks go through the SharingAuthorization base, so a single body runs every row.
    std::unique_ptr<SharingAuthorization> authorization;
    if (tencent)
        authorization = std::make_unique<TencentAuthorization>(StandIn::tencentClientId(),
                                                               StandIn::tencentSecret());
    else
        authorization = std::make_unique<RenrenAuthorization>(StandIn::renrenClientId(),
                                                              StandIn::renrenSecret());
    AuthorizationRecorder listener;
    authorization->setDelegate(&listener);
    const StandIn::Page page = signIn(*authorization, SharingAuthorization::CodeResponse, fields);
    QCOMPARE(page.status, status);
    // A wrong login shows the form again; a refusal goes back with access_denied.
    QVERIFY(page.body.contains(pageHas));
    // Only a 302 has a Location to hand back. Catching it is what reports the access_denied
    // failure to the delegate.
    if (status == 302)
        QVERIFY(!authorization->shouldStartLoadWithRequest(QUrl(page.location), "GET", {}));
    // A wrong login stays on the form, so the delegate hears nothing. A refusal gives exactly one
    // failure.
    QCOMPARE(listener.failures.size(), status == 302 ? 1 : 0);
    for (const std::optional<VELError> &failure : std::as_const(listener.failures)) {
        QVERIFY(failure);
        QCOMPARE(failure->domain, Sharing::kOAuth2ErrorDomain);
        QCOMPARE(failure->code, Sharing::kOAuth2AccessDeniedCode);
    }
    // No row may finish. Neither network's credential may exist afterwards, whichever network the
    // row used.
    QCOMPARE(listener.finished, 0);
    QVERIFY(!TencentCredential(StandIn::tencentClientId(), StandIn::tencentSecret()).isExisted());
    QVERIFY(!RenrenCredential(StandIn::renrenClientId(), StandIn::renrenSecret()).isExisted());
}

void tst_TencentRenrenStandIn::unknownClientsAndBadRedirects_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("login");
    const QString tencent = "/cgi-bin/oauth2/authorize";
    const QString renren = "/oauth/authorize";
    // Asks to redirect to the site's root rather than to the registered kRedirect path.
    const QString home = "&redirect_uri=http%3A%2F%2Fwww.velari.com%2F&response_type=code";
    const QString tencentLogin = "&u=velari_xiaoming&p=tencent2026&action=login";
    const QString renrenLogin = "&email=velari_xiaoming&password=renren2026&action=login";
    // The rows cover an unknown client id, a redirect_uri carrying an encoded CR LF, a host that
    // only begins with the registered one, a different path on the registered host, and a relative
    // redirect.
    QTest::newRow("Tencent, unknown client")
            << tencent << "client_id=801000000" + home << tencentLogin;
    QTest::newRow("Tencent, redirect with a line break")
            << tencent
            << "client_id=" + StandIn::tencentClientId()
                    + "&redirect_uri=http%3A%2F%2Fwww.velari.com%2F%0D%0ASet-Cookie%3A+a%3D1"
                      "&response_type=code"
            << tencentLogin;
    QTest::newRow("Tencent, unregistered redirect") << tencent
                                                    << "client_id=" + StandIn::tencentClientId()
                    + "&redirect_uri=http%3A%2F%2Fwww.velari.com.example%2Flocation%2Fmobile"
                      "&response_type=code" << tencentLogin;
    QTest::newRow("Renren, unknown client") << renren << "client_id=0123" + home << renrenLogin;
    QTest::newRow("Renren, another page of the registered host")
            << renren << "client_id=" + StandIn::renrenClientId() + home << renrenLogin;
    QTest::newRow("Renren, relative redirect") << renren
                                               << "client_id=" + StandIn::renrenClientId()
                    + "&redirect_uri=%2Fmobile&response_type=code"
                                               << renrenLogin;
}

// Neither the page nor its form's answer goes anywhere for them.
void tst_TencentRenrenStandIn::unknownClientsAndBadRedirects()
{
    QFETCH(QString, path);
    QFETCH(QString, query);
    QFETCH(QString, login);
    // Each row is checked twice: a GET of the authorize page with the query, and a POST of the
    // query plus login fields as the form body.
    const QUrl url(m_service.httpsUrl() + path);
    for (const StandIn::Page &page : { StandIn::browse(QUrl(url.toString() + '?' + query)),
                                       StandIn::browse(url, (query + login).toUtf8()) }) {
        // Both answers must be a plain 400, with no Location and no form, so nothing is redirected
        // or shown to sign in on.
        QCOMPARE(page.status, 400);
        QVERIFY(page.location.isEmpty());
        QVERIFY(!page.body.contains("<form"));
    }
}

// ---- publishing

void tst_TencentRenrenStandIn::tencentStatusesAreListed()
{
    const std::shared_ptr<TencentCredential> credential = bindTencent();
    QVERIFY(credential);
    // A solid 60×40 image. Its size is compared after it has been uploaded and fetched back.
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(QColor(30, 111, 181));
    const QString posterUrl = QStringLiteral("https://www.velari.com/pics/poster.jpg?size=large");
    RequestRecorder recorder;
    QStringList ids;
    // Kind 0 posts text only, kind 1 uploads the picture, and kind 2 links the picture by URL. The
    // recorder is shared, so after kind k its calls and finished counts are k+1.
    for (int kind = 0; kind < 3; ++kind) {
        TencentSharingRequest request(credential);
        request.setDelegate(&recorder);
        if (kind == 0)
            request.sendStatus(QStringLiteral("周末去看话剧 #Velari# 100% & more"));
        else if (kind == 1)
            request.sendStatus(QStringLiteral("展览现场"), picture);
        else
            request.sendStatusWithImageUrl(QStringLiteral("海报"), posterUrl);
        QTRY_COMPARE(recorder.calls(), kind + 1);
        QCOMPARE(recorder.finished, kind + 1);
        // Prepending keeps the ids newest first. After the loop they are [by URL, picture, text],
        // the order the timeline is expected to return.
        ids.prepend(request.responseDictionary()->value("data").toObject().value("id").toString());
        QVERIFY(!ids.first().isEmpty());
    }

    // A plain SharingRequest is used so the timeline URL is built by hand with Tencent's OAuth 2
    // query parameters.
    SharingRequest timeline;
    timeline.setDelegate(&recorder);
    timeline.getRequestURL(
            QUrl(Sharing::URLStringByAddingParameters(
                    VELHosts::tencentOpenBaseUrlString() + "/api/statuses/broadcast_timeline",
                    { { "format", "json" },
                      { "access_token", credential->accessToken() },
                      { "oauth_consumer_key", StandIn::tencentClientId() },
                      { "openid", credential->openid() },
                      { "oauth_version", "2.a" } })),
            {});
    // Four finished calls: three posts and this timeline read.
    QTRY_COMPARE(recorder.finished, 4);
    const QJsonArray info
            = timeline.responseDictionary()->value("data").toObject().value("info").toArray();
    // The timeline may hold more than three entries. The first three must be this test's posts,
    // newest first.
    QVERIFY(info.size() >= 3);
    const QJsonObject withUrl = info.at(0).toObject();
    const QJsonObject withPicture = info.at(1).toObject();
    const QJsonObject text = info.at(2).toObject();
    QCOMPARE((QStringList{ withUrl.value("id").toString(), withPicture.value("id").toString(),
                           text.value("id").toString() }),
             ids);
    QCOMPARE(text.value("text").toString(), QStringLiteral("周末去看话剧 #Velari# 100% & more"));
    // The text-only status carries no image.
    QVERIFY(text.value("image").isNull());
    QCOMPARE(withUrl.value("image").toArray().first().toString(), posterUrl);
    QCOMPARE(withPicture.value("text").toString(), QStringLiteral("展览现场"));
    QCOMPARE(withPicture.value("name").toString(), "velari_xiaoming");
    const StandIn::Page pic
            = StandIn::browse(QUrl(withPicture.value("image").toArray().first().toString()));
    QCOMPARE(pic.status, 200);
    QCOMPARE(QImage::fromData(pic.body).size(), QSize(60, 40));
}

void tst_TencentRenrenStandIn::renrenFeedAndUsers()
{
    const std::shared_ptr<RenrenCredential> credential = bindRenren();
    QVERIFY(credential);
    RequestRecorder recorder;
    // Signed over the values as they are; sent encoded.
    const QString message = QStringLiteral("一起去吗？ a+b=c & 100%");
    RenrenSharingRequest publish(credential);
    publish.setDelegate(&recorder);
    // In order, the arguments become the feed entry's title, description, href, attachment src,
    // caption, action_name, action_link and message, as checked below.
    publish.sendName(QStringLiteral("话剧《茶馆》"), QStringLiteral("周末在首都剧场"),
                     "https://www.velari.com/event/1001", "https://www.velari.com/pics/1001.jpg",
                     QStringLiteral("Velari 同城活动"), QStringLiteral("去看看"),
                     "https://www.velari.com/m/event/1001", message);
    QTRY_COMPARE(recorder.calls(), 1);
    QCOMPARE(recorder.finished, 1);
    const qint64 postId = publish.responseDictionary()->value("post_id").toInteger();
    QVERIFY(postId > 0);

    // Read back with a signed "feed.get".
    Sharing::Parameters parameters{ { "method", "feed.get" },
                                    { "v", "1.0" },
                                    { "format", "json" },
                                    { "access_token", credential->accessToken() } };
    // The signature is computed over every parameter except sig itself, and sig is appended only
    // afterwards.
    QMap<QString, QVariant> signedOver;
    for (const auto &[name, value] : std::as_const(parameters))
        signedOver.insert(name, value);
    parameters.append({ "sig",
                        RenrenSharingRequest::renrenOAuthSignatureWithSecret(
                                signedOver, StandIn::renrenSecret()) });
    SharingRequest feed;
    feed.setDelegate(&recorder);
    // Posted as a form body to the REST endpoint, where queryString does the encoding.
    feed.postRequestURL(QUrl(VELHosts::renrenApiBaseUrlString() + "/restserver.do"), {},
                        Sharing::queryString(parameters).toUtf8());
    QTRY_COMPARE(recorder.calls(), 2);
    QCOMPARE(recorder.finished, 2);
    // The test expects the first feed entry to be the post just published.
    const QJsonObject entry = feed.responseCollection().toArray().first().toObject();
    QCOMPARE(entry.value("post_id").toInteger(), postId);
    // The actor is the id stored for the bound account in the code flow of renrenAuthorization.
    QCOMPARE(entry.value("actor_id").toInteger(), 600124501);
    QCOMPARE(entry.value("title").toString(), QStringLiteral("话剧《茶馆》"));
    QCOMPARE(entry.value("description").toString(), QStringLiteral("周末在首都剧场"));
    QCOMPARE(entry.value("href").toString(), "https://www.velari.com/event/1001");
    QCOMPARE(entry.value("attachment").toArray().first().toObject().value("src").toString(),
             "https://www.velari.com/pics/1001.jpg");
    QCOMPARE(entry.value("caption").toString(), QStringLiteral("Velari 同城活动"));
    QCOMPARE(entry.value("action_name").toString(), QStringLiteral("去看看"));
    QCOMPARE(entry.value("action_link").toString(), "https://www.velari.com/m/event/1001");
    QCOMPARE(entry.value("message").toString(), message);

    // Unknown ids are left out; without ids the logged-in user is answered.
    RenrenSharingRequest users(credential);
    users.setDelegate(&recorder);
    // Three ids, one of them unknown. Two users come back, and the first is expected to be the
    // first id asked for.
    users.getUsersInfo({ "600124502", "1", "600124501" }, { "name" });
    QTRY_COMPARE(recorder.calls(), 3);
    QCOMPARE(recorder.finished, 3);
    QList<RenrenUserInfo> found = users.usersInfo();
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(0).userid(), "600124502");
    QCOMPARE(found.at(0).username(), QStringLiteral("李莉莉"));
    // The same request is reused. Its usersInfo is replaced by the single logged-in user.
    users.getLoggedinUserInfo();
    QTRY_COMPARE(recorder.calls(), 4);
    QCOMPARE(recorder.finished, 4);
    found = users.usersInfo();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.at(0).username(), QStringLiteral("王小明"));
}

// ---- refusals

void tst_TencentRenrenStandIn::tencentErrors_data()
{
    // code is the client's error code that the row expects to see in the reported VELError.
    QTest::addColumn<Spoilt>("spoilt");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pictureUrl");
    QTest::addColumn<int>("code");
    QTest::newRow("unknown token") << Spoilt::ForgedToken << "你好" << QString() << 2;
    QTest::newRow("another account's open id") << Spoilt::OtherOpenid << "你好" << QString() << 2;
    QTest::newRow("expired token") << Spoilt::Expired << "晚了" << QString() << 3;
    QTest::newRow("blank content") << Spoilt::Not << "   " << QString() << 0;
    QTest::newRow("picture URL of no web site") << Spoilt::Not << "海报"
                                                << "file:///etc/passwd" << 0;
    // A post made of 141 repeats of one CJK character.
    QTest::newRow("too long") << Spoilt::Not << QString(141, u'长') << QString() << 0;
}

void tst_TencentRenrenStandIn::tencentErrors()
{
    QFETCH(Spoilt, spoilt);
    QFETCH(QString, text);
    QFETCH(QString, pictureUrl);
    QFETCH(int, code);
    // The client is switched before binding, so the token comes from the short-lived server.
    if (spoilt == Spoilt::Expired)
        m_shortLived.configureClient();
    const std::shared_ptr<TencentCredential> credential = bindTencent();
    QVERIFY(credential);
    // Waits past the one-second token lifetime before the post is sent.
    if (spoilt == Spoilt::Expired)
        QTest::qWait(2100);
    // Only the token changes. Expiry and username stay, so the credential still looks valid
    // locally.
    if (spoilt == Spoilt::ForgedToken)
        credential->setAccessToken("0123456789abcdef0123456789abcdef", QString(),
                                   credential->expiresDate(), credential->username());
    // Only the open id changes. The openkey is kept.
    if (spoilt == Spoilt::OtherOpenid)
        credential->setOpenid("00000000000000000000000000000000", credential->openkey());
    RequestRecorder recorder;
    TencentSharingRequest request(credential);
    request.setDelegate(&recorder);
    // Rows with a picture URL go through sendStatusWithImageUrl, and the others post text only.
    if (pictureUrl.isEmpty())
        request.sendStatus(text);
    else
        request.sendStatusWithImageUrl(text, pictureUrl);
    QTRY_COMPARE(recorder.calls(), 1);
    // Each row must fail exactly once. The reason text in the details must not be empty.
    QCOMPARE(recorder.failures.size(), 1);
    const VELError error = recorder.failures.first();
    QCOMPARE(error.domain, TencentSharingRequest::kErrorDomain);
    QCOMPARE(error.code, code);
    QVERIFY(!error.details.value("SharingRequestErrorReasonKey").toString().isEmpty());
}

void tst_TencentRenrenStandIn::renrenErrors_data()
{
    QTest::addColumn<Spoilt>("spoilt");
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("renrenError");
    QTest::addColumn<int>("code");
    const QString url = QStringLiteral("https://www.velari.com/event/1001");
    // renrenError is the network's own code, carried in the details. code is what the client maps
    // it to in its VELError.
    QTest::newRow("unknown token") << Spoilt::ForgedToken << url << 2001 << 2;
    QTest::newRow("expired token") << Spoilt::Expired << url << 2002 << 3;
    QTest::newRow("signed with another secret") << Spoilt::WrongSecret << url << 104 << 0;
    QTest::newRow("link of no web site") << Spoilt::Not << "javascript:alert(1)" << 100 << 0;
}

void tst_TencentRenrenStandIn::renrenErrors()
{
    QFETCH(Spoilt, spoilt);
    QFETCH(QString, url);
    QFETCH(int, renrenError);
    QFETCH(int, code);
    // As in tencentErrors, the expiry row binds against the short-lived server.
    if (spoilt == Spoilt::Expired)
        m_shortLived.configureClient();
    std::shared_ptr<RenrenCredential> credential = bindRenren();
    QVERIFY(credential);
    if (spoilt == Spoilt::Expired)
        QTest::qWait(2100);
    // Only the token string changes. Expiry and scope are kept.
    if (spoilt == Spoilt::ForgedToken)
        credential->setAccessToken("239847|6.0123456789abcdef.2592000.1-600124501", QString(),
                                   credential->expiresDate(), credential->scope());
    // A new credential is built with the real client id but a different secret.
    if (spoilt == Spoilt::WrongSecret)
        credential
                = std::make_shared<RenrenCredential>(StandIn::renrenClientId(), "not-the-secret");
    // The check here shows the store still holds a credential for these ids, so the WrongSecret
    // row differs only in the secret used for signing.
    QVERIFY(credential->isExisted());
    RequestRecorder recorder;
    RenrenSharingRequest request(credential);
    request.setDelegate(&recorder);
    // Only name, description and link are set. The link is the value under test in the last row.
    request.sendName(QStringLiteral("话剧"), QStringLiteral("周末"), url, QString(), QString(),
                     QString(), QString(), QString());
    QTRY_COMPARE(recorder.calls(), 1);
    QCOMPARE(recorder.failures.size(), 1);
    const VELError error = recorder.failures.first();
    QCOMPARE(error.domain, RenrenSharingRequest::kErrorDomain);
    QCOMPARE(error.code, code);
    // The network's own error code is read from the details and compared with the row's
    // renrenError.
    QCOMPARE(error.details.value("RenrenSharingRequestErrorCodeKey").toInt(), renrenError);
    QVERIFY(!error.details.value("RenrenSharingRequestErrorDescriptionKey").toString().isEmpty());
}

// Creates the application and runs every private slot as a test, in declaration order.
QTEST_MAIN(tst_TencentRenrenStandIn)
#include "tst_tencentrenrenstandin.moc"
