/*
 * Tests WeixinApi, which sends share messages to WeChat by opening weixin URLs and reads WeChat's
 * requests and answers from URLs whose scheme is the registered app ID. Each test gets a fresh
 * TestHome and XdgTree and registers kAppId on the shared instance. Where WeChat must receive
 * something, a recording handler for the weixin scheme captures the URL, and receive() parses it
 * back into an app ID, an action and a query. A request from WeChat leaves a pending transaction
 * that one sendResp answers, and Clock lets the tests move time forward to expire it.
 */
#include "TestHome.h"
#include "XdgTree.h"
#include "platform/Clock.h"
#include "platform/WeixinApi.h"

#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

namespace {

// A well-formed ID is wx followed by sixteen lowercase hexadecimal digits; each appIds row changes
// this one way.
const QString kAppId = QStringLiteral("wx0123456789abcdef");

// Keeps every request and response that handleOpenURL reports, so tests can count them and inspect
// their fields.
class RecordingDelegate : public WeixinApiDelegate
{
public:
    QList<WeixinRequest> requests;
    QList<WeixinResponse> responses;
    void onReq(const WeixinRequest &request) override { requests << request; }
    void onResp(const WeixinResponse &response) override { responses << response; }
};

// A message as WeChat reads it from the URL it was started with.
struct Received
{
    QString appId;
    QString action;
    QUrlQuery query;
    QString value(const char *key) const
    {
        // Returns the fully decoded value, so tests compare against the original text.
        return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
    }
    QImage thumbnail() const
    {
        // The thumbnail travels as URL-safe base64 JPEG, and a decoding error gives a null image,
        // which fails the size checks.
        const auto decoded = QByteArray::fromBase64Encoding(
                value("thumb").toLatin1(),
                QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
        return decoded ? QImage::fromData(*decoded, "JPEG") : QImage();
    }
};

Received receive(const QByteArray &url)
{
    const QUrl parsed = QUrl::fromEncoded(url, QUrl::StrictMode);
    const QStringList path = parsed.path().split('/', Qt::SkipEmptyParts);
    if (parsed.scheme() != u"weixin" || parsed.host() != u"app" || path.size() != 2)
        return {};
    return { path.at(0), path.at(1), QUrlQuery(parsed) };
}

WeixinMediaMessage eventMessage()
{
    QImage poster(400, 300, QImage::Format_RGB32);
    poster.fill(QColor(200, 30, 30));
    return { QStringLiteral("周末音乐节 & 市集 = 好玩"),
             QStringLiteral("开始时间：周六 / 地点：中山公园 / 参加人数：12\n100% 免费 #hash+plus"),
             poster, QUrl(QStringLiteral("https://m.velari.com/event/42?from=share&x=a%2Fb")) };
}

} // namespace

// The WeChat layer: messages go to WeChat's application as URLs, WeChat's requests and answers
// come back as URLs of the application's own scheme.
class tst_WeixinApi : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void appIds_data();
    void appIds();
    void installedWithAnApplicationForItsScheme();
    void requestReachesWeChat();
    void responseAnswersWeChatsRequest();
    void boundedMessages();
    void refusedMessages();
    void answersFromWeChat();
    void refusedIncomingUrls_data();
    void refusedIncomingUrls();
    void pendingRequestLastsAWhile_data();
    void pendingRequestLastsAWhile();

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<XdgTree> m_tree;
};

void tst_WeixinApi::init()
{
    m_home = std::make_unique<TestHome>();
    m_tree = std::make_unique<XdgTree>();
    // Registering on the shared instance before every test is what lets its sendReq and
    // handleOpenURL work with kAppId.
    QVERIFY(WeixinApi::sharedInstance().registerApp(kAppId));
}

void tst_WeixinApi::cleanup()
{
    m_tree.reset();
    m_home.reset();
}

void tst_WeixinApi::appIds_data()
{
    QTest::addColumn<QString>("appId");
    QTest::addColumn<bool>("valid");
    QTest::newRow("ours") << kAppId << true;
    QTest::newRow("capitals") << "wx0123456789ABCDEF" << false;
    QTest::newRow("too short") << "wx0123456789abcde" << false;
    QTest::newRow("too long") << "wx0123456789abcdef0" << false;
    QTest::newRow("not hexadecimal") << "wx0123456789abcdeg" << false;
    QTest::newRow("another prefix") << "wy0123456789abcdef" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_WeixinApi::appIds()
{
    QFETCH(QString, appId);
    QFETCH(bool, valid);
    // A local instance keeps these rows away from the shared one; a rejected ID leaves appId
    // empty.
    WeixinApi api;
    QCOMPARE(api.registerApp(appId), valid);
    QCOMPARE(api.appId(), valid ? appId : QString());
}

void tst_WeixinApi::installedWithAnApplicationForItsScheme()
{
    // With no weixin handler installed, WeChat counts as absent and sendReq fails; installing a
    // handler for the scheme is enough to change that.
    QVERIFY(!WeixinApi::isWXAppInstalled());
    QVERIFY(!WeixinApi::sharedInstance().sendReq(eventMessage(), WeixinApi::SceneSession));
    m_tree->addRecordingHandler("weixin");
    QVERIFY(WeixinApi::isWXAppInstalled());
}

void tst_WeixinApi::requestReachesWeChat()
{
    const QString output = m_tree->addRecordingHandler("weixin");
    const WeixinMediaMessage message = eventMessage();
    QVERIFY(WeixinApi::sharedInstance().sendReq(message, WeixinApi::SceneSession));
    QTRY_VERIFY_WITH_TIMEOUT(!XdgTree::recorded(output).isEmpty(), 15000);

    const Received received = receive(XdgTree::recorded(output));
    QCOMPARE(received.appId, kAppId);
    QCOMPARE(received.action, "sendreq");
    // SceneSession is sent as 0, and tx is a fresh transaction ID of 32 hexadecimal digits.
    QCOMPARE(received.value("scene"), "0");
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(received.value("tx")).hasMatch());
    QCOMPARE(received.value("title"), message.title);
    QCOMPARE(received.value("description"), message.description);
    QCOMPARE(QUrl(received.value("url")), message.webpageUrl);
    const QImage thumbnail = received.thumbnail();
    // The 400x300 poster is scaled to 120x90, keeping its 4:3 shape; the centre colour is checked
    // loosely because JPEG shifts colours.
    QCOMPARE(thumbnail.size(), QSize(120, 90));
    const QColor centre = thumbnail.pixelColor(60, 45);
    QVERIFY2(centre.red() > 170 && centre.green() < 70 && centre.blue() < 70,
             qPrintable(centre.name()));
    // A request the application sends leaves nothing pending; only a request from WeChat does.
    QVERIFY(!WeixinApi::sharedInstance().hasPendingRequest());
}

// WeChat asks for a page; the answer carries its transaction, once.
void tst_WeixinApi::responseAnswersWeChatsRequest()
{
    const QString output = m_tree->addRecordingHandler("weixin");
    WeixinApi &api = WeixinApi::sharedInstance();
    // There has been no request from WeChat yet, so there is nothing to answer.
    QVERIFY(!api.sendResp(eventMessage()));

    RecordingDelegate delegate;
    // WeChat's request arrives on the scheme named after kAppId, with host weixin and path
    // /request.
    QVERIFY(api.handleOpenURL(QUrl(kAppId + "://weixin/request?tx=req-7_A&lang=zh_CN&country=CN"),
                              &delegate));
    QCOMPARE(delegate.requests.size(), 1);
    QCOMPARE(delegate.requests.first().transaction, "req-7_A");
    QCOMPARE(delegate.requests.first().lang, "zh_CN");
    QVERIFY(api.hasPendingRequest());

    WeixinMediaMessage message = eventMessage();
    message.thumbnail = QImage();
    QVERIFY(api.sendResp(message));
    QTRY_VERIFY_WITH_TIMEOUT(!XdgTree::recorded(output).isEmpty(), 15000);
    const Received received = receive(XdgTree::recorded(output));
    QCOMPARE(received.action, "sendresp");
    QCOMPARE(received.value("tx"), "req-7_A");
    QCOMPARE(received.value("title"), message.title);
    // The answer copies WeChat's transaction, omits thumb for a null image and carries no scene;
    // the second sendResp fails because the request was used up.
    QVERIFY(!received.query.hasQueryItem("thumb"));
    QVERIFY(!received.query.hasQueryItem("scene"));
    QVERIFY(!api.sendResp(message));
}

// Whatever the event holds, the message stays within WeChat's bounds.
void tst_WeixinApi::boundedMessages()
{
    const QString output = m_tree->addRecordingHandler("weixin");
    // A large noisy image with alpha compresses poorly, which makes it a hard case for
    // kMaxThumbnailBytes.
    QImage noise(2000, 1500, QImage::Format_ARGB32);
    for (int y = 0; y < noise.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            line[x] = qRgba(x * 7919 % 256, y * 104729 % 256, (x ^ y) % 256, (x + y) % 256);
    }
    // Worked cut: 600 three-byte characters become 170, or 510 bytes, and 301 one-byte characters
    // plus 400 four-byte ones become 301 plus 180, or 1021 bytes, without splitting a surrogate
    // pair.
    const QString title = QString(600, QChar(0x6D3B));      // three bytes each
    const QString party = QString::fromUcs4(U"\U0001F389"); // four bytes, two UTF-16 units
    const QString description = QString(301, 'y') + party.repeated(400);
    QVERIFY(WeixinApi::sharedInstance().sendReq(
            { title, description, noise, QUrl("http://m.velari.com/e/1") }, 1));
    QTRY_VERIFY_WITH_TIMEOUT(!XdgTree::recorded(output).isEmpty(), 15000);
    const Received received = receive(XdgTree::recorded(output));
    QCOMPARE(received.value("scene"), "1");
    QCOMPARE(received.value("title"), QString(170, QChar(0x6D3B)));
    const QString cut = received.value("description");
    QCOMPARE(cut, QString(301, 'y') + party.repeated(180));
    QVERIFY(received.value("thumb").size() <= WeixinApi::kMaxThumbnailBytes);
    QCOMPARE(received.thumbnail().size(), QSize(120, 90));
}

void tst_WeixinApi::refusedMessages()
{
    m_tree->addRecordingHandler("weixin");
    WeixinApi &api = WeixinApi::sharedInstance();
    WeixinMediaMessage message = eventMessage();
    // Scenes 3 and -1 are refused, while 0 and 1 are accepted elsewhere in these tests.
    QVERIFY(!api.sendReq(message, 3));
    QVERIFY(!api.sendReq(message, -1));
    // A file URL, a link longer than kMaxWebpageUrlSize and an instance with no registered ID are
    // all refused.
    message.webpageUrl = QUrl("file:///etc/passwd");
    QVERIFY(!api.sendReq(message, 0));
    message.webpageUrl
            = QUrl("https://m.velari.com/" + QString(WeixinApi::kMaxWebpageUrlSize, 'a'));
    QVERIFY(!api.sendReq(message, 0));
    WeixinApi unregistered;
    QVERIFY(!unregistered.sendReq(eventMessage(), 0));
}

void tst_WeixinApi::answersFromWeChat()
{
    RecordingDelegate delegate;
    WeixinApi &api = WeixinApi::sharedInstance();
    // errstr is percent-encoded UTF-8 and comes out decoded, and errcode -2 is read as a signed
    // number.
    QVERIFY(api.handleOpenURL(
            QUrl(kAppId + "://weixin/response?tx=abc&errcode=-2&errstr=%E5%8F%96%E6%B6%88"),
            &delegate));
    QCOMPARE(delegate.responses.size(), 1);
    QCOMPARE(delegate.responses.first().transaction, "abc");
    QCOMPARE(delegate.responses.first().errCode, -2);
    QCOMPARE(delegate.responses.first().errStr, "取消");
    // A response fills only the responses list and leaves nothing pending.
    QVERIFY(delegate.requests.isEmpty());
    QVERIFY(!api.hasPendingRequest());
}

void tst_WeixinApi::refusedIncomingUrls_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("another application's id") << "wx00000000000000ff://weixin/request?tx=a";
    QTest::newRow("our scheme") << "velari://weixin/request?tx=a";
    QTest::newRow("another host") << kAppId + "://response/request?tx=a";
    QTest::newRow("unknown path") << kAppId + "://weixin/pay?tx=a";
    QTest::newRow("no transaction") << kAppId + "://weixin/request";
    QTest::newRow("blank in the transaction") << kAppId + "://weixin/request?tx=a%20b";
    // A 65-character transaction is too long.
    QTest::newRow("long transaction") << kAppId + "://weixin/request?tx=" + QString(65, 'a');
    QTest::newRow("odd language") << kAppId + "://weixin/request?tx=a&lang=%3Cscript%3E";
    QTest::newRow("no error code") << kAppId + "://weixin/response?tx=a";
    QTest::newRow("error code not a number") << kAppId + "://weixin/response?tx=a&errcode=x";
    // This value does not fit in a 32-bit int.
    QTest::newRow("error code too large") << kAppId + "://weixin/response?tx=a&errcode=9999999999";
    // Padding alone pushes the URL past kMaxIncomingUrlSize.
    QTest::newRow("oversized") << kAppId + "://weixin/request?tx=a&lang=zh&pad="
                    + QString(WeixinApi::kMaxIncomingUrlSize, 'a');
    QTest::newRow("empty") << "";
    // WeChat sends its request in one form; anything more came from someone else.
    QTest::newRow("transaction twice") << kAppId + "://weixin/request?tx=a&tx=b";
    QTest::newRow("unknown parameter") << kAppId + "://weixin/request?tx=a&mode=answer";
    QTest::newRow("a fragment") << kAppId + "://weixin/request?tx=a#x";
    QTest::newRow("user and port") << kAppId + "://me@weixin:80/request?tx=a";
}

void tst_WeixinApi::refusedIncomingUrls()
{
    QFETCH(QString, url);
    RecordingDelegate delegate;
    WeixinApi &api = WeixinApi::sharedInstance();
    QVERIFY(!api.handleOpenURL(QUrl(url), &delegate));
    // A refused URL reaches neither delegate list and leaves nothing pending.
    QVERIFY(delegate.requests.isEmpty());
    QVERIFY(delegate.responses.isEmpty());
    QVERIFY(!api.hasPendingRequest());
}

void tst_WeixinApi::pendingRequestLastsAWhile_data()
{
    QTest::addColumn<int>("secondsLater");
    QTest::addColumn<bool>("answered");
    // One second either side of kRequestLifetimeSeconds.
    QTest::newRow("in time") << WeixinApi::kRequestLifetimeSeconds - 1 << true;
    QTest::newRow("too late") << WeixinApi::kRequestLifetimeSeconds + 1 << false;
}

// WeChat waits for its answer a short while only: a request left unanswered longer is dropped.
void tst_WeixinApi::pendingRequestLastsAWhile()
{
    QFETCH(int, secondsLater);
    QFETCH(bool, answered);
    const QString output = m_tree->addRecordingHandler("weixin");
    WeixinApi &api = WeixinApi::sharedInstance();
    const QDateTime start = QDateTime::currentDateTimeUtc();
    // Setting the time the API reads lets the test check expiry without waiting.
    Clock::setNow(start);
    RecordingDelegate delegate;
    QVERIFY(api.handleOpenURL(QUrl(kAppId + "://weixin/request?tx=req-8"), &delegate));
    QVERIFY(api.hasPendingRequest());
    Clock::setNow(start.addSecs(secondsLater));
    QCOMPARE(api.hasPendingRequest(), answered);
    QCOMPARE(api.sendResp(eventMessage()), answered);
    // After the reset the request is gone either way, answered by sendResp or already expired.
    Clock::reset();
    QVERIFY(!api.hasPendingRequest());
    if (answered)
        QTRY_VERIFY_WITH_TIMEOUT(!XdgTree::recorded(output).isEmpty(), 15000);
}

QTEST_MAIN(tst_WeixinApi)
#include "tst_weixinapi.moc"
