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
#include "share/AddUsersController.h"
#include "share/SharePostController.h"
#include "share/SinaSharePostController.h"
#include "sharing/SinaUser.h"
#include "sharing/SinaweiboAuthorization.h"
#include "shell/Animator.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/NotificationNames.h"
#include "shell/TabBarController.h"
#include "shell/VELAlert.h"
#include "stat/VELAnalyticsSDK.h"
#include "theme/VELSkin.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

// Lets a TestResponse be carried in a QTest data column, as the failing-post and Weibo-reply
// tables do.
Q_DECLARE_METATYPE(TestResponse)

// What the Sina composer does after Weibo's answer.
// Reauthorises: the account is bound again on the page; LeftUnbound: the page goes without it.
enum class SinaOutcome { Closes, Retry, Reauthorises, LeftUnbound };
// Lets SinaOutcome be carried in a QTest data column; sinaReplies branches on it.
Q_DECLARE_METATYPE(SinaOutcome)

namespace {

// The adapt URL and title are the only fields tests vary: sinaContent sizes its text through them
// and microblogBody checks how the title is cut. The address is the text the Sina content is
// checked to end with, and the image is the media source the microblog card must carry.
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

// Turns each JSON entry into a brief-user record, in order and with duplicates kept; a value that
// is not an object becomes a record built from an empty object.
QList<VELObjectPtr> people(const QJsonArray &list)
{
    QList<VELObjectPtr> records;
    // Callers take slices of the result (mid(0, 2)) or feed in deliberate duplicates, so no
    // filtering happens here.
    for (const QJsonValue &value : list)
        records.append(BrioBriefUser::objectWithDictionary(value.toObject()));
    return records;
}

void announceInvitees(const QList<VELObjectPtr> &persons)
{
    // Posts the invited-persons notification with the list as a QVariant; the composer's
    // invitation strip picks it up, as the tests show by reading invitedPersons() right after.
    NotificationCenter::defaultCenter().postNotification(
            kNotificationAddInvitedPersonsKey,
            { { kUserInfoInvitedPersonsKey, QVariant::fromValue(persons) } });
}

QString lastLabel()
{
    // Copies the recorded analytics calls so the last one can be read without holding on to the
    // SDK's own list.
    const auto calls = VELAnalyticsSDK::sharedInstance().calls();
    // Gives an empty string both when nothing was recorded and when the last call carried no
    // label, so a comparison with an expected label fails in either case.
    return calls.isEmpty() ? QString() : calls.constLast().label.value_or(QString());
}

// The form fields of a body, decoded.
QUrlQuery form(const QString &body)
{
    // QUrlQuery does not read '+' as a space, so it is turned into one first; a literal plus in
    // the data must therefore arrive encoded, which the "form's own characters" row relies on.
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
    void microblogBody_data();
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

    // Started once for the whole run in initTestCase; tests log in, bind accounts and read its
    // request log through it.
    StandIn m_service;
    // Recreated for each test in init and destroyed last in cleanup, after the tabs and stored
    // tokens.
    std::unique_ptr<TestHome> m_home;
    // Owns the two tab screens; the factory is given a raw pointer to it, so cleanup clears that
    // pointer before this is reset.
    std::unique_ptr<TabBarController> m_tabs;
    // Outlives every test; its address is set as the base controllers' skin in init and cleared in
    // cleanup.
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
    // Forces the reachability status to Wi-Fi so the composers treat the network as reachable
    // whatever the host's real state.
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    m_service.configureClient();
    // Two tabs with plain root screens; open() always pushes onto the first, so a fresh composer
    // sits at stack depth 2.
    m_tabs = std::make_unique<TabBarController>(QList<TabBarController::Tab>{
            { new EVBaseViewController, "A", kImageTabbarHotKey },
            { new EVBaseViewController, "B", kImageTabbarCategoryKey } });
    EVControllerFactory::sharedInstance().setTabBarController(m_tabs.get());
}

void tst_ShareComposers::cleanup()
{
    // Tests register observers whose lambdas capture their locals by reference; removing them here
    // keeps a later notification from reaching a dead stack frame.
    NotificationCenter::defaultCenter().removeObserver(this);
    // Cleared before the tabs are destroyed so the factory is not left holding a pointer to a
    // deleted controller.
    EVControllerFactory::sharedInstance().setTabBarController(nullptr);
    m_tabs.reset();
    // Drops stored OAuth tokens so a login or bound account from one test cannot carry over into
    // the next.
    VELOAuthStore::sharedInstance().clear();
    m_home.reset();
    EVBaseViewController::setSkin(nullptr);
}

template<typename Composer>
Composer *tst_ShareComposers::open(const VELEventPtr &event)
{
    // The composer is handed to the navigation controller by push, which is why tests only keep a
    // raw pointer to it.
    auto *composer = new Composer;
    // The event goes in through the context under the event key, the same route a detail screen
    // would use.
    composer->setContext(
            { { EVBaseViewController::kContextEventKey, EVBaseViewController::record(event) } });
    // Pushed without animation so depth and top controller can be checked at once.
    m_tabs->viewControllers().first()->push(composer, false);
    // Loading the view builds the text field, counter and invitation strip that the tests read
    // straight after.
    composer->loadViewIfNeeded();
    return composer;
}

void tst_ShareComposers::counter_data()
{
    // Each row gives the composer, a text length in UTF-16 units, and the expected counter
    // visibility, counter text and whether posting is allowed.
    QTest::addColumn<bool>("sina");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("allowed");
    // The counter shows 140 minus the length: 99 gives 41 while hidden, 100 gives 40 and is the
    // first visible value, 141 gives -1 and disables the button.
    QTest::newRow("microblog empty") << false << 0 << false << "140" << true;
    QTest::newRow("microblog 99") << false << 99 << false << "41" << true;
    QTest::newRow("microblog 100") << false << 100 << true << "40" << true;
    QTest::newRow("microblog 140") << false << 140 << true << "0" << true;
    QTest::newRow("microblog 141") << false << 141 << true << "-1" << false;
    // The Sina composer differs only at the ends: an empty text shows the counter and forbids
    // posting, while one unit hides it again.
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
    // The two branches return different pointer types, so one is cast to the shared base for the
    // conditional operator to compile.
    ShareComposerController *composer = sina
            ? static_cast<ShareComposerController *>(open<SinaSharePostController>(fixtureEvent()))
            : open<SharePostController>(fixtureEvent());
    // What the screen put in changes neither the counter nor the button.
    QVERIFY(!composer->isCounterVisible());
    // The freshly opened composer starts with a prefilled text and an enabled button, so each
    // row's length replaces that text.
    QVERIFY(composer->rightButtonEnabled());
    QVERIFY(!composer->text().isEmpty());
    // Lengths are UTF-16 code units: a character outside the basic plane counts two.
    QString text(length % 2, u'字');
    // For 141 units: one basic-plane character (141 % 2) plus 70 emoji of two units each gives 1 +
    // 140 = 141.
    text += QString::fromUtf8("😀").repeated(length / 2);
    QCOMPARE(text.size(), length);
    // Goes through the same entry point as typing, so counter visibility, text and button state
    // are all recomputed from this call.
    composer->textEdited(text);
    QCOMPARE(composer->isCounterVisible(), visible);
    QCOMPARE(composer->counterText(), shown);
    QCOMPARE(composer->isCounterOverLimit(), !allowed);
    QCOMPARE(composer->rightButtonEnabled(), allowed);
}

void tst_ShareComposers::microblogBody_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    // Each row is a title and a description that must come back unchanged after the form and JSON
    // encoding.
    QTest::newRow("plain") << "春天 音乐节 Spring & Jazz"
                           << "开始：今天";
    QTest::newRow("quotes and backslashes") << R"(「"爵士" \ Blues\」)"
                                            << R"(地址："工体" C:\路)";
    QTest::newRow("the form's own characters") << "A&B=C+D 100% ?#"
                                               << "x=1&y=2+3";
    // Cut to 50 and 100 characters, never inside a character.
    QTest::newRow("long") << QString(49, u'长') + "😀" + "尾" << QString(120, u'述');
}

// The service reads the body as a form: every field decodes once into what was meant, the JSON
// ones into objects that hold the event's texts as they are.
void tst_ShareComposers::microblogBody()
{
    QFETCH(QString, title);
    QFETCH(QString, description);
    const VELEventPtr event = fixtureEvent(QStringLiteral("https://m.velari.com/e/1"), title);
    // The body is built statically from the event, the typed text and a description, without a
    // composer.
    const QString body = SharePostController::postBody(*event, "去吧 @42 ", description);
    // Splitting on '&' only gives the six field names if every value encodes its own '&' and '=',
    // which the third data row tests.
    QStringList names;
    for (const QString &item : body.split(u'&'))
        names << item.section(u'=', 0, 0);
    QCOMPARE(names,
             (QStringList{ "text", "target_type", "action", "object_kind", "action_props",
                           "attachments" }));
    // The prefix pins the percent-encoded text and the fixed values of the first three fields,
    // printing the whole body if it differs.
    QVERIFY2(body.startsWith("text=%E5%8E%BB%E5%90%A7%20%4042%20&target_type=rec&action=0"
                             "&object_kind=1011&action_props="),
             qPrintable(body));
    const QUrlQuery fields = form(body);
    QCOMPARE(fields.queryItemValue("text", QUrl::FullyDecoded), "去吧 @42 ");
    // A parse error gives an empty document, so the later object() and array() reads come back
    // empty and the comparisons fail instead of crashing.
    const auto json = [&fields](const char *name) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(
                fields.queryItemValue(name, QUrl::FullyDecoded).toUtf8(), &error);
        return error.error == QJsonParseError::NoError ? document : QJsonDocument();
    };
    // The same cutting helper the composer uses gives the expected title; the check beside it
    // keeps that helper from returning anything but a prefix of at most 50 units.
    const QString cutTitle = ShareComposerController::leftWhole(title, 50);
    QVERIFY(cutTitle.size() <= 50 && title.startsWith(cutTitle));
    const QJsonObject action = json("action_props").object();
    QCOMPARE(action.value("event_url").toString(), event->alt());
    QCOMPARE(action.value("event_title").toString(), cutTitle);
    const QJsonArray attachments = json("attachments").array();
    QCOMPARE(attachments.size(), 1);
    const QJsonObject card = attachments.first().toObject();
    QCOMPARE(card.value("title").toString(), cutTitle);
    QCOMPARE(card.value("description").toString(),
             ShareComposerController::leftWhole(description, 100));
    QCOMPARE(card.value("href").toString(), event->alt());
    // The card's first media entry must point at the event's image and link back to the event
    // page.
    const QJsonObject media = card.value("media").toArray().first().toObject();
    QCOMPARE(media.value("src").toString(), event->image());
    QCOMPARE(media.value("type").toString(), "image");
    QCOMPARE(media.value("href").toString(), event->alt());
}

// Two friends from the user's followings are mentioned: the status reaches the service with the
// text and both mentions, the detail screen hears of it, and the composer goes.
void tst_ShareComposers::microblogShareWithTwoFriends()
{
    // The following list is only readable for a logged-in user, and the status is posted under
    // this account.
    QVERIFY(m_service.logIn("xiaoming", "velari2026"));
    const QJsonArray followings
            = QJsonDocument::fromJson(
                      StandIn::get(VelariQueryPeople::queryForAllFollowingBriefInfo())
                              ->responseData())
                      .array();
    QVERIFY(followings.size() >= 2);
    // The first two followings become the invited friends, their order fixing the order of the
    // mentions in the text.
    const QList<VELObjectPtr> friends = people(followings).mid(0, 2);
    // A title that only reaches the service whole when its card is encoded once.
    auto *composer = open<SharePostController>(
            fixtureEvent(QStringLiteral("https://m.velari.com/e/1"), R"("爵士" \ 夜)"));
    // The composer prefills the localized together-text; the typed text is left untouched so the
    // mentions are appended to it.
    QCOMPARE(composer->text(), LocalizedStrings::text("lsTogetherText"));
    announceInvitees(friends);
    QCOMPARE(composer->invitationFriendsView()->invitedPersons().size(), 2);
    bool announced = false;
    // The post-share notification is how the detail screen hears of the status; this flag records
    // that it was sent.
    NotificationCenter::defaultCenter().addObserver(
            this, kNotificationPostShareKey,
            [&announced](const Notification &) { announced = true; });
    const qsizetype logged = m_service.loggedRequests().size();
    composer->post();
    // Right after post() the overlay shows the sharing text, before any reply arrives.
    QCOMPARE(composer->overlayText(), LocalizedStrings::text("lsLocaleSharing"));
    QTRY_VERIFY_WITH_TIMEOUT(announced, 10000);
    // Depth 1 means the composer was popped after success, leaving only the root screen.
    QTRY_COMPARE(m_tabs->viewControllers().first()->depth(), 1);

    // Worked example: "together-text @id1 @id2 " with a trailing space, built from each friend's
    // identifier rather than display name.
    const QString expected = LocalizedStrings::text("lsTogetherText") + " @"
            + UserProtocol::of(friends.at(0))->identifier() + " @"
            + UserProtocol::of(friends.at(1))->identifier() + " ";
    QJsonObject sent;
    // The last matching POST wins, so a retry inside the window would be the one checked.
    for (const QJsonObject &entry : m_service.loggedRequests().mid(logged)) {
        if (entry.value("method") == "POST" && entry.value("path") == "/brio/statuses/")
            sent = entry;
    }
    QVERIFY(!sent.isEmpty());
    QCOMPARE(form(sent.value("body").toString()).queryItemValue("text", QUrl::FullyDecoded),
             expected);
    // Reading the timeline back proves the service stored the text, not just that a request was
    // sent.
    const QJsonArray timeline
            = QJsonDocument::fromJson(
                      StandIn::get(VELQuery(QStringLiteral("/brio/statuses/user_timeline")))
                              ->responseData())
                      .array();
    QCOMPARE(timeline.first().toObject().value("text").toString(), expected);
    const auto calls = VELAnalyticsSDK::sharedInstance().calls();
    // Posting with invitees records an invite-success label besides the plain success label
    // checked last.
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
    // Both a 500 and a 201 whose body holds no status must end in the error overlay, not in
    // success.
    QTRY_COMPARE_WITH_TIMEOUT(composer->overlayState(), EVBaseViewController::OverlayState::Error,
                              10000);
    // The composer stays on top with the typed text intact, so the user can post again.
    QCOMPARE(m_tabs->viewControllers().first()->topController(), composer);
    QCOMPARE(composer->text(), QStringLiteral("周六见"));
    QCOMPARE(lastLabel(), QStringLiteral("VelariFail"));
}

void tst_ShareComposers::sinaContent_data()
{
    QTest::addColumn<QString>("adaptUrl");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("cut");
    // The check below keeps the sizing arithmetic honest, since every row depends on this URL
    // being 20 units.
    const QString url20 = QStringLiteral("https://m.velari.cn/");
    QCOMPARE(url20.size(), 20);
    QTest::newRow("short text keeps all") << url20 << "小聚" << false;
    // The title that makes the composed text exactly 113 and 114 long.
    const QString empty = SinaSharePostController::contentText(*fixtureEvent(url20, QString()));
    // Composing with an empty title gives the template, a space and the URL; subtracting those two
    // leaves the template's own length, base.
    const qsizetype base = empty.size() - 1 - url20.size();
    // A title of 113 - base units makes the text 113 long; 114 - base makes it 114, the first
    // length that is cut.
    QTest::newRow("113 kept") << url20 << QString(113 - base, u'满') << false;
    QTest::newRow("114 cut") << url20 << QString(114 - base, u'满') << true;
    // 100 title units push the text well past the limit, so it is cut to 139 in all.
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
    // With a 221-unit URL nothing is ever cut, so removing the space and URL from the end leaves
    // the whole composed text.
    const QString whole = SinaSharePostController::contentText(*fixtureEvent(longUrl, title))
                                  .chopped(longUrl.size() + 1);
    QVERIFY(whole.startsWith("#Lunaro北京活动#：" + title + " --时间："));
    QVERIFY(whole.endsWith(" (北京 朝阳区 工体北路)"));
    if (cut) {
        QCOMPARE(content.size(), 139);
        // Worked example: 114 units of text, then "...) " (5 units), then the 20-unit URL gives
        // 139.
        QCOMPARE(content, whole.left(114) + "...) " + adaptUrl);
    } else {
        // Uncut, the text is followed by one space and the URL.
        QCOMPARE(content, whole + ' ' + adaptUrl);
    }
}

// With a friend chosen, the status is published with the event's picture, then reposted with
// the friend's name 1.2 seconds later; the composer goes after the repost.
void tst_ShareComposers::sinaShareWithAFriendReposts()
{
    // A Sina account must be bound, or posting opens the authorization screen instead of sending.
    QVERIFY(m_service.bindSinaAccount());
    auto *composer = open<SinaSharePostController>(fixtureEvent());
    composer->textEdited(QStringLiteral("一起看演出"));
    // A Sina user with a numeric id and a screen name; the repost mentions the screen name.
    const VELObjectPtr friendOne = SinaUser::objectWithDictionary(
            QJsonObject{ { "id", 2100000003 }, { "screen_name", "王芳3" } });
    announceInvitees({ friendOne });
    bool announced = false;
    NotificationCenter::defaultCenter().addObserver(
            this, kNotificationPostShareKey,
            [&announced](const Notification &) { announced = true; });
    // Manual mode holds timed steps until runNext(), so the repost delay can be watched; the scope
    // guard restores real time even if a check fails and returns early.
    Animator::setManual(true);
    const auto realTime = qScopeGuard([] { Animator::setManual(false); });
    NavigationController *stack = m_tabs->viewControllers().first();
    composer->post();
    QTRY_VERIFY_WITH_TIMEOUT(announced, 10000);
    // The repost waits a moment after the status, the screen open meanwhile.
    QVERIFY(!composer->repostRequest());
    QCOMPARE(stack->depth(), 2);
    // runNext() reports the delay it stepped over, which must equal the composer's invitation
    // delay.
    QCOMPARE(Animator::runNext(), qint64(SinaSharePostController::kInvitationDelayMilliseconds));
    QVERIFY(composer->repostRequest());
    QTRY_COMPARE_WITH_TIMEOUT(stack->depth(), 1, 10000);
    // Weibo's timeline is read back with the stored access token to see both statuses as stored.
    const auto timeline = StandIn::browse(
            QUrl(VELHosts::sinaApiBaseUrlString() + "/2/statuses/user_timeline.json?access_token="
                 + SinaweiboAuthorization::storedCredential().accessToken()));
    const QJsonArray statuses
            = QJsonDocument::fromJson(timeline.body).object().value("statuses").toArray();
    // Newest first: the repost is at index 0 and the original status, with its picture, at index
    // 1.
    QVERIFY(statuses.size() >= 2);
    const QJsonObject repost = statuses.at(0).toObject();
    const QJsonObject original = statuses.at(1).toObject();
    QCOMPARE(original.value("text").toString(), QStringLiteral("一起看演出"));
    QVERIFY(!original.value("original_pic").toString().isEmpty());
    QCOMPARE(repost.value("text").toString(),
             LocalizedStrings::text("lsTogetherText") + " @王芳3 ");
    const auto calls = VELAnalyticsSDK::sharedInstance().calls();
    // Each of the two requests, status and repost, records its own success label.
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
    // Only spaces count as blank; the composer then sends its default share text in their place.
    composer->textEdited(QStringLiteral("   "));
    composer->post();
    QTRY_COMPARE_WITH_TIMEOUT(m_tabs->viewControllers().first()->depth(), 1, 10000);
    const auto timeline = StandIn::browse(
            QUrl(VELHosts::sinaApiBaseUrlString() + "/2/statuses/user_timeline.json?access_token="
                 + SinaweiboAuthorization::storedCredential().accessToken()));
    // The first timeline entry is the status just sent, and it must carry the default share text.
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

// Weibo's answers to the status: a post closes the screen. A body that is no post, or another
// error, says so and leaves the text to post again. A refused token (with Weibo's body or a bare
// 401) forgets the account and opens the authorization over the composer, which comes back with
// its text once the account is bound again.
void tst_ShareComposers::sinaReplies_data()
{
    QTest::addColumn<TestResponse>("reply");
    QTest::addColumn<SinaOutcome>("outcome");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("message");
    // Each row is Weibo's reply, the expected outcome, the last analytics label and the overlay
    // message; an empty message is never read, since the Closes row returns early.
    QTest::newRow("post") << TestResponse::json(R"({"id":4567,"idstr":"4567","text":"x"})")
                          << SinaOutcome::Closes << "SinaWeiboSuccess" << QString();
    QTest::newRow("no post") << TestResponse::text("ok") << SinaOutcome::Retry << "SinaWeiboFail"
                             << LocalizedStrings::text("lsOtherError");
    // Valid JSON without an id is treated as no post, like a plain-text body.
    QTest::newRow("object without an id")
            << TestResponse::json("{}") << SinaOutcome::Retry << "SinaWeiboFail"
            << LocalizedStrings::text("lsOtherError");
    // Other Weibo errors show the unknown-error text and leave the account bound.
    QTest::newRow("bad request") << TestResponse::json(
            R"({"error":"invalid parameter","error_code":10008})", 400)
                                 << SinaOutcome::Retry << "SinaWeiboFail"
                                 << LocalizedStrings::text("lsUnknowError");
    const QString expired = LocalizedStrings::text("lsSinaweiboKeyExpired");
    // Expired and invalid tokens, and a bare 401, all show the key-expired message and unbind the
    // account.
    QTest::newRow("expired token")
            << TestResponse::json(R"({"error":"expired_token","error_code":21327})", 401)
            << SinaOutcome::Reauthorises << "SinaWeiboFail" << expired;
    QTest::newRow("bad token") << TestResponse::json(
            R"({"error":"invalid_access_token","error_code":21332})", 401)
                               << SinaOutcome::Reauthorises << "SinaWeiboFail" << expired;
    QTest::newRow("401 without a body") << TestResponse::text("", 401) << SinaOutcome::Reauthorises
                                        << "SinaWeiboFail" << expired;
    // Same reply as "bad token"; the test then leaves the authorization page while still unbound
    // before binding again.
    QTest::newRow("page left unbound")
            << TestResponse::json(R"({"error":"invalid_access_token","error_code":21332})", 401)
            << SinaOutcome::LeftUnbound << "SinaWeiboFail" << expired;
}

void tst_ShareComposers::sinaReplies()
{
    QFETCH(TestResponse, reply);
    QFETCH(SinaOutcome, outcome);
    QFETCH(QString, logged);
    QFETCH(QString, message);
    QTemporaryDir certificates;
    QVERIFY(TestServer::makeSelfSignedCertificate(certificates.filePath("cert.pem"),
                                                  certificates.filePath("key.pem")));
    TestServer weibo;
    QVERIFY(weibo.listenTls(certificates.filePath("cert.pem"), certificates.filePath("key.pem")));
    // The service host goes to a local address and Weibo's host to the TLS server; the certificate
    // path is passed along with them.
    VELHosts::setOverride(QStringLiteral("http://127.0.0.1:9"), weibo.url(QString()).toString(),
                          certificates.filePath("cert.pem"));
    // The handler answers every request with this row's reply; it is swapped later for the retry.
    weibo.setHandler([reply](const TestRequest &) { return reply; });
    // Writes a token valid for a day straight into stored credentials, standing in for finishing
    // authorization; it runs at the start and again before the retry.
    const auto bind = [] {
        SinaweiboCredential credential = SinaweiboAuthorization::storedCredential();
        credential.setAccessToken("t0ken", QDateTime::currentDateTime().addDays(1), "5001");
        credential.save();
    };
    bind();
    // A screen in place of Weibo's authorization page.
    bool pageMade = false;
    EVControllerFactory &factory = EVControllerFactory::sharedInstance();
    // Builds a plain screen where the authorization page would go and records that one was asked
    // for.
    factory.registerScreen(QStringLiteral("authenController"), [&pageMade] {
        pageMade = true;
        return new EVBaseViewController;
    });
    // Unregisters the factory entry on every way out of the test so a later test cannot get this
    // screen.
    const auto forget = qScopeGuard([&factory] {
        factory.registerScreen(QStringLiteral("authenController"), [] { return nullptr; });
    });
    // The service's own login requests are counted so Weibo's refusal can be shown not to trigger
    // one.
    const int logins = factory.lastLoginRequest().count;

    auto *composer = open<SinaSharePostController>(fixtureEvent());
    composer->textEdited(QStringLiteral("周末见"));
    composer->post();
    // The button is disabled while posting, so the second post() call must not send a second
    // request.
    QVERIFY(!composer->rightButtonEnabled());
    composer->post(); // a second tap sends nothing
    NavigationController *stack = m_tabs->viewControllers().first();
    QTRY_COMPARE_WITH_TIMEOUT(lastLabel(), logged, 10000);
    // Exactly one request, proving the second tap sent nothing.
    QCOMPARE(weibo.requests().size(), 1);
    // Weibo's refusal is no matter of the service's own login.
    QCOMPARE(factory.lastLoginRequest().count, logins);
    QVERIFY(composer->overlayState() != EVBaseViewController::OverlayState::Loading);
    if (outcome == SinaOutcome::Closes) {
        QCOMPARE(stack->depth(), 1);
        return;
    }
    QCOMPARE(composer->overlayState(), EVBaseViewController::OverlayState::Error);
    QCOMPARE(composer->overlayText(), message);
    QCOMPARE(composer->text(), QStringLiteral("周末见"));
    // On a refused token the credential is deleted and the authorization screen is pushed over the
    // composer: root, composer, page gives depth 3.
    if (outcome == SinaOutcome::Reauthorises || outcome == SinaOutcome::LeftUnbound) {
        QVERIFY(!SinaweiboAuthorization::storedCredential().isExisted());
        QVERIFY(pageMade);
        QCOMPARE(stack->depth(), 3);
        QVERIFY(stack->topController() != composer);
    }
    if (outcome == SinaOutcome::LeftUnbound) {
        // Post without an account asks for it again and sends nothing.
        stack->pop(false);
        pageMade = false;
        QVERIFY(composer->rightButtonEnabled());
        // Posting now opens the authorization page again without contacting Weibo, so the request
        // count stays 1.
        composer->post();
        QVERIFY(pageMade);
        QCOMPARE(stack->depth(), 3);
        QCOMPARE(weibo.requests().size(), 1);
    }
    if (outcome != SinaOutcome::Retry) {
        // The account is bound again and the page goes, as Weibo's page does.
        bind();
        stack->pop(false);
        // The authorization-success notification is what brings the composer back to a ready
        // state.
        NotificationCenter::defaultCenter().postNotification(kNotificationAuthenSuccessKey);
    }
    // Every non-closing outcome ends here with the composer on top, text kept and button enabled.
    QCOMPARE(stack->depth(), 2);
    QCOMPARE(stack->topController(), composer);
    QCOMPARE(composer->text(), QStringLiteral("周末见"));
    QVERIFY(composer->rightButtonEnabled());
    weibo.setHandler([](const TestRequest &) {
        return TestResponse::json(R"({"id":4568,"idstr":"4568","text":"周末见"})");
    });
    composer->post();
    QTRY_COMPARE_WITH_TIMEOUT(stack->depth(), 1, 10000);
    // The retry is the second request, and it carries the rebound token in its body.
    QCOMPARE(weibo.requests().size(), 2);
    QVERIFY(weibo.requests().constLast().body.contains("t0ken"));
}

// Cancelled while the service has not answered: nothing is announced and only the composer goes.
void tst_ShareComposers::cancelWhilePostingDropsThePost()
{
    TestServer slow;
    QVERIFY(slow.listen());
    // The 500 ms delay keeps the reply pending long enough for dismiss() to land first.
    TestResponse created = TestResponse::json(R"({"id":"9","text":"x"})", 201);
    created.delayMs = 500;
    slow.route("POST", "/brio/statuses/", created);
    pointServiceAt(slow.url(QString()).toString());
    NavigationController *stack = m_tabs->viewControllers().first();
    // A detail screen under the composer shows that dismiss removes the composer alone.
    auto *detail = new EVBaseViewController;
    stack->push(detail, false);
    auto *composer = open<SharePostController>(fixtureEvent());
    bool announced = false;
    NotificationCenter::defaultCenter().addObserver(
            this, kNotificationPostShareKey,
            [&announced](const Notification &) { announced = true; });
    composer->post();
    // Waits until the server has the request, so the cancel happens mid-flight rather than before
    // sending.
    QTRY_COMPARE(slow.requests().size(), 1);
    composer->dismiss();
    // 900 ms covers the 500 ms reply, so a late announcement would be caught here.
    QTest::qWait(900);
    QVERIFY(!announced);
    QCOMPARE(stack->topController(), detail);
}

// Six friends, one of them twice: six kept, four drawn; the button opens the picker while there
// are none and offers to clear or add once there are. What the picker confirms replaces them,
// nobody included.
void tst_ShareComposers::invitationStrip()
{
    EVControllerFactory &factory = EVControllerFactory::sharedInstance();
    // The picker opens in a mode selected by passing true; the scope guard below unregisters it
    // afterwards.
    factory.registerScreen(QStringLiteral("addVELUsersController"),
                           [] { return new AddUsersController(true); });
    const auto forget = qScopeGuard([&factory] {
        factory.registerScreen(QStringLiteral("addVELUsersController"), [] { return nullptr; });
    });
    NavigationController *stack = m_tabs->viewControllers().first();
    // Returns the picker only while it is the top screen, loaded so its choices can be read;
    // otherwise null.
    const auto picker = [stack] {
        auto *shown = qobject_cast<AddUsersController *>(stack->topController());
        if (shown)
            shown->loadViewIfNeeded();
        return shown;
    };
    auto *composer = open<SharePostController>(fixtureEvent());
    InvitationFriendsView *strip = composer->invitationFriendsView();
    QCOMPARE(strip->buttonTitle(), LocalizedStrings::text("lsInvitePerson"));
    // With nobody invited the button opens the picker straight away: root, composer, picker gives
    // depth 3.
    strip->clickAddInvitedPersonButton();
    QCOMPARE(stack->depth(), 3);
    QVERIFY(picker());
    QVERIFY(picker()->choosedArray().isEmpty());
    // Going back from the picker without confirming leaves the composer on top.
    picker()->navigatationDidBack();
    QCOMPARE(stack->topController(), composer);

    QJsonArray list;
    for (int i = 1; i <= 6; ++i)
        list.append(QJsonObject{ { "uid", QString("u%1").arg(i) },
                                 { "username", QString("友%1").arg(i) } });
    // A seventh entry duplicating the third shows that the strip drops repeats.
    list.append(list.at(2));
    announceInvitees(people(list));
    // Six kept, only four drawn; the button title counts all six.
    QCOMPARE(strip->invitedPersons().size(), 6);
    QCOMPARE(strip->shownPersons().size(), 4);
    QCOMPARE(strip->buttonTitle(), QStringLiteral("邀请了 6 位朋友"));
    // Service mentions use uid and Sina mentions use username, each with a trailing space.
    QCOMPARE(strip->invitationString(), QStringLiteral("@u1 @u2 @u3 @u4 @u5 @u6 "));
    QCOMPARE(strip->invitationSinaString(), QStringLiteral("@友1 @友2 @友3 @友4 @友5 @友6 "));

    strip->clickAddInvitedPersonButton();
    // With invitees the button opens an action sheet instead: clear, add, cancel, in that order.
    QVERIFY(composer->actionSheet());
    QCOMPARE(composer->actionSheet()->buttons(),
             QStringList({ LocalizedStrings::text("lsClearInvitedPerson"),
                           LocalizedStrings::text("lsAddInvitedPerson"),
                           LocalizedStrings::text("lsCancel") }));
    // Index 1 is add, which opens the picker preloaded with the six current friends.
    composer->actionSheet()->press(1);
    QCOMPARE(stack->depth(), 3);
    QVERIFY(picker());
    QCOMPARE(picker()->choosedArray().size(), 6);
    // One friend taken off and confirmed: five are mentioned.
    QVERIFY(picker()->backspaceOnMarker());
    picker()->deleteBackward();
    picker()->confirm();
    QCOMPARE(stack->topController(), composer);
    QCOMPARE(strip->invitationString(), QStringLiteral("@u1 @u2 @u3 @u4 @u5 "));
    // All of them taken off and confirmed: nobody is mentioned any more.
    strip->clickAddInvitedPersonButton();
    composer->actionSheet()->press(1);
    QVERIFY(picker());
    // Empties the choice one friend at a time, so confirming an empty list must clear the strip.
    while (!picker()->choosedArray().isEmpty()) {
        QVERIFY(picker()->backspaceOnMarker());
        picker()->deleteBackward();
    }
    picker()->confirm();
    QCOMPARE(stack->topController(), composer);
    QVERIFY(strip->invitedPersons().isEmpty());
    QCOMPARE(strip->invitationString(), QString());
    QCOMPARE(strip->buttonTitle(), LocalizedStrings::text("lsInvitePerson"));

    announceInvitees(people(list));
    strip->clickAddInvitedPersonButton();
    // Index 0 is clear, which empties the strip without opening the picker, so the depth stays 2.
    composer->actionSheet()->press(0);
    QVERIFY(strip->invitedPersons().isEmpty());
    QCOMPARE(stack->depth(), 2);
}

QTEST_MAIN(tst_ShareComposers)
#include "tst_sharecomposers.moc"
