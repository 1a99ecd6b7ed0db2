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
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {

const QString kClientId = QStringLiteral("226781");
const QString kSecret = QStringLiteral("5e7a0b1c9d8f4a3b");
const QString kRedirect = QStringLiteral("http://www.velari.com/location/mobile");

QString md5(const QString &text)
{
    return QString::fromLatin1(
            QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

} // namespace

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
    m_renren->setHandler([](const TestRequest &request) {
        if (request.body.contains("getLoggedInUser"))
            return TestResponse::json(R"({"userid": 700123456789})");
        if (request.body.contains("getInfo"))
            return TestResponse::json(
                    R"([{"uid": 7, "name": "小明"}, {"uid": "8", "name": "li"}])");
        return TestResponse::json(R"({"post_id": 1})");
    });
    auto credential = std::make_shared<RenrenCredential>(kClientId, kSecret);
    credential->setAccessToken("tok", "ref", QDateTime::currentDateTime().addDays(1), "publish");
    RequestRecorder recorder;
    RenrenSharingRequest request(credential);
    request.setDelegate(&recorder);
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
    QStringList names;
    for (const QString &item : QString::fromUtf8(seen.body).split('&'))
        names << item.section('=', 0, 0);
    QCOMPARE(names,
             (QStringList{ "method", "v", "format", "access_token", "name", "description", "url",
                           "image", "action_name", "action_link", "sig" }));
    QCOMPARE(form.value("method"), "feed.publishFeed");
    QCOMPARE(form.value("name"), "周末话剧");
    QVariantMap signedOver;
    for (auto it = form.cbegin(); it != form.cend(); ++it)
        if (it.key() != "sig")
            signedOver.insert(it.key(), it.value());
    QCOMPARE(form.value("sig"),
             RenrenSharingRequest::renrenOAuthSignatureWithSecret(signedOver, kSecret));

    request.getLoggedinUserid();
    QTRY_COMPARE(recorder.finished, 2);
    QCOMPARE(request.loggedinUserid(), QString("700123456789"));

    request.getUsersInfo({}, { "name" });
    QTRY_COMPARE(recorder.finished, 3);
    QVERIFY(!m_renren->requests().constLast().body.contains("uids"));
    request.getUsersInfo({ "7", "8" }, { "name" });
    QTRY_COMPARE(recorder.finished, 4);
    QVERIFY(m_renren->requests().constLast().body.contains("&uids=7%2C8&"));
    const QList<RenrenUserInfo> users = request.usersInfo();
    QCOMPARE(users.size(), 2);
    QCOMPARE(users.at(0).userid(), "7");
    QCOMPARE(users.at(1).username(), "li");
}

// The code becomes a token with its user; an answer without a token binds nothing.
void tst_Renren::codeExchange()
{
    m_renren->route("POST", "/oauth/token",
                    TestResponse::json(R"({"access_token": "rt", "expires_in": 2592000,)"
                                       R"( "refresh_token": "rf", "scope": "publish_feed",)"
                                       R"( "user": {"id": 700123456789, "name": "小明"}})"));
    RenrenAuthorization authorization(kClientId, kSecret);
    AuthorizationRecorder listener;
    authorization.setDelegate(&listener);
    const QUrl page = *authorization.requestWithRedirectUri(kRedirect, kSecret, QString());
    QVERIFY(page.toString().startsWith(VELHosts::renrenOAuthBaseUrlString() + "/oauth/authorize?"));
    QVERIFY(!authorization.shouldStartLoadWithRequest(
            QUrl(kRedirect + "?code=c0de&state=" + authorization.state()), "GET", {}));
    QTRY_COMPARE(listener.finished, 1);
    const QUrlQuery query(QString::fromUtf8(m_renren->requests().constLast().query()));
    QCOMPARE(query.queryItemValue("code"), "c0de");
    QCOMPARE(query.queryItemValue("client_secret"), kSecret);
    const RenrenCredential stored(kClientId, kSecret);
    QVERIFY(stored.isValid());
    QCOMPARE(stored.accessToken(), "rt");
    QCOMPARE(stored.refreshToken(), "rf");
    QCOMPARE(stored.scope(), "publish_feed");
    QCOMPARE(stored.userid(), "700123456789");
    QCOMPARE(stored.username(), "小明");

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

void tst_Renren::errorBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    QTest::newRow("2001") << QByteArray(R"({"error": 2001, "error_description": "bad token"})")
                          << 2;
    QTest::newRow("2002") << QByteArray(R"({"error": 2002, "error_description": "expired"})") << 3;
    QTest::newRow("other") << QByteArray(R"({"error": 10302, "error_description": "no"})") << 0;
}

void tst_Renren::errorBodies()
{
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    m_renren->setHandler([body](const TestRequest &) { return TestResponse::json(body); });
    auto credential = std::make_shared<RenrenCredential>(kClientId, kSecret);
    RequestRecorder recorder;
    RenrenSharingRequest request(credential);
    request.setDelegate(&recorder);
    request.getLoggedinUserid();
    QTRY_COMPARE(recorder.failures.size(), 1);
    const VELError &error = recorder.failures.first();
    QCOMPARE(error.domain, RenrenSharingRequest::kErrorDomain);
    QCOMPARE(error.code, code);
    QCOMPARE(error.details.value("RenrenSharingRequestErrorDescriptionKey").toString(),
             QJsonDocument::fromJson(body).object().value("error_description").toString());
}

QTEST_GUILESS_MAIN(tst_Renren)
#include "tst_renren.moc"
