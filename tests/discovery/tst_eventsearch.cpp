#include "../discovery/ViewTestSupport.h"
#include "QuickItems.h"
#include "ServiceAt.h"
#include "StandIn.h"
#include "TestHome.h"
#include "TestServer.h"
#include "api/VELEventArray.h"
#include "api/VELHosts.h"
#include "api/VELService.h"
#include "api/VelariQueryEvent.h"
#include "discovery/EventBrowseController.h"
#include "discovery/EventSearchController.h"
#include "platform/Reachability.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/TabBarController.h"
#include "stat/VELAnalyticsSDK.h"
#include "storage/AppContext.h"
#include "storage/VELFileCache.h"
#include "theme/VELSkin.h"
#include "theme/VELSkinKeys.h"

#include <QInputMethodEvent>
#include <QJsonObject>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Velari_DiscoveryPlugin)
Q_IMPORT_QML_PLUGIN(Velari_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velari_StoragePlugin)

namespace {

const QString kBeijing = QStringLiteral("108288");
const QString kMusic = QStringLiteral("音乐");
// Every address of the stand-in's Beijing starts with the city's name, so at any hour of the day
// more than one page of its events is still on.
const QString kEveryBeijingEvent = QStringLiteral("北京");

int searchCount()
{
    const auto calls = VELAnalyticsSDK::sharedInstance().calls();
    return int(std::count_if(calls.begin(), calls.end(), [](const auto &call) {
        return call.name == u"SearchEventsPage" && call.label == u"search";
    }));
}

// A screen standing for the detail screen: it shows which event it was given.
class DetailScreen : public EVBaseViewController
{
public:
    VELEventPtr event() const { return contextRecord<VELEvent>(kContextEventKey); }
};

} // namespace

// The search screen against the service stand-in: what it shows before searching, what it sends
// and when, the list shared by the screen and the overlay, the detail opened from the results;
// and once in a real window from the browse tab's search button.
class tst_EventSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensOnTheStoredBrowseEventsThenSearches();
    void typingSendsNothing();
    void emptyBarLeavesTheKeywordOut();
    void loadMoreKeepsTheKeyword();
    void resultOpensOnThisStack();
    void failureKeepsTheRows();
    void cancelGivesTheListBack();
    void searchedFromTheBrowseTab();

private:
    EventSearchController *push();
    QList<QJsonObject> searches(qsizetype from = 0) const;
    EventSearchController *waitForSearchMode(EventSearchController *screen);

    StandIn m_service;
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TabBarController> m_tabs;
    VELDefaultSkin m_skin;
};

void tst_EventSearch::initTestCase()
{
    QVERIFY2(m_service.startWithRequestLog(), qPrintable(m_service.errorOutput()));
}

void tst_EventSearch::init()
{
    m_home = std::make_unique<TestHome>();
    EVBaseViewController::setSkin(&m_skin);
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    m_service.configureClient();
    AppContext::sharedInstance().setChoosedCity(
            VELLoc::objectWithDictionary(QJsonObject{ { "id", kBeijing }, { "name", "北京" } }));
    EVControllerFactory &factory = EVControllerFactory::sharedInstance();
    factory.registerScreen(QStringLiteral("eventSearchController"),
                           [] { return new EventSearchController; });
    factory.registerScreen(QStringLiteral("eventController"), [] { return new DetailScreen; });
    m_tabs = std::make_unique<TabBarController>(QList<TabBarController::Tab>{
            { new EVBaseViewController, "A", kImageTabbarHotKey },
            { new EventBrowseController, "B", kImageTabbarCategoryKey } });
    factory.setTabBarController(m_tabs.get());
}

void tst_EventSearch::cleanup()
{
    EVControllerFactory::sharedInstance().setTabBarController(nullptr);
    m_tabs.reset();
    m_home.reset();
    EVBaseViewController::setSkin(nullptr);
}

// The search screen pushed by the browse screen's search button, its view set up.
EventSearchController *tst_EventSearch::push()
{
    m_tabs->setSelectedIndex(1);
    NavigationController *navigation = m_tabs->viewControllers().at(1);
    auto *browse = qobject_cast<EventBrowseController *>(navigation->rootController());
    browse->goToEventSearchController();
    auto *screen = qobject_cast<EventSearchController *>(navigation->topController());
    if (screen && !screen->isViewVisible())
        return nullptr;
    return screen;
}

EventSearchController *tst_EventSearch::waitForSearchMode(EventSearchController *screen)
{
    if (!QTest::qWaitFor([screen] { return screen->searchController()->isActive(); }, 2000))
        return nullptr;
    return screen;
}

QList<QJsonObject> tst_EventSearch::searches(qsizetype from) const
{
    QList<QJsonObject> found;
    for (const QJsonObject &line : m_service.loggedRequests())
        if (line.value("path").toString() == u"/v2/event/search")
            found << line;
    return found.mid(from);
}

// Before any search the screen shows the default browse events it finds stored, and goes into
// search mode (the overlay owning the list, the keyboard asked for) 0.65 s after it is set up.
void tst_EventSearch::opensOnTheStoredBrowseEventsThenSearches()
{
    const VELEventPtr stored = m_service.findEvent(kBeijing, [](const VELEvent &) { return true; });
    QVERIFY(stored);
    const QString page = QStringLiteral(R"({"start":0,"count":1,"total":40,"events":[%1]})")
                                 .arg(stored->string());
    VELFileCache::saveEventBrowsedFileStr(page);
    const qsizetype sent = searches().size();

    NavigationController *navigation = m_tabs->viewControllers().at(1);
    qobject_cast<EventBrowseController *>(navigation->rootController())
            ->goToEventSearchController();
    auto *screen = qobject_cast<EventSearchController *>(navigation->topController());
    QVERIFY(screen);
    QVERIFY(screen->hidesBottomBarWhenPushed());
    QSignalSpy focus(screen, &EventSearchController::searchFocusRequested);
    screen->loadViewIfNeeded();
    QCOMPARE(screen->title(), "搜索");
    QCOMPARE(screen->dataSource()->rowCount(), 1);
    QCOMPARE(screen->dataSource()->eventAt(0)->identifier(), stored->identifier());
    QCOMPARE(screen->dataSource()->nextStart(), 1);
    QVERIFY(screen->dataSource()->hasCategoryLabel());
    QVERIFY(!screen->noDataTipVisible());

    QTest::qWait(450);
    QVERIFY(!screen->searchController()->isActive());
    QCOMPARE(screen->dataSource()->controller(), screen);
    QTRY_VERIFY(screen->searchController()->isActive());
    QCOMPARE(focus.size(), 1);
    QCOMPARE(screen->dataSource()->controller(),
             static_cast<ScrollViewControllerProtocol *>(screen->searchController()));
    QTest::qWait(100);
    QCOMPARE(searches().size(), sent);
}

// Typing only changes the bar; the search button sends the keyword, escaped once, with the city.
void tst_EventSearch::typingSendsNothing()
{
    EventSearchController *screen = waitForSearchMode(push());
    QVERIFY(screen);
    const qsizetype sent = searches().size();
    SearchOverlay *overlay = screen->searchController();
    for (const QString &text : { QStringLiteral("音"), kMusic, QStringLiteral("音乐 "), kMusic })
        overlay->setText(text);
    QVERIFY(overlay->resultsShown());
    QTest::qWait(300);
    QCOMPARE(searches().size(), sent);

    const int reported = searchCount();
    screen->searchButtonClicked();
    QCOMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Loading);
    QCOMPARE(searchCount(), reported + 1);
    QTRY_COMPARE(searches().size(), sent + 1);
    const QString query = searches().constLast().value("query").toString();
    QVERIFY2(query.contains(u"q=%E9%9F%B3%E4%B9%90"), qPrintable(query));
    QCOMPARE(QUrlQuery(query).queryItemValue("loc"), kBeijing);
    QVERIFY(!QUrlQuery(query).hasQueryItem("start"));
    QTRY_VERIFY(!screen->currentRequest());
    QCOMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Hidden);
    QVERIFY(screen->dataSource()->rowCount() > 1);
    QCOMPARE(screen->savedSearchTerm(), kMusic);
    // The count banner under the search bar.
    QVERIFY(screen->bannerVisible());
    QCOMPARE(screen->bannerY(), EventSearchController::kSearchBarHeight + 10);
}

// A load with nothing in the bar (a pull before any search) asks without "q".
void tst_EventSearch::emptyBarLeavesTheKeywordOut()
{
    EventSearchController *screen = push();
    QVERIFY(screen);
    const qsizetype sent = searches().size();
    screen->dataSource()->refresh();
    QTRY_COMPARE(searches().size(), sent + 1);
    const QUrlQuery query(searches().constLast().value("query").toString());
    QVERIFY(!query.hasQueryItem("q"));
    QCOMPARE(query.queryItemValue("loc"), kBeijing);
    QTRY_VERIFY(!screen->currentRequest());
    QVERIFY(screen->dataSource()->rowCount() > 0);
}

// Inside the overlay, load more appends the next page of the keyword searched, even after the
// bar was edited; a pull reloads the first page of what the bar holds now.
void tst_EventSearch::loadMoreKeepsTheKeyword()
{
    EventSearchController *screen = waitForSearchMode(push());
    QVERIFY(screen);
    EventSearchDataSource *rows = screen->dataSource();
    screen->searchController()->setText(kEveryBeijingEvent);
    screen->searchButtonClicked();
    QTRY_VERIFY(!screen->currentRequest() && rows->rowCount() > 0);
    QVERIFY(rows->hasNextPage());
    const qsizetype firstCount = rows->rowCount();
    const QString firstId = rows->eventAt(0)->identifier();
    const qsizetype sent = searches().size();

    screen->searchController()->setText(QStringLiteral("爵士"));
    rows->loadMore();
    QTRY_COMPARE(searches().size(), sent + 1);
    QUrlQuery query(searches().constLast().value("query").toString());
    QCOMPARE(query.queryItemValue("q"), kEveryBeijingEvent);
    QCOMPARE(query.queryItemValue("start"), QString::number(firstCount));
    QTRY_VERIFY(!screen->currentRequest());
    QVERIFY(rows->rowCount() > firstCount);
    QCOMPARE(rows->eventAt(0)->identifier(), firstId);

    rows->refresh();
    QTRY_COMPARE(searches().size(), sent + 2);
    query = QUrlQuery(searches().constLast().value("query").toString());
    QCOMPARE(query.queryItemValue("q"), "爵士");
    QVERIFY(!query.hasQueryItem("start"));
    QTRY_VERIFY(!screen->currentRequest());
    QVERIFY(rows->rowCount() > 0);
    QCOMPARE(rows->nextStart(), rows->rowCount());
    QCOMPARE(screen->savedSearchTerm(), "爵士");
    for (int row = 0; row < rows->rowCount(); ++row)
        QVERIFY(rows->eventAt(row)->title().contains(u"爵士")
                || rows->eventAt(row)->address().contains(u"爵士")
                || rows->eventAt(row)->content().contains(u"爵士"));
}

// A result chosen inside the overlay opens its detail screen on the search screen's stack.
void tst_EventSearch::resultOpensOnThisStack()
{
    EventSearchController *screen = waitForSearchMode(push());
    QVERIFY(screen);
    screen->searchController()->setText(kMusic);
    screen->searchButtonClicked();
    QTRY_VERIFY(!screen->currentRequest() && screen->dataSource()->rowCount() > 1);
    NavigationController *navigation = screen->navigationController();
    const int depth = navigation->depth();
    screen->searchController()->resultsTable()->selectRow(1);
    QCOMPARE(navigation->depth(), depth + 1);
    auto *detail = dynamic_cast<DetailScreen *>(navigation->topController());
    QVERIFY(detail);
    QCOMPARE(detail->event(), screen->dataSource()->eventAt(1));
    QVERIFY(detail->hidesBottomBarWhenPushed());
    // Back on the search screen, the search is as it was.
    navigation->pop(false);
    QVERIFY(screen->searchController()->isActive());
    QCOMPARE(screen->searchController()->text(), kMusic);
}

// A failed search keeps the rows shown, puts the tip into error mode, and its retry searches
// the bar's text again.
void tst_EventSearch::failureKeepsTheRows()
{
    EventSearchController *screen = waitForSearchMode(push());
    QVERIFY(screen);
    screen->searchController()->setText(kMusic);
    screen->searchButtonClicked();
    QTRY_VERIFY(!screen->currentRequest() && screen->dataSource()->rowCount() > 0);
    const int shown = screen->dataSource()->rowCount();

    TestServer server;
    QVERIFY(server.listen());
    server.setHandler([](const TestRequest &) { return TestResponse::json("{\"code\":1", 200); });
    pointServiceAt(server.url(QString()).toString());
    screen->searchController()->setText(QStringLiteral("合唱"));
    screen->searchButtonClicked();
    QTRY_COMPARE(server.requestCount(), 1);
    QTRY_VERIFY(!screen->currentRequest());
    QCOMPARE(screen->dataSource()->rowCount(), shown);
    QVERIFY(screen->noDataTipView()->isErrorMode());
    // The rows are still those of the keyword before: their next page is too.
    QCOMPARE(screen->savedSearchTerm(), kMusic);

    screen->noDataTipView()->retry();
    QTRY_COMPARE(server.requestCount(), 2);
    QCOMPARE(
            QUrlQuery(QString::fromUtf8(server.requests().constLast().query())).queryItemValue("q"),
            "合唱");
    m_service.configureClient();
}

// Cancel empties the bar, ends the overlay and gives the list back to the screen. The count
// banner then shows under the bar where the list has it: pulled down 50 points, 50 lower.
void tst_EventSearch::cancelGivesTheListBack()
{
    EventSearchController *screen = waitForSearchMode(push());
    QVERIFY(screen);
    screen->searchController()->setText(kMusic);
    screen->cancelSearch();
    QVERIFY(!screen->searchController()->isActive());
    QVERIFY(screen->searchController()->text().isEmpty());
    QCOMPARE(screen->dataSource()->controller(), screen);

    screen->tableView()->scrolled(0, -50);
    screen->dataSource()->refresh();
    QTRY_VERIFY(!screen->currentRequest());
    QVERIFY(screen->bannerVisible());
    QCOMPARE(screen->bannerY(), 50 + EventSearchController::kSearchBarHeight + 10);
}

// In a real window: the browse tab's search button opens the screen, the bar gets the keyboard,
// the keyword typed and sent with Return; the results cover the page, and a click on one opens it.
void tst_EventSearch::searchedFromTheBrowseTab()
{
    NavigationController *navigation = m_tabs->viewControllers().at(1);
    auto *browse = qobject_cast<EventBrowseController *>(navigation->rootController());
    QQuickView window;
    QList<QQmlError> warnings;
    QVERIFY(showView(window, QUrl(QStringLiteral("qrc:/Velari/Shell/NavigationStack.qml")),
                     { { QStringLiteral("navigation"), QVariant::fromValue(navigation) } },
                     warnings, QSize(320, 524)));
    window.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    m_tabs->setSelectedIndex(1);
    QTRY_VERIFY(!browse->currentRequest());
    // The search button at the right of the navigation bar.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(300, 22));
    auto *screen = qobject_cast<EventSearchController *>(navigation->topController());
    QVERIFY(screen);
    QQuickItem *field = nullptr;
    QTRY_VERIFY((field = findItemNamed(screenFrame(window.contentItem(), screen),
                                       QStringLiteral("searchField")))
                != nullptr);
    QTRY_VERIFY(field->hasActiveFocus());
    QVERIFY(screen->searchController()->isActive());
    QQuickItem *dimming = findItemNamed(window.contentItem(), QStringLiteral("searchDimming"));
    QVERIFY(dimming);
    QTRY_VERIFY(dimming->isVisible());
    // A tap on the dimmed page ends the search and takes the keyboard away; a tap on the bar
    // begins it again.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(160, 300));
    QTRY_VERIFY(!screen->searchController()->isActive());
    QVERIFY(!field->hasActiveFocus());
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(100, 44 + 22));
    QTRY_VERIFY(screen->searchController()->isActive());
    QVERIFY(field->hasActiveFocus());

    const qsizetype sent = searches().size();
    // Chinese arrives committed by the input method.
    QInputMethodEvent typed;
    typed.setCommitString(kMusic);
    QCoreApplication::sendEvent(window.focusObject(), &typed);
    QCOMPARE(screen->searchController()->text(), kMusic);
    QTest::qWait(200);
    QCOMPARE(searches().size(), sent);
    QTest::keyClick(&window, Qt::Key_Return);
    QTRY_COMPARE(searches().size(), sent + 1);
    QTRY_VERIFY(!screen->currentRequest());
    QQuickItem *results = findItemNamed(window.contentItem(), QStringLiteral("searchResults"));
    QVERIFY(results && results->isVisible());
    QTRY_VERIFY(!dimming->isVisible());

    // The first result, just under the bar.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(160, 44 + 44 + 70));
    QTRY_VERIFY(dynamic_cast<DetailScreen *>(navigation->topController()));
    // Only the row on top answers, not the one of the list beneath the results.
    QCOMPARE(navigation->depth(), 3);
    QCOMPARE(dynamic_cast<DetailScreen *>(navigation->topController())->event(),
             screen->dataSource()->eventAt(0));
    // The back arrows lead to the search as it was, then to the browse tab.
    QTest::qWait(600);
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(20, 22));
    QTRY_COMPARE(navigation->topController(), screen);
    QVERIFY(results->isVisible());
    QTest::qWait(600);
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(20, 22));
    QTRY_COMPARE(navigation->topController(), browse);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.value(0).toString()));
}

QTEST_MAIN(tst_EventSearch)
#include "tst_eventsearch.moc"
