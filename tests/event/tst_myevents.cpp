#include "ServiceAt.h"
#include "StandIn.h"
#include "TestHome.h"
#include "TestServer.h"
#include "account/LoginController.h"
#include "api/VELEventArray.h"
#include "api/VELHosts.h"
#include "api/VELOAuthStore.h"
#include "api/VELService.h"
#include "discovery/EventListCell.h"
#include "event/MyEventsController.h"
#include "platform/Clock.h"
#include "platform/LocalizedStrings.h"
#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/NotificationNames.h"
#include "shell/TabBarController.h"
#include "stat/VELAnalyticsSDK.h"
#include "storage/AppContext.h"
#include "storage/VELFileCache.h"
#include "theme/VELSkin.h"
#include "theme/VELSkinKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// A screen standing for the detail screen: it shows which event it was given.
class DetailScreen : public EVBaseViewController
{
public:
    QString eventId() const
    {
        const auto event = contextRecord<VELEvent>(kContextEventKey);
        return event ? event->identifier() : QString();
    }
};

// A page of participated events, each on the day given (days from today).
QByteArray participatedPage(const QList<int> &days)
{
    QJsonArray events;
    for (int i = 0; i < days.size(); ++i) {
        const QDate day = QDate::currentDate().addDays(days.at(i));
        events.append(QJsonObject{
                { "id", QString::number(900 + i) },
                { "title", QStringLiteral("活动 %1").arg(i) },
                { "begin_time", day.addDays(-10).toString(Qt::ISODate) + " 10:00:00" },
                { "end_time",
                  QDate::currentDate().addDays(30).toString(Qt::ISODate) + " 18:00:00" },
                { "participate_date", day.toString(Qt::ISODate) },
                { "status", "participate" } });
    }
    return QJsonDocument(QJsonObject{ { "start", 0 },
                                      { "count", events.size() },
                                      { "total", events.size() },
                                      { "events", events } })
            .toJson(QJsonDocument::Compact);
}

// A page of events, each on the day given (days from today), none for an event without one.
QByteArray eventsOnDays(const QList<std::optional<int>> &days)
{
    QJsonArray events;
    for (int i = 0; i < days.size(); ++i) {
        QJsonObject event{ { "id", QString::number(700 + i) }, { "status", "wish" } };
        if (days.at(i))
            event.insert("participate_date",
                         QDate::currentDate().addDays(*days.at(i)).toString(Qt::ISODate));
        events.append(event);
    }
    return QJsonDocument(QJsonObject{ { "start", 0 },
                                      { "count", events.size() },
                                      { "total", events.size() },
                                      { "events", events } })
            .toJson(QJsonDocument::Compact);
}

} // namespace

// The my-events tab against the service stand-in: the login gate, the three lists and their
// stored pages, the refresh flags, pushes, logout.
class tst_MyEvents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loggedOutShowsTheLoginGate();
    void statusChangeFlags_data();
    void statusChangeFlags();
    void participatedSections();
    void pushForAListedEvent();
    void pushForAnEventNotListed();
    void offlineShowsTheStoredLists();
    void logoutEmptiesEveryList();
    void segmentChangeCancelsTheLoad();
    void cutShortLoadMoreLeavesTheListUsable();
    void pushGivenUpWithItsList();
    void eachListKeepsItsOwnVisibility();
    void logoutBeforeTheTabShowed();
    void anotherUserStartsEmpty();
    void changeDuringALoadMarksTheListAgain();
    void wishedListOrder();
    void nextPageKeepsTheMark();
    void statistics_data();
    void statistics();

private:
    MyEventsController *show();
    bool logIn();
    int logged(const QString &pathStart) const;
    // Shows each segment once and waits for its list, back on the participated one.
    void loadEverySegment(MyEventsController *screen);

    StandIn m_service;
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TabBarController> m_tabs;
    VELDefaultSkin m_skin;
};

void tst_MyEvents::initTestCase()
{
    QVERIFY2(m_service.startWithRequestLog(), qPrintable(m_service.errorOutput()));
}

void tst_MyEvents::init()
{
    m_home = std::make_unique<TestHome>();
    EVBaseViewController::setSkin(&m_skin);
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    m_service.configureClient();
    EVControllerFactory &factory = EVControllerFactory::sharedInstance();
    factory.registerScreen(QStringLiteral("eventController"), [] { return new DetailScreen; });
    factory.setLoginPresenter([](TabBarController *parent, bool backToHot, const QString &) {
        LoginController::showModal(parent, backToHot);
    });
    factory.registerScreen(QStringLiteral("myEventsController"),
                           [] { return new MyEventsController; });
    m_tabs = std::make_unique<TabBarController>(QList<TabBarController::Tab>{
            { new EVBaseViewController, "A", kImageTabbarHotKey },
            { new EVBaseViewController, "B", kImageTabbarCategoryKey },
            { new MyEventsController, "C", kImageTabbarMyEventKey } });
    factory.setTabBarController(m_tabs.get());
}

void tst_MyEvents::cleanup()
{
    if (m_tabs->modalController())
        m_tabs->dismissModal();
    EVControllerFactory::sharedInstance().setTabBarController(nullptr);
    m_tabs.reset();
    VELOAuthStore::sharedInstance().clear();
    m_home.reset();
    EVBaseViewController::setSkin(nullptr);
}

bool tst_MyEvents::logIn()
{
    if (!m_service.logIn(QStringLiteral("xiaoming@velari.com"), QStringLiteral("velari2026")))
        return false;
    AppContext::sharedInstance().updateContext();
    return true;
}

MyEventsController *tst_MyEvents::show()
{
    m_tabs->setSelectedIndex(2);
    return qobject_cast<MyEventsController *>(m_tabs->viewControllers().at(2)->rootController());
}

int tst_MyEvents::logged(const QString &pathStart) const
{
    int count = 0;
    for (const QJsonObject &line : m_service.loggedRequests())
        count += line.value("path").toString().startsWith(pathStart) ? 1 : 0;
    return count;
}

void tst_MyEvents::loadEverySegment(MyEventsController *screen)
{
    for (int segment : { 1, 2, 0 }) {
        screen->touchDownAtSegmentIndex(screen->segmentedControl(), segment);
        QTRY_VERIFY(!screen->currentRequest());
    }
}

// Nobody logged in: the login screen comes up with back-to-hot, the segments and the settings
// button are off, and cancelling the login goes back to the first tab.
void tst_MyEvents::loggedOutShowsTheLoginGate()
{
    const int before = logged("/v2/event/user_");
    MyEventsController *screen = show();
    QVERIFY(screen);
    NavigationController *modal = m_tabs->modalController();
    QVERIFY(modal);
    auto *login = qobject_cast<LoginController *>(modal->rootController());
    QVERIFY(login);
    QVERIFY(login->isBackToHotWhenDismiss());
    for (VELButton *button : screen->segmentedControl()->buttons())
        QVERIFY(!button->isEnabled());
    QVERIFY(!screen->rightButtonEnabled());
    // A push has no list of the user's to look in.
    screen->enterFromNotificationWithEventId(QStringLiteral("20000001"));
    login->dismissLoginController();
    QTRY_COMPARE(m_tabs->selectedIndex(), 0);
    QVERIFY(!m_tabs->modalController());
    QTest::qWait(100);
    QCOMPARE(logged("/v2/event/user_"), before);
}

void tst_MyEvents::statusChangeFlags_data()
{
    QTest::addColumn<QString>("oldStatus");
    QTest::addColumn<QString>("newStatus");
    QTest::addColumn<bool>("participated");
    QTest::addColumn<bool>("wished");
    QTest::newRow("wish") << ""
                          << "wish" << false << true;
    QTest::newRow("unwish") << "wish"
                            << "" << false << true;
    QTest::newRow("participate a wished event") << "wish"
                                                << "participate" << true << true;
    QTest::newRow("participate") << ""
                                 << "participate" << true << false;
    QTest::newRow("unparticipate") << "participate"
                                   << "" << true << false;
}

// A wish or participation changed elsewhere marks the lists it touches, by the old status and
// the new one; the screen on show reloads what is marked.
void tst_MyEvents::statusChangeFlags()
{
    QFETCH(QString, oldStatus);
    QFETCH(QString, newStatus);
    QFETCH(bool, participated);
    QFETCH(bool, wished);
    QVERIFY(logIn());
    MyEventsController *screen = show();
    QTRY_VERIFY(!screen->currentRequest());
    loadEverySegment(screen);
    QVERIFY(!screen->isNeedRefresh(MyEventsController::Participated));
    QVERIFY(!screen->isNeedRefresh(MyEventsController::Wished));
    m_tabs->setSelectedIndex(0);

    NotificationCenter::defaultCenter().postNotification(
            kNotificationChangeEventStatusKey,
            { { kOldEventStatusKey, oldStatus }, { kNewEventStatusKey, newStatus } });
    QCOMPARE(screen->isNeedRefresh(MyEventsController::Participated), participated);
    QCOMPARE(screen->isNeedRefresh(MyEventsController::Wished), wished);
    QVERIFY(!screen->isNeedRefresh(MyEventsController::Tickets));

    // Back on the tab (participated segment), a marked participated list loads again.
    const int before = logged("/v2/event/user_participated/");
    show();
    QTRY_VERIFY(!screen->currentRequest());
    QCOMPARE(logged("/v2/event/user_participated/"), before + (participated ? 1 : 0));
    QVERIFY(!screen->isNeedRefresh(MyEventsController::Participated));
    // And the wished segment, shown next, reloads when it is marked.
    const int wishedBefore = logged("/v2/event/user_wished/");
    screen->touchDownAtSegmentIndex(screen->segmentedControl(), MyEventsController::Wished);
    QCOMPARE(VELAnalyticsSDK::sharedInstance().calls().constLast().label, "WishedClick");
    QTRY_VERIFY(!screen->currentRequest());
    QCOMPARE(logged("/v2/event/user_wished/"), wishedBefore + (wished ? 1 : 0));
    QVERIFY(!screen->isNeedRefresh(MyEventsController::Wished));
}

// Two past and three upcoming participation days: two sections of three and two rows, the past
// ones under the "已过期" header and marked expired.
void tst_MyEvents::participatedSections()
{
    TestServer server;
    QVERIFY(server.listen());
    server.route("GET", "/v2/event/user_participated/0",
                 TestResponse::json(participatedPage({ -3, 2, -1, 1, 5 })));
    pointServiceAt(server.url(QString()).toString());
    VELOAuthStore::sharedInstance().clear();
    MyEventsController *screen = show();
    // The login screen is up; the list loads anyway once asked for.
    screen->loadData();
    QTRY_VERIFY(!screen->currentRequest());
    ParticipatedEventsDataSource *rows = screen->participantDataSource();
    QCOMPARE(rows->rowCount(), 5);
    QCOMPARE(rows->numberOfSections(), 2);
    QCOMPARE(rows->numberOfRowsInSection(0), 3);
    QCOMPARE(rows->numberOfRowsInSection(1), 2);
    QCOMPARE(rows->titleForHeaderInSection(screen->participantListView(), 1),
             QStringLiteral("已过期"));
    QCOMPARE(rows->heightForHeaderInSection(screen->participantListView(), 1), 30);
    QCOMPARE(rows->heightForHeaderInSection(screen->participantListView(), 0), 0);
    for (int row = 0; row < 5; ++row) {
        EventListCell cell;
        rows->prepareCell(screen->participantListView(), row, &cell);
        QCOMPARE(cell.hasExpired(), row >= 3);
        QCOMPARE(rows->eventAt(row)->participateDate() < QDateTime(QDate::currentDate(), {}),
                 row >= 3);
    }
    m_service.configureClient();
}

// A push for an event in the participated list opens it at once, without a request.
void tst_MyEvents::pushForAListedEvent()
{
    QVERIFY(logIn());
    MyEventsController *screen = show();
    QTRY_VERIFY(!screen->currentRequest() && screen->participantDataSource()->rowCount() > 0);
    const QString id = screen->participantDataSource()->eventAt(1)->identifier();
    const int before = int(m_service.loggedRequests().size());
    screen->enterFromNotificationWithEventId(id);
    NavigationController *navigation = m_tabs->viewControllers().at(2);
    QCOMPARE(navigation->depth(), 2);
    QCOMPARE(static_cast<DetailScreen *>(navigation->topController())->eventId(), id);
    QVERIFY(navigation->topController()->hidesBottomBarWhenPushed());
    QTest::qWait(200);
    QCOMPARE(int(m_service.loggedRequests().size()), before);
}

// A push for an event not listed yet loads the participated list, then opens the event.
void tst_MyEvents::pushForAnEventNotListed()
{
    QVERIFY(logIn());
    // The stand-in's participated list, as another screen would see it.
    MyEventsController *probe = show();
    QTRY_VERIFY(!probe->currentRequest() && probe->participantDataSource()->rowCount() > 0);
    const QString id = probe->participantDataSource()->eventAt(0)->identifier();

    auto *screen = new MyEventsController;
    NavigationController navigation(screen);
    const int before = logged("/v2/event/user_participated/");
    screen->enterFromNotificationWithEventId(id);
    QCOMPARE(navigation.depth(), 1);
    QTRY_COMPARE(navigation.depth(), 2);
    QCOMPARE(logged("/v2/event/user_participated/"), before + 1);
    QCOMPARE(static_cast<DetailScreen *>(navigation.topController())->eventId(), id);
}

// With the service out of reach and nothing loaded, each segment shows the page it stored last,
// and the tip offers a retry.
void tst_MyEvents::offlineShowsTheStoredLists()
{
    QVERIFY(logIn());
    MyEventsController *screen = show();
    QTRY_VERIFY(!screen->currentRequest());
    loadEverySegment(screen);
    const int counts[]
            = { screen->participantDataSource()->rowCount(),
                screen->wishingDataSource()->rowCount(), screen->ticketsDataSource()->rowCount() };
    for (int count : counts)
        QVERIFY(count > 0);

    pointServiceAt(QStringLiteral("http://127.0.0.1:1"));
    m_tabs.reset();
    m_tabs = std::make_unique<TabBarController>(QList<TabBarController::Tab>{
            { new EVBaseViewController, "A", kImageTabbarHotKey },
            { new EVBaseViewController, "B", kImageTabbarCategoryKey },
            { new MyEventsController, "C", kImageTabbarMyEventKey } });
    EVControllerFactory::sharedInstance().setTabBarController(m_tabs.get());
    MyEventsController *offline = show();
    for (int segment : { 0, 1, 2 }) {
        offline->touchDownAtSegmentIndex(offline->segmentedControl(), segment);
        QTRY_VERIFY(!offline->currentRequest());
        QCOMPARE(offline->dataSourceOf(segment)->rowCount(), counts[segment]);
        QVERIFY(offline->isListVisible());
        QVERIFY(offline->noDataTipView()->isErrorMode());
        QVERIFY(offline->isNeedRefresh(segment));
    }
    m_service.configureClient();
}

// Logout empties the three lists and their stored pages: the next user sees nothing of them.
void tst_MyEvents::logoutEmptiesEveryList()
{
    QVERIFY(logIn());
    MyEventsController *screen = show();
    QTRY_VERIFY(!screen->currentRequest());
    loadEverySegment(screen);
    QVERIFY(!VELFileCache::myTicketsFileStr().isEmpty());
    VELOAuthStore::sharedInstance().clear();
    NotificationCenter::defaultCenter().postNotification(kNotificationLogoutFinishedKey);
    for (int segment : { 0, 1, 2 })
        QCOMPARE(screen->dataSourceOf(segment)->rowCount(), 0);
    QVERIFY(VELFileCache::myParticipateEventsFileStr().isEmpty());
    QVERIFY(VELFileCache::myWishEventsFileStr().isEmpty());
    QVERIFY(VELFileCache::myTicketsFileStr().isEmpty());
    QVERIFY(!screen->isListVisible());
    QVERIFY(screen->noDataTipVisible());
    QCOMPARE(screen->noDataTipView()->text(), LocalizedStrings::text("lsNoData"));
    for (VELButton *button : screen->segmentedControl()->buttons())
        QVERIFY(!button->isEnabled());
    screen->touchDownAtSegmentIndex(screen->segmentedControl(), MyEventsController::Tickets);
    QVERIFY(!screen->currentRequest());
    QVERIFY(!screen->isListVisible());
    QCOMPARE(screen->noDataTipView()->text(), LocalizedStrings::text("lsNoTicket"));
}

// A segment change drops the load in flight: its reply never lands and its list stays marked.
void tst_MyEvents::segmentChangeCancelsTheLoad()
{
    QVERIFY(logIn());
    MyEventsController *screen = show();
    QTRY_VERIFY(!screen->currentRequest());
    screen->touchDownAtSegmentIndex(screen->segmentedControl(), 1);
    QVERIFY(screen->currentRequest());
    const int reported = int(VELAnalyticsSDK::sharedInstance().calls().size());
    screen->touchDownAtSegmentIndex(screen->segmentedControl(), 2);
    QVERIFY(screen->isNeedRefresh(MyEventsController::Wished));
    QCOMPARE(VELAnalyticsSDK::sharedInstance().calls().size(), reported + 1);
    QCOMPARE(VELAnalyticsSDK::sharedInstance().calls().constLast().label, "MyTicketClick");
    QTRY_VERIFY(!screen->currentRequest());
    QTest::qWait(200);
    QCOMPARE(screen->wishingDataSource()->rowCount(), 0);
    QVERIFY(screen->isNeedRefresh(MyEventsController::Wished));
    QVERIFY(!screen->isNeedRefresh(MyEventsController::Tickets));
    QVERIFY(screen->ticketsDataSource()->rowCount() > 0);
}

// A next page cut short by a segment change leaves the list taking pulls and drags again.
void tst_MyEvents::cutShortLoadMoreLeavesTheListUsable()
{
    QVERIFY(logIn());
    MyEventsController *screen = show();
    QTRY_VERIFY(!screen->currentRequest());
    ParticipatedEventsDataSource *rows = screen->participantDataSource();
    rows->startLoadMoreLoading();
    QVERIFY(rows->isLoadMoreLoading());
    QVERIFY(screen->currentRequest());
    screen->touchDownAtSegmentIndex(screen->segmentedControl(), MyEventsController::Wished);
    QTRY_VERIFY(!rows->isLoadMoreLoading());
    QTRY_VERIFY(!screen->currentRequest());
    screen->touchDownAtSegmentIndex(screen->segmentedControl(), MyEventsController::Participated);
    rows->startRefreshLoading();
    QVERIFY(rows->isRefreshLoading());
    QVERIFY(screen->currentRequest());
    QTRY_VERIFY(!rows->isRefreshLoading());
}

// A push still waiting for the participated list is given up when the user leaves the list: the
// next load of it opens nothing.
void tst_MyEvents::pushGivenUpWithItsList()
{
    QVERIFY(logIn());
    MyEventsController *probe = show();
    QTRY_VERIFY(!probe->currentRequest() && probe->participantDataSource()->rowCount() > 0);
    const QString listed = probe->participantDataSource()->eventAt(0)->identifier();

    auto *screen = new MyEventsController;
    NavigationController navigation(screen);
    screen->enterFromNotificationWithEventId(listed);
    QVERIFY(screen->currentRequest());
    screen->touchDownAtSegmentIndex(screen->segmentedControl(), MyEventsController::Wished);
    screen->touchDownAtSegmentIndex(screen->segmentedControl(), MyEventsController::Participated);
    screen->loadData();
    QTRY_VERIFY(!screen->currentRequest());
    QVERIFY(screen->participantDataSource()->rowCount() > 0);
    QTest::qWait(100);
    QCOMPARE(navigation.depth(), 1);
    // The same screen still opens a push that arrives later.
    screen->enterFromNotificationWithEventId(listed);
    QCOMPARE(navigation.depth(), 2);
}

// Each segment shows its own list or its own tip: a list on its way does not borrow the rows of
// the one shown before it.
void tst_MyEvents::eachListKeepsItsOwnVisibility()
{
    QVERIFY(logIn());
    MyEventsController *screen = show();
    QTRY_VERIFY(!screen->currentRequest());
    QVERIFY(screen->isListVisible());
    screen->touchDownAtSegmentIndex(screen->segmentedControl(), MyEventsController::Wished);
    QVERIFY(screen->currentRequest());
    QVERIFY(!screen->isListVisible());
    QTRY_VERIFY(!screen->currentRequest());
    QVERIFY(screen->isListVisible());
    screen->touchDownAtSegmentIndex(screen->segmentedControl(), MyEventsController::Participated);
    QVERIFY(screen->isListVisible());
}

// A logout empties the stored pages even when the tab was never shown in this run.
void tst_MyEvents::logoutBeforeTheTabShowed()
{
    const QString page = QString::fromUtf8(participatedPage({ 1 }));
    QVERIFY(VELFileCache::saveMyParticipateEventsFileStr(page));
    QVERIFY(VELFileCache::saveMyWishEventsFileStr(page));
    QVERIFY(VELFileCache::saveMyTicketsFileStr(QStringLiteral(R"({"total":0,"orders":[]})")));
    auto *screen
            = qobject_cast<MyEventsController *>(m_tabs->viewControllers().at(2)->rootController());
    QVERIFY(!screen->isViewLoaded());
    NotificationCenter::defaultCenter().postNotification(kNotificationLogoutFinishedKey);
    QVERIFY(VELFileCache::myParticipateEventsFileStr().isEmpty());
    QVERIFY(VELFileCache::myWishEventsFileStr().isEmpty());
    QVERIFY(VELFileCache::myTicketsFileStr().isEmpty());
}

// Another user logging in sees none of the previous user's rows or stored pages, even before
// (or without) a reply for him.
void tst_MyEvents::anotherUserStartsEmpty()
{
    QVERIFY(logIn());
    MyEventsController *screen = show();
    QTRY_VERIFY(!screen->currentRequest());
    loadEverySegment(screen);
    QVERIFY(!VELFileCache::myTicketsFileStr().isEmpty());

    QVERIFY(m_service.logIn(QStringLiteral("lily@velari.com"), QStringLiteral("lily2026")));
    NotificationCenter::defaultCenter().postNotification(kNotificationLoginFinishedKey);
    QCOMPARE(AppContext::sharedInstance().userId(), qint64(1002));
    for (int segment : { 0, 1, 2 })
        QCOMPARE(screen->dataSourceOf(segment)->rowCount(), 0);
    QVERIFY(VELFileCache::myTicketsFileStr().isEmpty());
    QVERIFY(VELFileCache::myWishEventsFileStr().isEmpty());
    QVERIFY(screen->isNeedRefresh(MyEventsController::Tickets));
    QVERIFY(screen->currentRequest());
    QVERIFY(screen->currentRequest()->url().path().endsWith("/1002"));
    QTRY_VERIFY(!screen->currentRequest());
}

// A wish or participation changed while that list is on its way: the older reply does not
// clear the mark, so the list loads again when it shows next.
void tst_MyEvents::changeDuringALoadMarksTheListAgain()
{
    QVERIFY(logIn());
    MyEventsController *screen = show();
    QVERIFY(screen->currentRequest());
    NotificationCenter::defaultCenter().postNotification(
            kNotificationChangeEventStatusKey,
            { { kOldEventStatusKey, QString() },
              { kNewEventStatusKey, VELEvent::kParticipatedStatus } });
    QTRY_VERIFY(!screen->currentRequest());
    QVERIFY(screen->isNeedRefresh(MyEventsController::Participated));
    const int before = logged("/v2/event/user_participated/");
    m_tabs->setSelectedIndex(0);
    show();
    QTRY_COMPARE(logged("/v2/event/user_participated/"), before + 1);
    QTRY_VERIFY(!screen->currentRequest());
    QVERIFY(!screen->isNeedRefresh(MyEventsController::Participated));
}

// The wished events are shown by their days: upcoming days first, then events without one, the
// past last, whatever order the service sent.
void tst_MyEvents::wishedListOrder()
{
    TestServer server;
    QVERIFY(server.listen());
    server.route("GET", "/v2/event/user_wished/0",
                 TestResponse::json(eventsOnDays({ -2, std::nullopt, 5, 1, -4 })));
    pointServiceAt(server.url(QString()).toString());
    VELOAuthStore::sharedInstance().clear();
    MyEventsController *screen = show();
    screen->touchDownAtSegmentIndex(screen->segmentedControl(), MyEventsController::Wished);
    screen->loadData();
    QTRY_VERIFY(!screen->currentRequest());
    QStringList order;
    for (int row = 0; row < screen->wishingDataSource()->rowCount(); ++row)
        order << screen->wishingDataSource()->eventAt(row)->identifier();
    QCOMPARE(order, QStringList({ "703", "702", "701", "704", "700" }));
    m_service.configureClient();
}

// A mark made after the first page is owed to a reload of the list: the next page appended
// meanwhile does not clear it.
void tst_MyEvents::nextPageKeepsTheMark()
{
    TestServer server;
    QVERIFY(server.listen());
    server.setHandler([](const TestRequest &request) {
        const bool next = request.query().contains("start=1");
        const QJsonObject event{ { "id", next ? "802" : "801" }, { "status", "wish" } };
        return TestResponse::json(QJsonDocument(QJsonObject{ { "start", next ? 1 : 0 },
                                                             { "count", 1 },
                                                             { "total", 2 },
                                                             { "events", QJsonArray{ event } } })
                                          .toJson(QJsonDocument::Compact));
    });
    pointServiceAt(server.url(QString()).toString());
    VELOAuthStore::sharedInstance().clear();
    MyEventsController *screen = show();
    screen->touchDownAtSegmentIndex(screen->segmentedControl(), MyEventsController::Wished);
    screen->loadData();
    QTRY_VERIFY(!screen->currentRequest());
    QVERIFY(!screen->isNeedRefresh(MyEventsController::Wished));
    NotificationCenter::defaultCenter().postNotification(
            kNotificationChangeEventStatusKey,
            { { kOldEventStatusKey, QString() }, { kNewEventStatusKey, VELEvent::kWishedStatus } });
    QVERIFY(screen->isNeedRefresh(MyEventsController::Wished));
    screen->loadMorePage();
    QTRY_VERIFY(!screen->currentRequest());
    QCOMPARE(screen->wishingDataSource()->rowCount(), 2);
    QVERIFY(screen->isNeedRefresh(MyEventsController::Wished));
    // The reload takes the mark.
    screen->loadData();
    QTRY_VERIFY(!screen->currentRequest());
    QVERIFY(!screen->isNeedRefresh(MyEventsController::Wished));
    m_service.configureClient();
}

void tst_MyEvents::statistics_data()
{
    QTest::addColumn<int>("segment");
    QTest::addColumn<QString>("label");
    QTest::newRow("wished") << int(MyEventsController::Wished) << "WishedClick";
    QTest::newRow("tickets") << int(MyEventsController::Tickets) << "MyTicketClick";
    QTest::newRow("participated") << int(MyEventsController::Participated) << "ParticipatedClick";
    QTest::newRow("settings") << -1 << "SettingsButton";
}

// Each segment touched, and the settings button, is reported once on the my-events page; a touch
// on the segment already shown is not.
void tst_MyEvents::statistics()
{
    QFETCH(int, segment);
    QFETCH(QString, label);
    QVERIFY(logIn());
    MyEventsController *screen = show();
    QTRY_VERIFY(!screen->currentRequest());
    if (segment == MyEventsController::Participated)
        screen->touchDownAtSegmentIndex(screen->segmentedControl(), MyEventsController::Wished);
    const auto reported = [&label] {
        const auto calls = VELAnalyticsSDK::sharedInstance().calls();
        return std::count_if(calls.begin(), calls.end(), [&label](const auto &call) {
            return call.name == u"MyEventsPage" && call.label == label;
        });
    };
    const auto before = reported();
    if (segment < 0) {
        EVControllerFactory::sharedInstance().registerScreen(
                QStringLiteral("settingsController"), [] { return new EVBaseViewController; });
        screen->triggerRightButton();
    } else {
        screen->touchDownAtSegmentIndex(screen->segmentedControl(), segment);
        screen->touchDownAtSegmentIndex(screen->segmentedControl(), segment);
    }
    QCOMPARE(reported(), before + 1);
}

QTEST_MAIN(tst_MyEvents)
#include "tst_myevents.moc"
