#include "../discovery/ViewTestSupport.h"
#include "QuickItems.h"
#include "ServiceAt.h"
#include "StandIn.h"
#include "TestHome.h"
#include "TestServer.h"
#include "XdgTree.h"
#include "api/VELEventArray.h"
#include "api/VELHosts.h"
#include "api/VELService.h"
#include "discovery/EventBrowseController.h"
#include "platform/LocalizedStrings.h"
#include "platform/Reachability.h"
#include "platform/StoreReview.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/TabBarController.h"
#include "stat/VELAnalyticsSDK.h"
#include "storage/AppContext.h"
#include "storage/VELFileCache.h"
#include "storage/VELSettings.h"
#include "theme/VELSkin.h"
#include "theme/VELSkinKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickView>
#include <QTest>
#include <QUrlQuery>
#include <QtQml/QQmlExtensionPlugin>

// Links in the statically built QML modules so their types are registered before the controllers
// or the windowed test load any QML.
Q_IMPORT_QML_PLUGIN(Velari_DiscoveryPlugin)
Q_IMPORT_QML_PLUGIN(Velari_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velari_StoragePlugin)

namespace {

// City ids. city() uses each one as both id and name, so the "loc" query item of a request can be
// compared to these constants directly.
const QString kBeijing = QStringLiteral("108288");
const QString kShanghai = QStringLiteral("108296");

// Builds a minimal location from a dictionary holding only an id and a name. This is enough for
// the screen to key its district and event requests by city.
VELLocPtr city(const QString &id)
{
    return VELLoc::objectWithDictionary(QJsonObject{ { "id", id }, { "name", id } });
}

// Builds district locations in the given order, each with the uid "d-" plus its name, so {"东城"}
// gets the uid "d-东城". The picker lists them after its two fixed rows, "all" and "nearby", which
// is why the first name is chosen as row 2 in title_data.
QList<VELLocPtr> districts(const QStringList &names)
{
    QList<VELLocPtr> list;
    for (const QString &name : names)
        list << VELLoc::objectWithDictionary(
                QJsonObject{ { "uid", QStringLiteral("d-") + name }, { "name", name } });
    return list;
}

// Counts the recorded analytics calls that match both the page and the label. Tests take this
// count before an action and expect it to grow by one after it.
int labelCount(const QString &page, const QString &label)
{
    const auto calls = VELAnalyticsSDK::sharedInstance().calls();
    return int(std::count_if(calls.begin(), calls.end(), [&](const auto &call) {
        return call.name == page && call.label == label;
    }));
}

} // namespace

// The browse screen against the service stand-in: filters and their title, the picker, the
// districts, the stored first pages, the review invitation; and once with real mouse events.
class tst_EventBrowse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void title_data();
    void title();
    void confirmWithoutChangesSendsNothing();
    void nearbyNeedsAPosition();
    void failedDistrictsLeaveAllAndNearby();
    void cityChangeRebuildsTheDistricts();
    void cityChangeWithoutDistricts();
    void cityChangeDropsTheOldCitysLoad();
    void emptyStateAndCountBanner_data();
    void emptyStateAndCountBanner();
    void dayTypeStatistics_data();
    void dayTypeStatistics();
    void snapshotKeepsTheLastDefaultPage();
    void snapshotFollowsTheRequestedFilters();
    void reviewInvitation();
    void acceptedReviewOpensTheSoftwareCentre();
    void reviewWithoutSoftwareCentre();
    void musicChosenOnTheWheels();

private:
    // Brings the browse tab forward and makes its view visible, which starts the screen's first
    // loads.
    EventBrowseController *show();
    // Returns the logged event list and nearby requests, skipping the first `from` of them.
    QList<QJsonObject> eventLists(qsizetype from = 0) const;

    // Started once for the whole run in initTestCase. Its request log is never cleared, so tests
    // count requests relative to a size they record first.
    StandIn m_service;
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TabBarController> m_tabs;
    // Installed as the controllers' shared skin in init and removed in cleanup, so it is in place
    // for as long as any controller built in a test.
    VELDefaultSkin m_skin;
};

void tst_EventBrowse::initTestCase()
{
    QVERIFY2(m_service.startWithRequestLog(), qPrintable(m_service.errorOutput()));
}

void tst_EventBrowse::init()
{
    m_home = std::make_unique<TestHome>();
    EVBaseViewController::setSkin(&m_skin);
    // Forces every test to see a WiFi connection, whatever the real network state is.
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    m_service.configureClient();
    AppContext &context = AppContext::sharedInstance();
    // Every test starts in the first city at a nonzero position. nearbyNeedsAPosition depends on
    // 0, 0 meaning no position, and cityChangeWithoutDistricts depends on choosing this same city
    // again being a no-op.
    context.setChoosedCity(city(kBeijing));
    context.setLatitude(39.9, 116.4);
    // Tab index 1 holds the browse screen. show(), the snapshot test and the windowed test all
    // reach it through viewControllers().at(1).
    m_tabs = std::make_unique<TabBarController>(QList<TabBarController::Tab>{
            { new EVBaseViewController, "A", kImageTabbarHotKey },
            { new EventBrowseController, "B", kImageTabbarCategoryKey } });
    // Registered so the screen can reach the tab bar. The review tests read the invitation from
    // m_tabs->currentAlert().
    EVControllerFactory::sharedInstance().setTabBarController(m_tabs.get());
    // What the about screen's review button does, as far as the browse screen sees it.
    EVControllerFactory::sharedInstance().setStoreReviewHandoff(&StoreReview::open);
}

void tst_EventBrowse::cleanup()
{
    // The factory is cleared before the tab bar is destroyed, so it never holds a pointer to a
    // deleted controller between tests.
    EVControllerFactory::sharedInstance().setTabBarController(nullptr);
    m_tabs.reset();
    m_home.reset();
    EVBaseViewController::setSkin(nullptr);
}

EventBrowseController *tst_EventBrowse::show()
{
    // The tab's controller is a navigation container, and the browse screen is its root. The cast
    // yields null if that root is of another type.
    auto *screen = qobject_cast<EventBrowseController *>(
            m_tabs->viewControllers().at(1)->rootController());
    m_tabs->setSelectedIndex(1);
    screen->loadViewIfNeeded();
    // The tab is selected and its view loaded first, so that becoming visible has a loaded view to
    // fill. Tests then wait on currentRequest() for the load to finish.
    screen->setViewVisible(true);
    return screen;
}

QList<QJsonObject> tst_EventBrowse::eventLists(qsizetype from) const
{
    QList<QJsonObject> found;
    // Both paths count, because choosing "nearby" sends /v2/event/nearby where the other filters
    // send /v2/event/list.
    for (const QJsonObject &line : m_service.loggedRequests())
        if (line.value("path").toString().startsWith(u"/v2/event/list")
            || line.value("path").toString().startsWith(u"/v2/event/nearby"))
            found << line;
    return found.mid(from);
}

void tst_EventBrowse::title_data()
{
    QTest::addColumn<int>("district");
    QTest::addColumn<int>("dayType");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("title");
    // Only the first two characters of the localized music category appear in the title. Row 0 of
    // each wheel is "all" and is left out; the chosen parts are joined with " | " in the order
    // district, time, category.
    const QString weekend = LocalizedStrings::text("lsWeekend");
    const QString music = LocalizedStrings::text("lsMusicCategory").left(2);
    QTest::newRow("all rows 0") << 0 << 0 << 0 << LocalizedStrings::text("lsAllEvents");
    QTest::newRow("category only") << 0 << 0 << 1 << music;
    QTest::newRow("district and time") << 2 << 1 << 0 << QStringLiteral("东城 | ") + weekend;
    QTest::newRow("all three") << 2 << 1 << 1
                               << QStringLiteral("东城 | %1 | %2").arg(weekend, music);
    QTest::newRow("time and category")
            << 0 << 1 << 1 << QStringLiteral("%1 | %2").arg(weekend, music);
    // A district name alone, long enough that the button reaches its maximum width.
    QTest::newRow("long district")
            << 3 << 0 << 0 << QStringLiteral("一个名字非常非常非常长的行政区域");
}

// The filter button says what is chosen, and grows with its title up to 185 points.
void tst_EventBrowse::title()
{
    QFETCH(int, district);
    QFETCH(int, dayType);
    QFETCH(int, type);
    QFETCH(QString, title);
    EventBrowseController *screen = show();
    PickerDataSource *picker = screen->pickerDataSource();
    // Waits for the screen's own district load to finish, so the two names set next are still on
    // the wheel when the rows are chosen.
    QTRY_VERIFY(screen->isLoadedDistricts());
    picker->updateDistrictArray(districts({ "东城", "一个名字非常非常非常长的行政区域" }));
    screen->launchPicker();
    picker->selectRow(PickerDataSource::DistrictWheel, district);
    picker->selectRow(PickerDataSource::DayTypeWheel, dayType);
    picker->selectRow(PickerDataSource::TypeWheel, type);
    screen->confirmPicker();
    QCOMPARE(screen->filterTitle(), title);
    QVERIFY(!screen->isPickerShown());
    const qreal width = screen->filterButtonWidth();
    // Only the long district title clamps the width. Every shorter title must give a width
    // strictly between 65 and the maximum.
    if (district == 3)
        QCOMPARE(width, EventBrowseController::kFilterButtonMaxWidth);
    else
        QVERIFY2(width > 65 && width < EventBrowseController::kFilterButtonMaxWidth,
                 qPrintable(QString::number(width)));
}

// Confirming the rows already confirmed reports them again but loads nothing.
void tst_EventBrowse::confirmWithoutChangesSendsNothing()
{
    EventBrowseController *screen = show();
    // Waits until the first load has finished and shown rows, so the request count taken later
    // excludes it.
    QTRY_VERIFY(!screen->currentRequest() && screen->dataSource()->rowCount() > 0);
    screen->launchPicker();
    // Row 1 of the time wheel is the weekend, and it is sent as day_type=weekend.
    screen->pickerDataSource()->selectRow(PickerDataSource::DayTypeWheel, 1);
    screen->confirmPicker();
    QTRY_VERIFY(!screen->currentRequest());
    // Counted after the weekend load has finished. Every later comparison in this test checks that
    // nothing was added to this figure.
    const qsizetype sent = eventLists().size();
    QCOMPARE(QUrlQuery(eventLists().constLast().value("query").toString())
                     .queryItemValue("day_type"),
             "weekend");
    const int weekends = labelCount("EventBrowsePage", "weekend");
    screen->launchPicker();
    QVERIFY(screen->isPickerShown());
    screen->confirmPicker();
    // Confirming the unchanged rows still records a "weekend" call, even though no request
    // follows.
    QCOMPARE(labelCount("EventBrowsePage", "weekend"), weekends + 1);
    // Gives any stray request 200 ms to reach the log before the count is compared.
    QTest::qWait(200);
    QCOMPARE(eventLists().size(), sent);
    QVERIFY(!screen->currentRequest());

    // Cancel puts the wheels back on the confirmed rows.
    screen->launchPicker();
    // Type row 4 is only turned, never confirmed. Cancelling must restore the confirmed type 0 and
    // weekend row 1.
    screen->pickerDataSource()->selectRow(PickerDataSource::TypeWheel, 4);
    screen->cancelPicker();
    QCOMPARE(screen->pickerDataSource()->typeRow(), 0);
    QCOMPARE(screen->pickerDataSource()->dayTypeRow(), 1);
    QTest::qWait(100);
    QCOMPARE(eventLists().size(), sent);
}

// Nearby at 0, 0 keeps the picker open, says why, and sends nothing; with a position it asks
// for the events around it.
void tst_EventBrowse::nearbyNeedsAPosition()
{
    EventBrowseController *screen = show();
    QTRY_VERIFY(!screen->currentRequest());
    // Setting the position to 0, 0 after the first load means the screen has no position when
    // "nearby" is confirmed.
    AppContext::sharedInstance().setLatitude(0.0, 0.0);
    const qsizetype sent = eventLists().size();
    screen->launchPicker();
    // Row 1 of the district wheel is "nearby".
    screen->pickerDataSource()->selectRow(PickerDataSource::DistrictWheel, 1);
    screen->confirmPicker();
    QVERIFY(screen->isPickerShown());
    QCOMPARE(screen->overlayText(), LocalizedStrings::text("lsCLErrorDenied"));
    // The refused choice does not become the current district; it stays at row 0, "all".
    QCOMPARE(screen->currentDistrictRow(), 0);
    QTest::qWait(200);
    QCOMPARE(eventLists().size(), sent);

    AppContext::sharedInstance().setLatitude(39.9, 116.4);
    const int nearby = labelCount("EventBrowsePage", "nearby");
    // The picker is still open with "nearby" selected, so confirming again now succeeds with the
    // restored position.
    screen->confirmPicker();
    QVERIFY(!screen->isPickerShown());
    QCOMPARE(labelCount("EventBrowsePage", "nearby"), nearby + 1);
    QTRY_COMPARE(eventLists().size(), sent + 1);
    const QJsonObject request = eventLists().constLast();
    QCOMPARE(request.value("path"), "/v2/event/nearby");
    const QUrlQuery query(request.value("query").toString());
    // The expected strings match 39.9 and 116.4 held as float and printed with six decimals.
    QCOMPARE(query.queryItemValue("lat"), "39.900002");
    QCOMPARE(query.queryItemValue("lng"), "116.400002");
}

// Districts that do not load leave "all" and "nearby", and are asked for again next time.
void tst_EventBrowse::failedDistrictsLeaveAllAndNearby()
{
    TestServer server;
    QVERIFY(server.listen());
    // Every request, for districts and for events alike, gets an HTTP 500 with an empty JSON body.
    server.setHandler([](const TestRequest &) { return TestResponse::json("{}", 500); });
    pointServiceAt(server.url(QString()).toString());
    EventBrowseController *screen = show();
    // Waits until at least two requests have failed before checking what the screen was left with.
    QTRY_VERIFY(server.requestCount() >= 2);
    QTRY_VERIFY(!screen->currentRequest());
    QTest::qWait(100);
    QVERIFY(!screen->isLoadedDistricts());
    QCOMPARE(screen->pickerDataSource()->districtNameArray(),
             QStringList({ LocalizedStrings::text("lsAllDistrict"),
                           LocalizedStrings::text("lsNearby") }));
    const int asked = server.requestCount();
    // Hiding and showing the screen again is what triggers the retry of the districts.
    screen->setViewVisible(false);
    screen->setViewVisible(true);
    QTRY_VERIFY(server.requestCount() > asked);
    m_service.configureClient();
}

// A new city: its districts replace the wheel; a district of the old city chosen before falls
// back to "all" (title included), and the events of the new city load when the screen shows.
void tst_EventBrowse::cityChangeRebuildsTheDistricts()
{
    EventBrowseController *screen = show();
    PickerDataSource *picker = screen->pickerDataSource();
    QTRY_VERIFY(screen->isLoadedDistricts());
    const QStringList beijing = picker->districtNameArray();
    QVERIFY(beijing.size() > 4);
    screen->launchPicker();
    picker->selectRow(PickerDataSource::DistrictWheel, int(beijing.size()) - 1);
    screen->confirmPicker();
    QCOMPARE(screen->filterTitle(), beijing.constLast());
    QTRY_VERIFY(!screen->currentRequest());

    // Hidden before the switch so the reload is deferred: isNeedReload() stays set until the
    // screen is shown again.
    screen->setViewVisible(false);
    AppContext::sharedInstance().setChoosedCity(city(kShanghai));
    QVERIFY(screen->isNeedReload());
    QTRY_VERIFY(picker->districtNameArray() != beijing);
    QCOMPARE(screen->currentDistrictRow(), 0);
    QCOMPARE(picker->districtRow(), 0);
    QCOMPARE(screen->filterTitle(), LocalizedStrings::text("lsAllEvents"));
    // Whatever the picker is asked, it never leaves its wheel.
    picker->selectRow(PickerDataSource::DistrictWheel, 1000);
    QCOMPARE(picker->districtRow(), int(picker->districtNameArray().size()) - 1);
    // Cancelling returns the wheel to the confirmed row, which the city change reset to 0.
    screen->cancelPicker();
    QCOMPARE(picker->districtRow(), 0);

    const qsizetype sent = eventLists().size();
    screen->setViewVisible(true);
    // Showing the screen sends exactly one event request, for the whole new city.
    QTRY_COMPARE(eventLists().size(), sent + 1);
    const QUrlQuery query(eventLists().constLast().value("query").toString());
    QCOMPARE(query.queryItemValue("loc"), kShanghai);
    QCOMPARE(query.queryItemValue("district"), "all");
    QTRY_VERIFY(!screen->isNeedReload());
}

// Pages of the unfiltered list are kept, the latest in place of the one before; a filtered page
// is not. The next start shows the kept page first and goes on after it.
void tst_EventBrowse::snapshotKeepsTheLastDefaultPage()
{
    EventBrowseController *screen = show();
    QTRY_VERIFY(!screen->currentRequest() && screen->dataSource()->rowCount() > 0);
    // The stored text is the last unfiltered page. Parsing it gives an event array whose start of
    // 0 marks it as the first page.
    const auto first = VELEventArray::objectWithString(VELFileCache::eventBrowsedFileStr());
    QVERIFY(first);
    QCOMPARE(first->start(), 0);
    // The next page replaces the stored one, so the stored start is now past 0.
    screen->loadMorePage();
    QTRY_VERIFY(!screen->currentRequest());
    const auto second = VELEventArray::objectWithString(VELFileCache::eventBrowsedFileStr());
    QVERIFY(second);
    QVERIFY(second->start() > 0);

    screen->launchPicker();
    // Type row 1 is a category. A page loaded with it must leave the stored page unchanged.
    screen->pickerDataSource()->selectRow(PickerDataSource::TypeWheel, 1);
    screen->confirmPicker();
    QTRY_VERIFY(!screen->currentRequest());
    QCOMPARE(VELEventArray::objectWithString(VELFileCache::eventBrowsedFileStr())->start(),
             second->start());

    // A new start: the kept page first, and the next page after it.
    m_tabs.reset();
    m_tabs = std::make_unique<TabBarController>(QList<TabBarController::Tab>{
            { new EVBaseViewController, "A", kImageTabbarHotKey },
            { new EventBrowseController, "B", kImageTabbarCategoryKey } });
    EVControllerFactory::sharedInstance().setTabBarController(m_tabs.get());
    auto *again = qobject_cast<EventBrowseController *>(
            m_tabs->viewControllers().at(1)->rootController());
    // Only the view is loaded, and the screen is never made visible. The rows checked below must
    // therefore come from the stored page, not from a new load.
    again->loadViewIfNeeded();
    QCOMPARE(again->dataSource()->eventAt(0)->identifier(),
             second->objectArray().first()->identifier());
    // Paging resumes right after the stored page. A page with a start of 20 and a count of 20
    // would give a next start of 40.
    QCOMPARE(again->dataSource()->nextStart(), second->start() + second->count());
}

// From the 21st activation on, the invitation shows 2 s after the screen does, once.
void tst_EventBrowse::reviewInvitation()
{
    VELSettings &settings = VELSettings::sharedInstance();
    // Clears the reviewed flag and sets the launch count to one below the threshold.
    settings.setHasAppstoreReview(false);
    settings.setNumberLaunch(20);
    EventBrowseController *screen = show();
    // 2.3 s is past the 2 s delay, so no invitation must have appeared at 20 launches.
    QTest::qWait(2300);
    QVERIFY(!m_tabs->currentAlert());

    settings.setNumberLaunch(21);
    screen->setViewVisible(false);
    screen->setViewVisible(true);
    // At 1.5 s after the screen shows, the 2 s delay has not yet run out, so there is still no
    // alert. QTRY then waits for it to appear.
    QTest::qWait(1500);
    QVERIFY(!m_tabs->currentAlert());
    QTRY_VERIFY(m_tabs->currentAlert());
    VELAlert *alert = m_tabs->currentAlert();
    QCOMPARE(alert->title(), LocalizedStrings::text("lsAppName"));
    QCOMPARE(alert->message(), LocalizedStrings::text("lsAskAppStoreReview"));
    QCOMPARE(alert->buttons(),
             QStringList({ LocalizedStrings::text("lsNotAnyMore"),
                           LocalizedStrings::text("lsConfirm") }));
    // The flag is set as soon as the invitation appears, whichever button is pressed. This is why
    // the last show in this test brings no alert.
    QVERIFY(settings.hasAppstoreReview());
    const int declined = labelCount("SettingsPage", "CancelAppStorReview");
    // Button 0 is "not any more", and it is recorded on the settings page's decline label.
    alert->press(0);
    QCOMPARE(labelCount("SettingsPage", "CancelAppStorReview"), declined + 1);

    screen->setViewVisible(false);
    screen->setViewVisible(true);
    QTest::qWait(2300);
    QVERIFY(!m_tabs->currentAlert());
}

// Accepting hands the application's page to the software centre, by its AppStream id.
void tst_EventBrowse::acceptedReviewOpensTheSoftwareCentre()
{
    // A desktop environment set up for the test, in which a recording handler can be registered
    // for the appstream scheme. Its returned handle is used to read what the handler received.
    XdgTree desktop;
    QVERIFY(desktop.isValid());
    const QString handler = desktop.addRecordingHandler(QStringLiteral("appstream"));
    EventBrowseController *screen = show();
    // Opens the invitation directly, whatever the launch count or the reviewed flag.
    screen->popAppStoreReviewInvite();
    QVERIFY(m_tabs->currentAlert());
    const int accepted = labelCount("SettingsPage", "ConfirmAppStorReview");
    // Button 1 is confirm. It records the accept label, then hands off to the software centre.
    m_tabs->currentAlert()->press(1);
    QCOMPARE(labelCount("SettingsPage", "ConfirmAppStorReview"), accepted + 1);
    QTRY_VERIFY(!XdgTree::recorded(handler).isEmpty());
    // The handler must have received an appstream: URL carrying the application's AppStream id.
    QVERIFY(XdgTree::recorded(handler).contains("appstream://com.velari.events"));
}

// The old city's districts go as soon as the city changes, also when the new ones never arrive:
// the wheel keeps "all" and "nearby", and the events are asked for the whole new city. Choosing
// the same city again changes nothing.
void tst_EventBrowse::cityChangeWithoutDistricts()
{
    EventBrowseController *screen = show();
    PickerDataSource *picker = screen->pickerDataSource();
    QTRY_VERIFY(screen->isLoadedDistricts());
    screen->launchPicker();
    // Row 3 is a district of the first city, past the two fixed rows.
    picker->selectRow(PickerDataSource::DistrictWheel, 3);
    screen->confirmPicker();
    QTRY_VERIFY(!screen->currentRequest());
    const QString title = screen->filterTitle();
    // Choosing the city already chosen must keep the district, the title and the loaded list.
    AppContext::sharedInstance().setChoosedCity(city(kBeijing));
    QCOMPARE(screen->currentDistrictRow(), 3);
    QCOMPARE(screen->filterTitle(), title);
    QVERIFY(!screen->isNeedReload());

    TestServer server;
    QVERIFY(server.listen());
    // From here on every district and event request fails, so the new city's districts never
    // arrive.
    server.setHandler([](const TestRequest &) { return TestResponse::json("{}", 500); });
    pointServiceAt(server.url(QString()).toString());
    screen->setViewVisible(false);
    AppContext::sharedInstance().setChoosedCity(city(kShanghai));
    // Checked right after the switch, before any reply: the old districts are already gone.
    QCOMPARE(picker->districtNameArray(),
             QStringList({ LocalizedStrings::text("lsAllDistrict"),
                           LocalizedStrings::text("lsNearby") }));
    QCOMPARE(screen->currentDistrictRow(), 0);
    QCOMPARE(screen->filterTitle(), LocalizedStrings::text("lsAllEvents"));
    QTRY_VERIFY(server.requestCount() >= 1);
    screen->setViewVisible(true);
    QTRY_VERIFY(!screen->currentRequest());
    bool askedForEvents = false;
    // Every event list request that reached the server must ask for "all" districts of the new
    // city.
    for (const TestRequest &request : server.requests()) {
        if (!request.path().startsWith("/v2/event/list"))
            continue;
        askedForEvents = true;
        const QUrlQuery query(QString::fromUtf8(request.query()));
        QCOMPARE(query.queryItemValue("district"), "all");
        QCOMPARE(query.queryItemValue("loc"), kShanghai);
    }
    QVERIFY(askedForEvents);
    m_service.configureClient();
}

// A city chosen while the old city's events are on their way: that reply never lands, and the
// new city's events load when the screen shows again.
void tst_EventBrowse::cityChangeDropsTheOldCitysLoad()
{
    TestServer server;
    QVERIFY(server.listen());
    // Non-list requests fail. Each list request returns one event whose id is "in-" plus the
    // requested city, and replies for the first city are held until release().
    server.setHandler([](const TestRequest &request) {
        if (!request.path().startsWith("/v2/event/list"))
            return TestResponse::json("{}", 500);
        const QString loc = QUrlQuery(QString::fromUtf8(request.query())).queryItemValue("loc");
        const QJsonObject event{ { "id", QStringLiteral("in-") + loc }, { "title", loc } };
        TestResponse response
                = TestResponse::json(QJsonDocument(QJsonObject{ { "start", 0 },
                                                                { "count", 1 },
                                                                { "total", 1 },
                                                                { "events", QJsonArray{ event } } })
                                             .toJson());
        response.held = loc == kBeijing;
        return response;
    });
    pointServiceAt(server.url(QString()).toString());
    EventBrowseController *screen = show();
    QTRY_VERIFY(screen->currentRequest());
    // The first city's event load is now in flight, and the server is holding its reply.
    QTRY_COMPARE(server.heldCount(), 1);
    const VELHttpRequest::Ptr old = screen->currentRequest();
    screen->setViewVisible(false);
    AppContext::sharedInstance().setChoosedCity(city(kShanghai));
    // The old city's request is given up, so its answer has nobody to go to.
    QVERIFY(old->isCancelled());
    // The held reply is released only after the cancel, so a late answer for the old city would
    // have to land now if it were going to.
    server.release();
    QVERIFY(screen->isNeedReload());
    QVERIFY(!screen->currentRequest());
    // Cancelling the old load leaves no loading overlay behind.
    QCOMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Hidden);

    screen->setViewVisible(true);
    QTRY_VERIFY(!screen->isNeedReload());
    QCOMPARE(screen->dataSource()->rowCount(), 1);
    // The only row is the new city's event, which proves the old city's reply was dropped.
    QCOMPARE(screen->dataSource()->eventAt(0)->identifier(), QStringLiteral("in-") + kShanghai);
    m_service.configureClient();
}

void tst_EventBrowse::emptyStateAndCountBanner_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("total");
    QTest::newRow("events") << 2 << 37;
    QTest::newRow("none") << 0 << 0;
}

// A first page with events shows the list and the service's total in the banner, 5 points down;
// an empty one shows the empty-list tip instead, and no banner.
void tst_EventBrowse::emptyStateAndCountBanner()
{
    QFETCH(int, count);
    QFETCH(int, total);
    TestServer server;
    QVERIFY(server.listen());
    QJsonArray events;
    // Builds `count` events with the ids "0" up to count - 1. The row with a count of 0 yields an
    // empty page.
    for (int i = 0; i < count; ++i)
        events.append(QJsonObject{ { "id", QString::number(i) }, { "title", "t" } });
    const QByteArray page = QJsonDocument(QJsonObject{ { "start", 0 },
                                                       { "count", count },
                                                       { "total", total },
                                                       { "events", events } })
                                    .toJson();
    // The page is captured by value, so the handler keeps its own copy however long the server
    // outlives this scope.
    server.setHandler([page](const TestRequest &request) {
        return request.path().startsWith("/v2/event/list") ? TestResponse::json(page)
                                                           : TestResponse::json("{}", 500);
    });
    pointServiceAt(server.url(QString()).toString());
    EventBrowseController *screen = show();
    // Waits for the single list request to finish, with no failure retry counted as a second
    // request.
    QTRY_VERIFY(server.requestCount("/v2/event/list") == 1 && !screen->currentRequest());
    QCOMPARE(screen->isListVisible(), count > 0);
    QCOMPARE(screen->noDataTipVisible(), count == 0);
    QCOMPARE(screen->bannerVisible(), count > 0);
    if (count > 0) {
        QCOMPARE(screen->bannerY(), 5);
        // For the row with a total of 37, the banner text must begin with "37".
        QVERIFY2(screen->bannerText().startsWith(QString::number(total)),
                 qPrintable(screen->bannerText()));
    }
    m_service.configureClient();
}

void tst_EventBrowse::dayTypeStatistics_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("label");
    // Rows 1 to 4 of the time wheel, each paired with the label it is expected to be reported
    // under. Row 0 is left out.
    QTest::newRow("weekend") << 1 << "weekend";
    QTest::newRow("today") << 2 << "today";
    QTest::newRow("tomorrow") << 3 << "tommorrow";
    QTest::newRow("week") << 4 << "week";
}

// Each time range confirmed is reported under its own label.
void tst_EventBrowse::dayTypeStatistics()
{
    QFETCH(int, row);
    QFETCH(QString, label);
    EventBrowseController *screen = show();
    const int before = labelCount("EventBrowsePage", label);
    screen->launchPicker();
    screen->pickerDataSource()->selectRow(PickerDataSource::DayTypeWheel, row);
    screen->confirmPicker();
    QCOMPARE(labelCount("EventBrowsePage", label), before + 1);
}

// A page is kept by the filters it was asked with: wheels turned back to the defaults while a
// filtered page is on its way do not make it the stored default list.
void tst_EventBrowse::snapshotFollowsTheRequestedFilters()
{
    EventBrowseController *screen = show();
    QTRY_VERIFY(!screen->currentRequest() && screen->dataSource()->rowCount() > 0);
    const QString stored = VELFileCache::eventBrowsedFileStr();
    QVERIFY(!stored.isEmpty());
    screen->launchPicker();
    screen->pickerDataSource()->selectRow(PickerDataSource::TypeWheel, 1);
    screen->confirmPicker();
    // The category page is now in flight.
    QVERIFY(screen->currentRequest());
    screen->launchPicker();
    // The wheel is turned back to the default type without confirming, while the filtered reply is
    // still on its way.
    screen->pickerDataSource()->selectRow(PickerDataSource::TypeWheel, 0);
    QTRY_VERIFY(!screen->currentRequest());
    // The reply that lands is the music page, yet the stored text must still equal the unfiltered
    // page saved before.
    QCOMPARE(screen->dataSource()->eventAt(0)->category(), "music");
    QCOMPARE(VELFileCache::eventBrowsedFileStr(), stored);
}

// Without a software centre for the page, accepting says so.
void tst_EventBrowse::reviewWithoutSoftwareCentre()
{
    // A desktop environment with no handler registered for appstream.
    XdgTree desktop;
    QVERIFY(desktop.isValid());
    EventBrowseController *screen = show();
    screen->popAppStoreReviewInvite();
    QVERIFY(m_tabs->currentAlert());
    m_tabs->currentAlert()->press(1);
    QCOMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Error);
    QCOMPARE(screen->overlayText(), LocalizedStrings::text("lsNoSoftwareCentreError"));
}

// In a real window: the filter button opens the wheels, the category wheel turned to music,
// confirm; the service is asked for music and every row shown is music.
void tst_EventBrowse::musicChosenOnTheWheels()
{
    // The screen is shown through a real QML window here, not through show().
    auto *screen = qobject_cast<EventBrowseController *>(
            m_tabs->viewControllers().at(1)->rootController());
    QQuickView window;
    QList<QQmlError> warnings;
    // Loads the navigation stack QML with tab 1's navigation object as its "navigation" property,
    // in a 320 by 524 window. QML warnings are collected and must be empty at the end.
    QVERIFY(showView(window, QUrl(QStringLiteral("qrc:/Velari/Shell/NavigationStack.qml")),
                     { { QStringLiteral("navigation"),
                         QVariant::fromValue(m_tabs->viewControllers().at(1)) } },
                     warnings, QSize(320, 524)));
    screen->setViewVisible(true);
    QTRY_VERIFY(!screen->currentRequest() && screen->dataSource()->rowCount() > 0);
    // Grabbed before the picker opens, as the reference for the dimming check.
    const QImage ground = window.grabWindow();
    QQuickItem *button = findItemNamed(window.contentItem(), QStringLiteral("filterButton"));
    QVERIFY(button);
    QTest::mouseClick(
            &window, Qt::LeftButton, {},
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    QVERIFY(screen->isPickerShown());
    QQuickItem *wheel = findItemNamed(window.contentItem(), QStringLiteral("typeWheel"));
    QVERIFY(wheel);
    // Waits until the wheel's top edge is at least 44 from the top of the scene, so the drag
    // starts from its final place.
    QTRY_VERIFY(wheel->mapToScene(QPointF(0, 0)).y() >= 44);
    // The page under the wheels is dimmed.
    QQuickItem *shadow = findItemNamed(window.contentItem(), QStringLiteral("pickerShadow"));
    QVERIFY(shadow);
    // QTRY waits out the fade-in until the shadow reaches 0.4 opacity.
    QTRY_COMPARE(shadow->opacity(), 0.4);
    QVERIFY(shadow->isVisible());
    // A point of the page below the wheels: 40 % darker.
    const QPoint below(3, 400);
    // An opacity of 0.4 leaves 60 % of the page's gray level: a pixel at 200 should read about
    // 120, within 3 levels.
    QVERIFY(qAbs(qGray(window.grabWindow().pixel(below)) - qGray(ground.pixel(below)) * 0.6) < 3);
    // One row up: a drag of a row's height, slowly, from the middle of the wheel.
    const QPoint middle
            = wheel->mapToScene(QPointF(wheel->width() / 2, wheel->height() / 2)).toPoint();
    // Seven moves of 5 px each, 30 ms apart, then a release 35 px above the press point. Moving
    // slowly keeps the wheel from flinging past the next row.
    QTest::mousePress(&window, Qt::LeftButton, {}, middle);
    for (int step = 1; step <= 7; ++step) {
        QTest::mouseMove(&window, middle - QPoint(0, step * 5), 30);
    }
    QTest::mouseRelease(&window, Qt::LeftButton, {}, middle - QPoint(0, 35), 30);
    QTRY_COMPARE(screen->pickerDataSource()->typeRow(), 1);
    // The row is checked again once the wheel has stopped moving, so it must not drift on after
    // the drag.
    QTRY_VERIFY(!wheel->property("moving").toBool());
    QCOMPARE(screen->pickerDataSource()->typeRow(), 1);
    const qsizetype sent = eventLists().size();
    QQuickItem *confirm = findItemNamed(window.contentItem(), QStringLiteral("pickerConfirm"));
    QTest::mouseClick(
            &window, Qt::LeftButton, {},
            confirm->mapToScene(QPointF(confirm->width() / 2, confirm->height() / 2)).toPoint());
    QTRY_COMPARE(eventLists().size(), sent + 1);
    // The confirmed category is sent as type=music.
    QCOMPARE(QUrlQuery(eventLists().constLast().value("query").toString()).queryItemValue("type"),
             "music");
    QTRY_VERIFY(!screen->currentRequest());
    QVERIFY(screen->dataSource()->rowCount() > 0);
    for (int row = 0; row < screen->dataSource()->rowCount(); ++row)
        QCOMPARE(screen->dataSource()->eventAt(row)->category(), "music");
    // The rows drawn are those events.
    QQuickItem *list = findItemNamed(window.contentItem(), QStringLiteral("eventList"));
    QVERIFY(list && list->isVisible());
    // The list's item count must match the data source's rows, so the drawn rows are exactly the
    // loaded events.
    QCOMPARE(list->property("count").toInt(), screen->dataSource()->rowCount());
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.value(0).toString()));
}

// Creates the application object and runs every private slot in order, each wrapped by init and
// cleanup. The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_EventBrowse)
#include "tst_eventbrowse.moc"
