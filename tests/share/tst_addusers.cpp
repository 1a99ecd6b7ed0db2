/*
 * Tests the friend picker (AddUsersController) and the paged users list (VELUsersListController)
 * against a local TestServer and a StandIn service. Before each test, init builds a fresh
 * TestHome, a TestServer that answers the followings route with kFollowings, and a one-tab
 * TabBarController registered with the factory. cleanup tears these down in reverse order and
 * clears the VELOAuthStore. Tests open the picker through open(), which pushes it onto the first
 * tab's stack, so a stack depth of 2 means the picker is still shown and 1 means it has closed.
 * The Weibo tests start a second TLS server with the self-signed certificate made once in
 * initTestCase, and point VELHosts at it.
 */
#include "ServiceAt.h"
#include "StandIn.h"
#include "TestHome.h"
#include "TestServer.h"
#include "api/BrioBriefUser.h"
#include "api/BrioUser.h"
#include "api/VELHosts.h"
#include "api/VELOAuthStore.h"
#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"
#include "share/AddUsersController.h"
#include "share/UserListCell.h"
#include "share/VELUsersListController.h"
#include "sharing/SinaUser.h"
#include "sharing/SinaweiboAuthorization.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/NotificationNames.h"
#include "shell/TabBarController.h"
#include "storage/VELFileCache.h"
#include "theme/VELSkin.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

// Lets TestResponse be a QTest data column, so failedLoads_data can add it and failedLoads can
// QFETCH it.
Q_DECLARE_METATYPE(TestResponse)

namespace {

// Six followings in a fixed order. Tests pick rows by position in this list: row 0 is zhangwei,
// rows 1 and 2 are u2 and u3, and row 3 is u4. Reordering the entries breaks the mark, selection
// and confirm checks.
const QByteArray kFollowings = R"([
    {"uid":"zhangwei","username":"张伟","avatar":"","pinyin":"zhangwei"},
    {"uid":"u2","username":"张敏","avatar":"","pinyin":"zhangmin"},
    {"uid":"u3","username":"李娜","avatar":"","pinyin":"lina"},
    {"uid":"u4","username":"阿宝","avatar":"","pinyin":"abao"},
    {"uid":"u5","username":"AB俱乐部","avatar":"","pinyin":"julebu"},
    {"uid":"u6","username":"赵敏","avatar":"","pinyin":"zhaomin"}
])";

// Keeps the records' order, so comparing against a QStringList checks order as well as membership.
QStringList identifiers(const QList<VELObjectPtr> &records)
{
    QStringList ids;
    for (const VELObjectPtr &record : records)
        ids << UserProtocol::of(record)->identifier();
    return ids;
}

// Parses the JSON into new objects, separate from those the picker loads. Passing these as
// invitees checks that the picker recognises people without being handed its own objects.
QList<VELObjectPtr> records(const QByteArray &json)
{
    QList<VELObjectPtr> list;
    for (const auto &user :
         BrioBriefUserArray::arrayWithString(QString::fromUtf8(json))->objectArray())
        list.append(user);
    return list;
}

} // namespace

// The friend picker: where its accounts come from, narrowing them as the user types, the tokens
// of the chosen ones and what confirming sends back; and the users list's pages.
class tst_AddUsers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void filtering_data();
    void filtering();
    void sinaMatchesScreenNamesOnly();
    void openedWithInviteesShowsTheirTokensAndMarks();
    void backspaceSelectsThenRemovesTheLastToken();
    void rowsToggleAndReturnAddsTheOnlyMatch();
    void tokensWrapAndTheAreaStopsGrowing();
    void confirmSendsTheWholeChoice();
    void cachedFriendsShowWhileLoadingAndABadReplyKeepsThem();
    void failedLoads_data();
    void failedLoads();
    void loginReloads();
    void sinaFollowsEveryPage();
    void usersListPagesToTheEnd();

private:
    // velari true makes a picker over the service's followings; false makes one over the Weibo
    // list. Invitees go into the context before the view loads, and the returned picker is owned
    // by the first tab's stack.
    AddUsersController *open(bool velari, const QList<VELObjectPtr> &invitees = {});

    // Holds cert.pem and key.pem for the whole run; every Weibo TLS server in these tests reads
    // them from here.
    QTemporaryDir m_certificates;
    // Started once in initTestCase; only usersListPagesToTheEnd talks to it.
    StandIn m_service;
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TabBarController> m_tabs;
    // Installed as the static skin in init and unset in cleanup, after the controllers that use it
    // are gone.
    VELDefaultSkin m_skin;
};

void tst_AddUsers::initTestCase()
{
    // Made once per run, because each Weibo test starts its own TLS server with the same pair.
    QVERIFY(TestServer::makeSelfSignedCertificate(m_certificates.filePath("cert.pem"),
                                                  m_certificates.filePath("key.pem")));
    // On failure, the message carries the service's own error output.
    QVERIFY2(m_service.start(), qPrintable(m_service.errorOutput()));
}

void tst_AddUsers::init()
{
    m_home = std::make_unique<TestHome>();
    EVBaseViewController::setSkin(&m_skin);
    // Pins reachability to WiFi, so the network state seen by the controllers does not vary with
    // the machine.
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->listen());
    // The default reply. Tests that need another reply re-route this path before calling open().
    m_server->route("GET", "/brio/in/followings", TestResponse::json(kFollowings));
    // Has to follow listen(), because the server's URL (and port) is only known once it listens.
    pointServiceAt(m_server->url(QString()).toString());
    m_tabs = std::make_unique<TabBarController>(
            QList<TabBarController::Tab>{ { new EVBaseViewController, "A", kImageTabbarHotKey } });
    EVControllerFactory::sharedInstance().setTabBarController(m_tabs.get());
}

void tst_AddUsers::cleanup()
{
    // Detaches the factory before the tabs are destroyed, so it never holds a pointer to a deleted
    // tab bar.
    EVControllerFactory::sharedInstance().setTabBarController(nullptr);
    m_tabs.reset();
    m_server.reset();
    // Clears stored tokens between tests, so one test's login or Weibo token does not reach the
    // next.
    VELOAuthStore::sharedInstance().clear();
    m_home.reset();
    EVBaseViewController::setSkin(nullptr);
}

AddUsersController *tst_AddUsers::open(bool velari, const QList<VELObjectPtr> &invitees)
{
    auto *picker = new AddUsersController(velari);
    picker->setContext(
            { { EVBaseViewController::kContextInvitedPersonsKey, QVariant::fromValue(invitees) } });
    m_tabs->viewControllers().first()->push(picker, false);
    picker->loadViewIfNeeded();
    return picker;
}

void tst_AddUsers::filtering_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("matched");
    QTest::newRow("characters") << "张" << QStringList{ "zhangwei", "u2" };
    QTest::newRow("romanisation") << "zhang" << QStringList{ "zhangwei", "u2" };
    QTest::newRow("any case") << "ZHAO" << QStringList{ "u6" };
    QTest::newRow("pinyin and screen name") << "Ab" << QStringList{ "u4", "u5" };
    QTest::newRow("shared syllable") << "敏" << QStringList{ "u2", "u6" };
    QTest::newRow("identifier") << "u3" << QStringList{ "u3" };
    QTest::newRow("nothing") << "xyz" << QStringList();
}

void tst_AddUsers::filtering()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, matched);
    AddUsersController *picker = open(true);
    // The load is asynchronous, so this waits for all six followings before the overlay check.
    QTRY_COMPARE(picker->allFollowingArray().size(), 6);
    QCOMPARE(picker->overlayState(), EVBaseViewController::OverlayState::Hidden);
    picker->beginEditing();
    // beginEditing leaves only the marker in the field. Typed text follows the marker; for
    // example, "zhang" is sent as the marker plus z, zh, zha, zhan and zhang.
    QCOMPARE(picker->searchText(), AddUsersController::kMarker);
    // Typed letter by letter after the marker.
    for (qsizetype i = 1; i <= typed.size(); ++i)
        picker->searchTextEdited(AddUsersController::kMarker + typed.left(i));
    // Matches come out in list order. "Ab" finds u4 by pinyin and u5 by its screen name, and
    // "ZHAO" shows that case does not matter.
    QCOMPARE(identifiers(picker->matchedArray()), matched);
    // The table's row count follows the match list, and the no-match notice shows only when
    // nothing matched.
    QCOMPARE(picker->table()->dataSource()->rowCount(), matched.size());
    QCOMPARE(picker->isNoMatchVisible(), matched.isEmpty());
    // Bringing the field back to the marker alone restores all six rows.
    picker->searchTextEdited(AddUsersController::kMarker);
    QCOMPARE(picker->matchedArray().size(), 6);
    // The reply is kept for the next opening.
    QCOMPARE(VELFileCache::myVelariFollowingFileStr().toUtf8(), kFollowings);
}

void tst_AddUsers::sinaMatchesScreenNamesOnly()
{
    // The cache holds two Weibo users with zero cursors. Only id 11 has a pinyin field.
    QJsonArray users;
    users.append(QJsonObject{ { "id", 11 }, { "screen_name", "张伟" }, { "pinyin", "zhangwei" } });
    users.append(QJsonObject{ { "id", 12 }, { "screen_name", "Zhang" } });
    QVERIFY(VELFileCache::saveMySinaFollowingFileStr(
            QString::fromUtf8(QJsonDocument(QJsonObject{ { "users", users },
                                                         { "previous_cursor", 0 },
                                                         { "next_cursor", 0 } })
                                      .toJson())));
    // No Weibo token is stored in this test, so the picker lists the cache without a request.
    AddUsersController *picker = open(false);
    // No bound account: nothing is asked of Weibo and the cached list shows.
    QCOMPARE(picker->overlayState(), EVBaseViewController::OverlayState::Hidden);
    QCOMPARE(picker->allFollowingArray().size(), 2);
    picker->filterContentForSearchText(QStringLiteral("zhang"));
    // "zhang" matches only id 12 by its screen name. Id 11's pinyin "zhangwei" is not searched.
    QCOMPARE(identifiers(picker->matchedArray()), QStringList{ "12" });
    picker->filterContentForSearchText(QStringLiteral("11"));
    // Ids are not searched either, unlike the identifier row of the service picker.
    QVERIFY(picker->matchedArray().isEmpty());
}

void tst_AddUsers::openedWithInviteesShowsTheirTokensAndMarks()
{
    // Records of an earlier load: the same people, other objects.
    AddUsersController *picker = open(true, records(kFollowings).mid(1, 2));
    // mid(1, 2) gives u2 and u3, so token 0 carries u2's name as its title.
    QCOMPARE(picker->tokens().size(), 2);
    QCOMPARE(picker->tokens().at(0).toMap().value("title").toString(), QStringLiteral("张敏"));
    // Tokens show at once; the rows need the load to finish before they can be marked.
    QTRY_COMPARE(picker->matchedArray().size(), 6);
    QList<bool> marks;
    for (int row = 0; row < 6; ++row) {
        UserListCell cell;
        picker->table()->prepareCell(&cell, row);
        marks << cell.hasCheckImage();
        // Each row's uid label starts with "(", and no row in the picker offers a follow button.
        QVERIFY(cell.uidText().startsWith(u'('));
        QVERIFY(!cell.hasFollowButton());
    }
    // Only rows 1 and 2 carry a check, the invitees u2 and u3 in list order.
    QCOMPARE(marks, (QList<bool>{ false, true, true, false, false, false }));
}

void tst_AddUsers::backspaceSelectsThenRemovesTheLastToken()
{
    // Starts with zhangwei and u2 as tokens 0 and 1.
    AddUsersController *picker = open(true, records(kFollowings).mid(0, 2));
    picker->beginEditing();
    // Backspace on the bare marker is taken over (true) while tokens exist. It selects the last
    // token, index 1, and gives focus to the screen.
    QVERIFY(picker->backspaceOnMarker());
    QCOMPARE(picker->selectedToken(), 1);
    QVERIFY(picker->screenHasFocus());
    QVERIFY(picker->tokens().at(1).toMap().value("selected").toBool());
    // The second backspace removes the selected token (u2), clears the selection and hands focus
    // back.
    picker->deleteBackward();
    QCOMPARE(identifiers(picker->choosedArray()), QStringList{ "zhangwei" });
    QCOMPARE(picker->selectedToken(), -1);
    QVERIFY(!picker->screenHasFocus());
    // Tapping a token twice selects then lets it go.
    picker->tapToken(0);
    QCOMPARE(picker->selectedToken(), 0);
    picker->tapToken(0);
    QCOMPARE(picker->selectedToken(), -1);
    QVERIFY(!picker->screenHasFocus());
    // A keyboard that deletes by emptying the field does the same as the key.
    picker->beginEditing();
    // An empty field counts as one backspace: the marker comes back and the last remaining token,
    // index 0, is selected.
    picker->searchTextEdited(QString());
    QCOMPARE(picker->searchText(), AddUsersController::kMarker);
    QCOMPARE(picker->selectedToken(), 0);
    picker->deleteBackward();
    QVERIFY(picker->choosedArray().isEmpty());
    // With nobody chosen the field's own backspace goes ahead.
    picker->beginEditing();
    // With no tokens left, returns false so the field's own deletion goes ahead.
    QVERIFY(!picker->backspaceOnMarker());
}

void tst_AddUsers::rowsToggleAndReturnAddsTheOnlyMatch()
{
    AddUsersController *picker = open(true);
    QTRY_COMPARE(picker->matchedArray().size(), 6);
    // "张" leaves zhangwei and u2, so row 1 here is u2.
    picker->searchTextEdited(AddUsersController::kMarker + "张");
    picker->table()->selectRow(1);
    QCOMPARE(identifiers(picker->choosedArray()), QStringList{ "u2" });
    // Choosing a row resets the search to the marker and shows all six again.
    QCOMPARE(picker->matchedArray().size(), 6);
    QCOMPARE(picker->searchText(), AddUsersController::kMarker);
    // Row 1 of the full list is u2 again, so this second tap takes u2 back off.
    picker->table()->selectRow(1);
    QVERIFY(picker->choosedArray().isEmpty());

    picker->searchTextEdited(AddUsersController::kMarker + "lina");
    // "lina" matches only u3, so return adds it and clears the search.
    picker->returnPressed();
    QCOMPARE(identifiers(picker->choosedArray()), QStringList{ "u3" });
    QCOMPARE(picker->searchText(), AddUsersController::kMarker);
    // Already chosen, or more than one match: return adds nobody.
    picker->searchTextEdited(AddUsersController::kMarker + "lina");
    picker->returnPressed();
    picker->searchTextEdited(AddUsersController::kMarker + "zhang");
    picker->returnPressed();
    QCOMPARE(identifiers(picker->choosedArray()), QStringList{ "u3" });
}

// Long names: two tokens a line. The area grows with the second line, then stays and scrolls.
void tst_AddUsers::tokensWrapAndTheAreaStopsGrowing()
{
    // Eight long names, p0 to p7, wide enough that only two tokens fit on a line.
    QJsonArray many;
    for (int i = 0; i < 8; ++i)
        many.append(QJsonObject{ { "uid", QString("p%1").arg(i) },
                                 { "username", QString("很长很长的朋友名字%1").arg(i) } });
    m_server->route("GET", "/brio/in/followings", TestResponse::json(QJsonDocument(many).toJson()));
    AddUsersController *picker = open(true);
    // With no tokens, the area is one line high (34) and the field starts at kGap.
    QCOMPARE(picker->tokenAreaHeight(), 34.0);
    QCOMPARE(picker->searchFieldFrame().x(), AddUsersController::kGap);
    QTRY_COMPARE(picker->matchedArray().size(), 8);
    QList<qreal> heights;
    for (int row = 0; row < 8; ++row) {
        picker->table()->selectRow(row);
        heights << picker->tokenAreaHeight();
    }
    // The heights start at 34, never shrink, and end at kGrowsUpTo. With content taller than three
    // lines, that cap means the area scrolls.
    QCOMPARE(heights.first(), 34.0);
    QCOMPARE(heights.last(), AddUsersController::kGrowsUpTo);
    QVERIFY(std::is_sorted(heights.cbegin(), heights.cend()));
    QVERIFY(picker->tokenContentHeight() > 3 * AddUsersController::kLineHeight);
    qreal lineY = -1;
    int lines = 0;
    // Each token ends within kAreaWidth minus kGap, and y only goes up. Each new y value counts as
    // one line.
    for (const QVariant &token : picker->tokens()) {
        const QVariantMap map = token.toMap();
        QVERIFY(map.value("x").toReal() + map.value("width").toReal()
                <= AddUsersController::kAreaWidth - AddUsersController::kGap);
        if (map.value("y").toReal() != lineY) {
            QVERIFY(map.value("y").toReal() > lineY);
            lineY = map.value("y").toReal();
            ++lines;
        }
    }
    QVERIFY(lines >= 3);
    // The field keeps at least its minimum width and sits inside the content height.
    QVERIFY(picker->searchFieldFrame().width() >= AddUsersController::kFieldMinimumWidth);
    QVERIFY(picker->searchFieldFrame().bottom() <= picker->tokenContentHeight());
}

// Confirming sends the whole choice, also when the user took everyone off; going back sends
// nothing.
void tst_AddUsers::confirmSendsTheWholeChoice()
{
    // Collects the userInfo of each add-invited-persons notification; the observer is removed at
    // the end because the lambda captures this local list.
    QList<QVariantMap> heard;
    NotificationCenter::defaultCenter().addObserver(
            this, kNotificationAddInvitedPersonsKey,
            [&heard](const Notification &notification) { heard << notification.userInfo; });
    // value() gives an empty map for an index not yet heard, so a missing notification compares as
    // an empty list instead of crashing.
    const auto sent = [&heard](int index) {
        return identifiers(
                heard.value(index).value(kUserInfoInvitedPersonsKey).value<QList<VELObjectPtr>>());
    };
    NavigationController *stack = m_tabs->viewControllers().first();
    AddUsersController *picker = open(true);
    QTRY_COMPARE(picker->matchedArray().size(), 6);
    // Rows 3 then 0 are sent as u4 then zhangwei, in the order they were chosen, not in list
    // order.
    picker->table()->selectRow(3);
    picker->table()->selectRow(0);
    picker->confirm();
    // Confirming pops the picker, leaving only the tab's root on the stack.
    QCOMPARE(stack->depth(), 1);
    QCOMPARE(heard.size(), 1);
    QCOMPARE(sent(0), (QStringList{ "u4", "zhangwei" }));

    picker = open(true, records(kFollowings).mid(0, 2));
    QTRY_COMPARE(picker->matchedArray().size(), 6);
    picker->table()->selectRow(0);
    picker->table()->selectRow(1);
    // Deselecting both invitees leaves the choice empty.
    QVERIFY(picker->choosedArray().isEmpty());
    picker->confirm();
    QCOMPARE(stack->depth(), 1);
    QCOMPARE(heard.size(), 2);
    // The key is present even with nobody chosen, so the receiver is told the choice is now empty.
    QVERIFY(heard.at(1).contains(kUserInfoInvitedPersonsKey));
    QCOMPARE(sent(1), QStringList());

    picker = open(true);
    picker->table()->selectRow(0);
    // Going back sends no notification, even with a row chosen.
    picker->navigatationDidBack();
    QCOMPARE(heard.size(), 2);
    NotificationCenter::defaultCenter().removeObserver(this);
}

void tst_AddUsers::cachedFriendsShowWhileLoadingAndABadReplyKeepsThem()
{
    QVERIFY(VELFileCache::saveMyVelariFollowingFileStr(QString::fromUtf8(kFollowings)));
    // A reply that is not JSON, delayed 400 ms, keeps the Loading overlay up long enough to see
    // the cached six rows.
    TestResponse slow = TestResponse::json("<html>not json</html>");
    slow.delayMs = 400;
    m_server->route("GET", "/brio/in/followings", slow);
    AddUsersController *picker = open(true);
    QCOMPARE(picker->overlayState(), EVBaseViewController::OverlayState::Loading);
    QCOMPARE(picker->matchedArray().size(), 6);
    // After the bad reply, the rows and the cached text stay as they were.
    QTRY_COMPARE(picker->overlayState(), EVBaseViewController::OverlayState::Hidden);
    QCOMPARE(picker->matchedArray().size(), 6);
    QCOMPARE(VELFileCache::myVelariFollowingFileStr().toUtf8(), kFollowings);
}

// A failed load keeps what the cache showed and says why; Weibo's token refusals also close the
// picker.
void tst_AddUsers::failedLoads_data()
{
    QTest::addColumn<bool>("velari");
    QTest::addColumn<TestResponse>("reply");
    QTest::addColumn<bool>("closes");
    // The service's own error leaves the picker open.
    QTest::newRow("service error") << true << TestResponse::json(R"({"code":1000})", 500) << false;
    // Of the Weibo rows, only the two token errors and the empty-bodied 401 close the picker. A
    // Weibo error with another code, or a reply without users, leaves it open.
    QTest::newRow("weibo expired token")
            << false << TestResponse::json(R"({"error":"expired_token","error_code":21327})", 401)
            << true;
    QTest::newRow("weibo bad token")
            << false
            << TestResponse::json(R"({"error":"invalid_access_token","error_code":21332})", 401)
            << true;
    QTest::newRow("weibo refusing the token without a body")
            << false << TestResponse::text("", 401) << true;
    QTest::newRow("weibo other error")
            << false << TestResponse::json(R"({"error":"busy","error_code":10003})", 503) << false;
    QTest::newRow("weibo reply without users")
            << false << TestResponse::json(R"({"next_cursor":0})") << false;
}

void tst_AddUsers::failedLoads()
{
    QFETCH(bool, velari);
    QFETCH(TestResponse, reply);
    QFETCH(bool, closes);
    TestServer weibo;
    QVERIFY(weibo.listenTls(m_certificates.filePath("cert.pem"),
                            m_certificates.filePath("key.pem")));
    // Each case first primes the cache for its kind, so the picker has rows to show before the
    // reply arrives.
    if (velari) {
        QVERIFY(VELFileCache::saveMyVelariFollowingFileStr(QString::fromUtf8(kFollowings)));
        m_server->route("GET", "/brio/in/followings", reply);
    } else {
        QJsonArray users;
        users.append(QJsonObject{ { "id", 11 }, { "screen_name", "张伟" } });
        QVERIFY(VELFileCache::saveMySinaFollowingFileStr(
                QString::fromUtf8(QJsonDocument(QJsonObject{ { "users", users } }).toJson())));
        // Points Weibo requests at the local TLS server, trusting the self-signed certificate.
        VELHosts::setOverride(QStringLiteral("http://127.0.0.1:9"), weibo.url(QString()).toString(),
                              m_certificates.filePath("cert.pem"));
        // Every Weibo request gets this case's reply.
        weibo.setHandler([reply](const TestRequest &) { return reply; });
        SinaweiboCredential credential = SinaweiboAuthorization::storedCredential();
        // A token valid for a day, so the picker does ask Weibo instead of showing only the cache.
        credential.setAccessToken("t0ken", QDateTime::currentDateTime().addDays(1), "5001");
        credential.save();
    }
    const QString cached = velari ? VELFileCache::myVelariFollowingFileStr()
                                  : VELFileCache::mySinaFollowingFileStr();
    NavigationController *stack = m_tabs->viewControllers().first();
    // The login request count from before opening, for comparison after the reply.
    const int logins = EVControllerFactory::sharedInstance().lastLoginRequest().count;
    AddUsersController *picker = open(velari);
    const qsizetype shown = picker->matchedArray().size();
    // The cached rows show before any reply.
    QVERIFY(shown > 0);
    // The long timeout leaves room for the TLS handshake and the reply.
    QTRY_VERIFY_WITH_TIMEOUT(picker->overlayState() != EVBaseViewController::OverlayState::Loading,
                             10000);
    QCOMPARE(stack->depth(), closes ? 1 : 2);
    // Weibo's refusals are no matter of the service's own login.
    if (!velari)
        QCOMPARE(EVControllerFactory::sharedInstance().lastLoginRequest().count, logins);
    // Whatever happened, the rows shown and the cache text are the same as before.
    QCOMPARE(picker->matchedArray().size(), shown);
    QCOMPARE(velari ? VELFileCache::myVelariFollowingFileStr()
                    : VELFileCache::mySinaFollowingFileStr(),
             cached);
}

void tst_AddUsers::loginReloads()
{
    AddUsersController *picker = open(true);
    // Opening makes exactly one request. The login-finished notification then brings a second, and
    // the overlay clears once it is answered.
    QTRY_COMPARE(m_server->requestCount(), 1);
    NotificationCenter::defaultCenter().postNotification(kNotificationLoginFinishedKey);
    QTRY_COMPARE(m_server->requestCount(), 2);
    QTRY_COMPARE(picker->overlayState(), EVBaseViewController::OverlayState::Hidden);
}

// A first page of 200 with a cursor to 400 brings the page at 400, which is added to it.
void tst_AddUsers::sinaFollowsEveryPage()
{
    TestServer weibo;
    QVERIFY(weibo.listenTls(m_certificates.filePath("cert.pem"),
                            m_certificates.filePath("key.pem")));
    VELHosts::setOverride(QStringLiteral("http://127.0.0.1:9"), weibo.url(QString()).toString(),
                          m_certificates.filePath("cert.pem"));
    weibo.setHandler([](const TestRequest &request) {
        // The handler reads the cursor from the query. Cursor 0 returns 200 users with ids 0 to
        // 199 and next_cursor 400; cursor 400 returns 5 users with ids 400000 to 400004 and
        // next_cursor 0.
        const int cursor
                = QUrlQuery(QString::fromUtf8(request.query())).queryItemValue("cursor").toInt();
        QJsonArray users;
        const int count = cursor == 0 ? 200 : 5;
        for (int i = 0; i < count; ++i)
            users.append(QJsonObject{ { "id", cursor * 1000 + i },
                                      { "screen_name", QString("友%1").arg(cursor * 1000 + i) } });
        return TestResponse::json(
                QJsonDocument(QJsonObject{ { "users", users },
                                           // Weibo's: the cursor of the page before.
                                           { "previous_cursor", 0 },
                                           { "next_cursor", cursor == 0 ? 400 : 0 },
                                           { "total_number", 205 } })
                        .toJson());
    });
    // A stored token valid for a day lets the picker ask Weibo.
    SinaweiboCredential credential = SinaweiboAuthorization::storedCredential();
    credential.setAccessToken("t0ken", QDateTime::currentDateTime().addDays(1), "5001");
    credential.save();

    AddUsersController *picker = open(false);
    // 200 + 5 = 205 users, the second page appended after the first.
    QTRY_COMPARE(picker->allFollowingArray().size(), 205);
    QCOMPARE(picker->matchedArray().size(), 205);
    // The last user is 400 * 1000 + 4, which shows the cursor-400 page came second.
    QCOMPARE(UserProtocol::of(picker->allFollowingArray().constLast())->identifier(), "400004");
    QStringList cursors;
    for (const TestRequest &request : weibo.requests())
        cursors << QUrlQuery(QString::fromUtf8(request.query())).queryItemValue("cursor");
    // Only two requests are made, for cursors 0 and 400; a next_cursor of 0 stops the paging.
    QCOMPARE(cursors, (QStringList{ "0", "400" }));
    QCOMPARE(picker->overlayState(), EVBaseViewController::OverlayState::Hidden);
}

// The sample account follows 34 people: a page of 20, then the last 14, then no more.
void tst_AddUsers::usersListPagesToTheEnd()
{
    // Points the client at the StandIn service and logs in as its sample account.
    m_service.configureClient();
    QVERIFY(m_service.logIn("xiaoming", "velari2026"));
    // Registers the screen, then has the factory build the list for user 1001. qobject_cast yields
    // null if the factory returns another type, which the next check catches.
    auto *list = qobject_cast<VELUsersListController *>([] {
        EVControllerFactory::sharedInstance().registerScreen(
                QStringLiteral("velUsersListController"),
                [] { return new VELUsersListController; });
        return EVControllerFactory::sharedInstance().velUsersListControllerWithUserId(
                QStringLiteral("1001"));
    }());
    QVERIFY(list);
    NavigationController *stack = m_tabs->viewControllers().first();
    stack->push(list, false);
    list->loadViewIfNeeded();
    // The first page fills 20 rows and reports a next page, with nextStart reading 2.
    QTRY_COMPARE_WITH_TIMEOUT(list->dataSource()->rowCount(), 20, 10000);
    QVERIFY(list->dataSource()->hasNextPage());
    QCOMPARE(list->dataSource()->nextStart(), std::optional<qint64>(2));
    list->loadMorePage();
    QTRY_COMPARE_WITH_TIMEOUT(list->dataSource()->rowCount(), 34, 10000);
    QVERIFY(!list->dataSource()->hasNextPage());
    QStringList ids;
    for (const VELObjectPtr &row : list->dataSource()->dataArray())
        ids << UserProtocol::of(row)->identifier();
    // 34 distinct ids after removing duplicates shows the second page repeated nothing from the
    // first.
    ids.removeDuplicates();
    QCOMPARE(ids.size(), 34);
    QVERIFY(!list->noDataTipVisible());

    // A row opens the same list for that account, without the tab bar.
    list->tableView()->selectRow(0);
    // The stack holds the tab root, this list and the new one.
    QCOMPARE(stack->depth(), 3);
    auto *next = qobject_cast<VELUsersListController *>(stack->topController());
    QVERIFY(next);
    // The new list is for the first row's account and hides the bottom bar.
    QCOMPARE(next->userId(), ids.first());
    QVERIFY(next->hidesBottomBarWhenPushed());
}

QTEST_MAIN(tst_AddUsers)
#include "tst_addusers.moc"
