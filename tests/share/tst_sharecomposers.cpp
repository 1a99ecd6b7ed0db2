#include "ServiceAt.h"
#include "StandIn.h"
#include "TestHome.h"
#include "TestServer.h"
#include "api/BrioBriefUser.h"
#include "api/VELHosts.h"
#include "api/VELOAuthStore.h"
#include "api/VelariQueryPeople.h"
#include "platform/LocalizedStrings.h"
#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"
#include "share/SharePostController.h"
#include "share/SinaSharePostController.h"
#include "sharing/SinaUser.h"
#include "sharing/SinaweiboAuthorization.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/NotificationNames.h"
#include "shell/TabBarController.h"
#include "shell/VELAlert.h"
#include "stat/VELAnalyticsSDK.h"
#include "theme/VELSkin.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

Q_DECLARE_METATYPE(TestResponse)

namespace {

VELEventPtr fixtureEvent(const QString &adaptUrl = QStringLiteral("https://m.velari.com/e/1"),
                         const QString &title = QStringLiteral("春天 音乐节 Spring & Jazz"))
{
    return VELEvent::objectWithDictionary(
            QJsonObject{ { "id", "77" },
                         { "title", title },
                         { "alt", "http://www.velari.com/event/77/" },
                         { "adapt_url", adaptUrl },
                         { "image", "http://img.velari.com/77.jpg" },
                         { "image_hlarge", "http://img.velari.com/77-large.jpg" },
                         { "begin_time", "2026-12-20 19:30:00" },
                         { "end_time", "2026-12-20 22:00:00" },
                         { "address", "北京 朝阳区 工体北路" },
                         { "loc_name", "北京" },
                         { "participant_count", 12 } });
}

QList<VELObjectPtr> people(const QJsonArray &list)
{
    QList<VELObjectPtr> records;
    for (const QJsonValue &value : list)
        records.append(BrioBriefUser::objectWithDictionary(value.toObject()));
    return records;
}

void announceInvitees(const QList<VELObjectPtr> &persons)
{
    NotificationCenter::defaultCenter().postNotification(
            kNotificationAddInvitedPersonsKey,
            { { kUserInfoInvitedPersonsKey, QVariant::fromValue(persons) } });
}

QString lastLabel()
{
    const auto calls = VELAnalyticsSDK::sharedInstance().calls();
    return calls.isEmpty() ? QString() : calls.constLast().label.value_or(QString());
}

// The form fields of a body, decoded.
QUrlQuery form(const QString &body)
{
    QString decoded = body;
    return QUrlQuery(decoded.replace(u'+', u' '));
}

} // namespace

// The two share composers: their counters, what they post and where, and how they fail.
class tst_ShareComposers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void counter_data();
    void counter();
    void microblogBody();
    void microblogShareWithTwoFriends();
    void failedMicroblogPostKeepsTheComposer_data();
    void failedMicroblogPostKeepsTheComposer();
    void sinaContent_data();
    void sinaContent();
    void sinaShareWithAFriendReposts();
    void sinaBlankTextIsSentAsShare();
    void sinaReplies_data();
    void sinaReplies();
    void cancelWhilePostingDropsThePost();
    void invitationStrip();

private:
    // The composer pushed over a root screen, its view loaded.
    template<typename Composer>
    Composer *open(const VELEventPtr &event);

    StandIn m_service;
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TabBarController> m_tabs;
    VELDefaultSkin m_skin;
};

void tst_ShareComposers::initTestCase()
{
    QVERIFY2(m_service.startWithRequestLog(), qPrintable(m_service.errorOutput()));
}

void tst_ShareComposers::init()
{
    m_home = std::make_unique<TestHome>();
    EVBaseViewController::setSkin(&m_skin);
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    m_service.configureClient();
    m_tabs = std::make_unique<TabBarController>(QList<TabBarController::Tab>{
            { new EVBaseViewController, "A", kImageTabbarHotKey },
            { new EVBaseViewController, "B", kImageTabbarCategoryKey } });
    EVControllerFactory::sharedInstance().setTabBarController(m_tabs.get());
}

void tst_ShareComposers::cleanup()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    EVControllerFactory::sharedInstance().setTabBarController(nullptr);
    m_tabs.reset();
    VELOAuthStore::sharedInstance().clear();
    m_home.reset();
    EVBaseViewController::setSkin(nullptr);
}

template<typename Composer>
Composer *tst_ShareComposers::open(const VELEventPtr &event)
{
    auto *composer = new Composer;
    composer->setContext(
            { { EVBaseViewController::kContextEventKey, EVBaseViewController::record(event) } });
    m_tabs->viewControllers().first()->push(composer, false);
    composer->loadViewIfNeeded();
    return composer;
}

void tst_ShareComposers::counter_data()
{
    QTest::addColumn<bool>("sina");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("microblog empty") << false << 0 << false << "140" << true;
    QTest::newRow("microblog 99") << false << 99 << false << "41" << true;
    QTest::newRow("microblog 100") << false << 100 << true << "40" << true;
    QTest::newRow("microblog 140") << false << 140 << true << "0" << true;
    QTest::newRow("microblog 141") << false << 141 << true << "-1" << false;
    QTest::newRow("sina empty") << true << 0 << true << "140" << false;
    QTest::newRow("sina 1") << true << 1 << false << "139" << true;
    QTest::newRow("sina 100") << true << 100 << true << "40" << true;
    QTest::newRow("sina 140") << true << 140 << true << "0" << true;
    QTest::newRow("sina 141") << true << 141 << true << "-1" << false;
}

void tst_ShareComposers::counter()
{
    QFETCH(bool, sina);
    QFETCH(int, length);
    QFETCH(bool, visible);
    QFETCH(QString, shown);
    QFETCH(bool, allowed);
    ShareComposerController *composer = sina
            ? static_cast<ShareComposerController *>(open<SinaSharePostController>(fixtureEvent()))
            : open<SharePostController>(fixtureEvent());
    // What the screen put in changes neither the counter nor the button.
    QVERIFY(!composer->isCounterVisible());
    QVERIFY(composer->rightButtonEnabled());
    QVERIFY(!composer->text().isEmpty());
    // Lengths are UTF-16 code units: a character outside the basic plane counts two.
    QString text(length % 2, u'字');
    text += QString::fromUtf8("😀").repeated(length / 2);
    QCOMPARE(text.size(), length);
    composer->textEdited(text);
    QCOMPARE(composer->isCounterVisible(), visible);
    QCOMPARE(composer->counterText(), shown);
    QCOMPARE(composer->isCounterOverLimit(), !allowed);
    QCOMPARE(composer->rightButtonEnabled(), allowed);
}

void tst_ShareComposers::microblogBody()
{
    const VELEventPtr event = fixtureEvent();
    const QString body = SharePostController::postBody(*event, "去吧 @42 ", "开始：今天");
    const QString title = "%E6%98%A5%E5%A4%A9%20%E9%9F%B3%E4%B9%90%E8%8A%82%20Spring%20%26%20Jazz";
    QVERIFY2(body.startsWith("text=%E5%8E%BB%E5%90%A7%20%4042%20&target_type=rec&action=0"
                             "&object_kind=1011&action_props={"),
             qPrintable(body));
    const qsizetype props = body.indexOf("&action_props=") + 14;
    const qsizetype attachments = body.indexOf("&attachments=[");
    QVERIFY(props > 14 && attachments > props && body.endsWith(u']'));
    const QJsonObject action
            = QJsonDocument::fromJson(body.mid(props, attachments - props).toUtf8()).object();
    QCOMPARE(action.value("event_url").toString(), event->alt());
    QCOMPARE(action.value("event_title").toString(), title);
    const QJsonObject card
            = QJsonDocument::fromJson(body.mid(attachments + 14).chopped(1).toUtf8()).object();
    QCOMPARE(card.value("title").toString(), title);
    QCOMPARE(card.value("description").toString(), "%E5%BC%80%E5%A7%8B%EF%BC%9A%E4%BB%8A%E5%A4%A9");
    QCOMPARE(card.value("href").toString(), event->alt());
    const QJsonObject media = card.value("media").toArray().first().toObject();
    QCOMPARE(media.value("src").toString(), event->image());
    QCOMPARE(media.value("type").toString(), "image");
    QCOMPARE(media.value("href").toString(), event->alt());
}

// Two friends from the user's followings are mentioned: the status reaches the service with the
// text and both mentions, the detail screen hears of it, and the composer goes.
void tst_ShareComposers::microblogShareWithTwoFriends()
{
    QVERIFY(m_service.logIn("xiaoming", "velari2026"));
    const QJsonArray followings
            = QJsonDocument::fromJson(
                      StandIn::get(VelariQueryPeople::queryForAllFollowingBriefInfo())
                              ->responseData())
                      .array();
    QVERIFY(followings.size() >= 2);
    const QList<VELObjectPtr> friends = people(followings).mid(0, 2);
    auto *composer = open<SharePostController>(fixtureEvent());
    QCOMPARE(composer->text(), LocalizedStrings::text("lsTogetherText"));
    announceInvitees(friends);
    QCOMPARE(composer->invitationFriendsView()->invitedPersons().size(), 2);
    bool announced = false;
    NotificationCenter::defaultCenter().addObserver(
            this, kNotificationPostShareKey,
            [&announced](const Notification &) { announced = true; });
    const qsizetype logged = m_service.loggedRequests().size();
    composer->post();
    QCOMPARE(composer->overlayText(), LocalizedStrings::text("lsLocaleSharing"));
    QTRY_VERIFY_WITH_TIMEOUT(announced, 10000);
    QTRY_COMPARE(m_tabs->viewControllers().first()->depth(), 1);

    const QString expected = LocalizedStrings::text("lsTogetherText") + " @"
            + UserProtocol::of(friends.at(0))->identifier() + " @"
            + UserProtocol::of(friends.at(1))->identifier() + " ";
    QJsonObject sent;
    for (const QJsonObject &entry : m_service.loggedRequests().mid(logged)) {
        if (entry.value("method") == "POST" && entry.value("path") == "/brio/statuses/")
            sent = entry;
    }
    QVERIFY(!sent.isEmpty());
    QCOMPARE(form(sent.value("body").toString()).queryItemValue("text", QUrl::FullyDecoded),
             expected);
    const QJsonArray timeline
            = QJsonDocument::fromJson(
                      StandIn::get(VELQuery(QStringLiteral("/brio/statuses/user_timeline")))
                              ->responseData())
                      .array();
    QCOMPARE(timeline.first().toObject().value("text").toString(), expected);
    const auto calls = VELAnalyticsSDK::sharedInstance().calls();
    QVERIFY(std::any_of(calls.cbegin(), calls.cend(), [](const auto &call) {
        return call.label.value_or(QString()) == "InviteVelariSuccess";
    }));
    QCOMPARE(lastLabel(), QStringLiteral("VelariSuccess"));
}

void tst_ShareComposers::failedMicroblogPostKeepsTheComposer_data()
{
    QTest::addColumn<TestResponse>("reply");
    QTest::newRow("server error") << TestResponse::json(R"({"code":1000,"msg":"internal"})", 500);
    QTest::newRow("201 without a status") << TestResponse::text("<html>created</html>", 201);
}

void tst_ShareComposers::failedMicroblogPostKeepsTheComposer()
{
    QFETCH(TestResponse, reply);
    TestServer failing;
    QVERIFY(failing.listen());
    failing.route("POST", "/brio/statuses/", reply);
    pointServiceAt(failing.url(QString()).toString());
    auto *composer = open<SharePostController>(fixtureEvent());
    composer->textEdited(QStringLiteral("周六见"));
    composer->post();
    QTRY_COMPARE_WITH_TIMEOUT(composer->overlayState(), EVBaseViewController::OverlayState::Error,
                              10000);
    QCOMPARE(m_tabs->viewControllers().first()->topController(), composer);
    QCOMPARE(composer->text(), QStringLiteral("周六见"));
    QCOMPARE(lastLabel(), QStringLiteral("VelariFail"));
}

void tst_ShareComposers::sinaContent_data()
{
    QTest::addColumn<QString>("adaptUrl");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("cut");
    const QString url20 = QStringLiteral("https://m.velari.cn/");
    QCOMPARE(url20.size(), 20);
    QTest::newRow("short text keeps all") << url20 << "小聚" << false;
    // The title that makes the composed text exactly 113 and 114 long.
    const QString empty = SinaSharePostController::contentText(*fixtureEvent(url20, QString()));
    const qsizetype base = empty.size() - 1 - url20.size();
    QTest::newRow("113 kept") << url20 << QString(113 - base, u'满') << false;
    QTest::newRow("114 cut") << url20 << QString(114 - base, u'满') << true;
    QTest::newRow("long text is cut to 139") << url20 << QString(100, u'长') << true;
    // A URL longer than the room leaves the text whole.
    QTest::newRow("long URL") << "https://m.velari.com/" + QString(130, u'x') << QString(100, u'长')
                              << false;
}

void tst_ShareComposers::sinaContent()
{
    QFETCH(QString, adaptUrl);
    QFETCH(QString, title);
    QFETCH(bool, cut);
    const QString content = SinaSharePostController::contentText(*fixtureEvent(adaptUrl, title));
    // The whole text, as a URL too long to leave any limit shows it.
    const QString longUrl = "https://m.velari.com/" + QString(200, u'y');
    const QString whole = SinaSharePostController::contentText(*fixtureEvent(longUrl, title))
                                  .chopped(longUrl.size() + 1);
    QVERIFY(whole.startsWith("#Lunaro北京活动#：" + title + " --时间："));
    QVERIFY(whole.endsWith(" (北京 朝阳区 工体北路)"));
    if (cut) {
        QCOMPARE(content.size(), 139);
        QCOMPARE(content, whole.left(114) + "...) " + adaptUrl);
    } else {
        QCOMPARE(content, whole + ' ' + adaptUrl);
    }
}

// With a friend chosen, the status is published with the event's picture, then reposted with
// the friend's name a moment later; the composer goes after the repost.
void tst_ShareComposers::sinaShareWithAFriendReposts()
{
    QVERIFY(m_service.bindSinaAccount());
    auto *composer = open<SinaSharePostController>(fixtureEvent());
    composer->textEdited(QStringLiteral("一起看演出"));
    const VELObjectPtr friendOne = SinaUser::objectWithDictionary(
            QJsonObject{ { "id", 2100000003 }, { "screen_name", "王芳3" } });
    announceInvitees({ friendOne });
    composer->post();
    QTRY_VERIFY_WITH_TIMEOUT(composer->repostRequest(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_tabs->viewControllers().first()->depth(), 1, 10000);
    const auto timeline = StandIn::browse(
            QUrl(VELHosts::sinaApiBaseUrlString() + "/2/statuses/user_timeline.json?access_token="
                 + SinaweiboAuthorization::storedCredential().accessToken()));
    const QJsonArray statuses
            = QJsonDocument::fromJson(timeline.body).object().value("statuses").toArray();
    QVERIFY(statuses.size() >= 2);
    const QJsonObject repost = statuses.at(0).toObject();
    const QJsonObject original = statuses.at(1).toObject();
    QCOMPARE(original.value("text").toString(), QStringLiteral("一起看演出"));
    QVERIFY(!original.value("original_pic").toString().isEmpty());
    QCOMPARE(repost.value("text").toString(),
             LocalizedStrings::text("lsTogetherText") + " @王芳3 ");
    const auto calls = VELAnalyticsSDK::sharedInstance().calls();
    QCOMPARE(std::count_if(calls.cbegin(), calls.cend(),
                           [](const auto &call) {
                               return call.label.value_or(QString()) == "SinaWeiboSuccess";
                           }),
             2);
}

void tst_ShareComposers::sinaBlankTextIsSentAsShare()
{
    QVERIFY(m_service.bindSinaAccount());
    auto *composer = open<SinaSharePostController>(fixtureEvent());
    composer->textEdited(QStringLiteral("   "));
    composer->post();
    QTRY_COMPARE_WITH_TIMEOUT(m_tabs->viewControllers().first()->depth(), 1, 10000);
    const auto timeline = StandIn::browse(
            QUrl(VELHosts::sinaApiBaseUrlString() + "/2/statuses/user_timeline.json?access_token="
                 + SinaweiboAuthorization::storedCredential().accessToken()));
    QCOMPARE(QJsonDocument::fromJson(timeline.body)
                     .object()
                     .value("statuses")
                     .toArray()
                     .first()
                     .toObject()
                     .value("text")
                     .toString(),
             QStringLiteral("分享"));
}

// Weibo's answers to the status: a post closes the screen; a body that is no post leaves it; the
// token's refusals close it, other errors leave it with the text.
void tst_ShareComposers::sinaReplies_data()
{
    QTest::addColumn<TestResponse>("reply");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("logged");
    QTest::newRow("post") << TestResponse::json(R"({"id":4567,"idstr":"4567","text":"x"})") << true
                          << "SinaWeiboSuccess";
    QTest::newRow("no post") << TestResponse::text("ok") << false << "SinaWeiboSuccess";
    QTest::newRow("expired token")
            << TestResponse::json(R"({"error":"expired_token","error_code":21327})", 401) << true
            << "SinaWeiboFail";
    QTest::newRow("bad token") << TestResponse::json(
            R"({"error":"invalid_access_token","error_code":21332})", 401)
                               << true << "SinaWeiboFail";
    QTest::newRow("bad request") << TestResponse::json(
            R"({"error":"invalid parameter","error_code":10008})", 400)
                                 << false << "SinaWeiboFail";
}

void tst_ShareComposers::sinaReplies()
{
    QFETCH(TestResponse, reply);
    QFETCH(bool, closes);
    QFETCH(QString, logged);
    QTemporaryDir certificates;
    QVERIFY(TestServer::makeSelfSignedCertificate(certificates.filePath("cert.pem"),
                                                  certificates.filePath("key.pem")));
    TestServer weibo;
    QVERIFY(weibo.listenTls(certificates.filePath("cert.pem"), certificates.filePath("key.pem")));
    VELHosts::setOverride(QStringLiteral("http://127.0.0.1:9"), weibo.url(QString()).toString(),
                          certificates.filePath("cert.pem"));
    weibo.setHandler([reply](const TestRequest &) { return reply; });
    SinaweiboCredential credential = SinaweiboAuthorization::storedCredential();
    credential.setAccessToken("t0ken", QDateTime::currentDateTime().addDays(1), "5001");
    credential.save();

    auto *composer = open<SinaSharePostController>(fixtureEvent());
    composer->textEdited(QStringLiteral("周末见"));
    composer->post();
    QVERIFY(!composer->rightButtonEnabled());
    composer->post(); // a second tap sends nothing
    NavigationController *stack = m_tabs->viewControllers().first();
    QTRY_COMPARE_WITH_TIMEOUT(lastLabel(), logged, 10000);
    QCOMPARE(weibo.requests().size(), 1);
    QCOMPARE(stack->depth(), closes ? 1 : 2);
    QVERIFY(composer->overlayState() != EVBaseViewController::OverlayState::Loading);
    if (!closes && logged == u"SinaWeiboFail") {
        QCOMPARE(composer->text(), QStringLiteral("周末见"));
        QVERIFY(composer->rightButtonEnabled());
    }
}

// Cancelled while the service has not answered: nothing is announced and only the composer goes.
void tst_ShareComposers::cancelWhilePostingDropsThePost()
{
    TestServer slow;
    QVERIFY(slow.listen());
    TestResponse created = TestResponse::json(R"({"id":"9","text":"x"})", 201);
    created.delayMs = 500;
    slow.route("POST", "/brio/statuses/", created);
    pointServiceAt(slow.url(QString()).toString());
    NavigationController *stack = m_tabs->viewControllers().first();
    auto *detail = new EVBaseViewController;
    stack->push(detail, false);
    auto *composer = open<SharePostController>(fixtureEvent());
    bool announced = false;
    NotificationCenter::defaultCenter().addObserver(
            this, kNotificationPostShareKey,
            [&announced](const Notification &) { announced = true; });
    composer->post();
    QTRY_COMPARE(slow.requests().size(), 1);
    composer->dismiss();
    QTest::qWait(900);
    QVERIFY(!announced);
    QCOMPARE(stack->topController(), detail);
}

// Six friends, one of them twice: six kept, four drawn; the button opens the picker while there
// are none and offers to clear or add once there are.
void tst_ShareComposers::invitationStrip()
{
    EVControllerFactory::sharedInstance().registerScreen(QStringLiteral("addVELUsersController"),
                                                         [] { return new EVBaseViewController; });
    const auto invitees = [this] {
        return m_tabs->viewControllers()
                .first()
                ->topController()
                ->context()
                .value(EVBaseViewController::kContextInvitedPersonsKey)
                .value<QList<VELObjectPtr>>();
    };
    auto *composer = open<SharePostController>(fixtureEvent());
    InvitationFriendsView *strip = composer->invitationFriendsView();
    QCOMPARE(strip->buttonTitle(), LocalizedStrings::text("lsInvitePerson"));
    strip->clickAddInvitedPersonButton();
    NavigationController *stack = m_tabs->viewControllers().first();
    QCOMPARE(stack->depth(), 3);
    QVERIFY(invitees().isEmpty());
    stack->pop(false);
    QCOMPARE(stack->topController(), composer);

    QJsonArray list;
    for (int i = 1; i <= 6; ++i)
        list.append(QJsonObject{ { "uid", QString("u%1").arg(i) },
                                 { "username", QString("友%1").arg(i) } });
    list.append(list.at(2));
    announceInvitees(people(list));
    QCOMPARE(strip->invitedPersons().size(), 6);
    QCOMPARE(strip->shownPersons().size(), 4);
    QCOMPARE(strip->buttonTitle(), QStringLiteral("邀请了 6 位朋友"));
    QCOMPARE(strip->invitationString(), QStringLiteral("@u1 @u2 @u3 @u4 @u5 @u6 "));
    QCOMPARE(strip->invitationSinaString(), QStringLiteral("@友1 @友2 @友3 @友4 @友5 @友6 "));

    strip->clickAddInvitedPersonButton();
    QVERIFY(composer->actionSheet());
    QCOMPARE(composer->actionSheet()->buttons(),
             QStringList({ LocalizedStrings::text("lsClearInvitedPerson"),
                           LocalizedStrings::text("lsAddInvitedPerson"),
                           LocalizedStrings::text("lsCancel") }));
    composer->actionSheet()->press(1);
    QCOMPARE(stack->depth(), 3);
    QCOMPARE(invitees().size(), 6);
    stack->pop(false);
    // A picker confirmed with nobody says nothing: the friends stay.
    QCOMPARE(strip->invitedPersons().size(), 6);
    strip->clickAddInvitedPersonButton();
    composer->actionSheet()->press(0);
    QVERIFY(strip->invitedPersons().isEmpty());
    QCOMPARE(stack->depth(), 2);
    EVControllerFactory::sharedInstance().registerScreen(QStringLiteral("addVELUsersController"),
                                                         [] { return nullptr; });
}

QTEST_MAIN(tst_ShareComposers)
#include "tst_sharecomposers.moc"
