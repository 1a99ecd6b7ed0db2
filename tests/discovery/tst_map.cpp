/*
 * Tests the event map screen and its map view. The cases cover when an event's geo string yields a
 * map, the directions sheet and the URL it opens for each system version, and how regions are
 * framed and animated. They also cover panning across the date line and how the user's dot follows
 * the shared location utility. init builds a test home, an XDG tree, a skin and a one-tab bar
 * registered with the controller factory; open() pushes a MapController onto that tab's navigation
 * and shows it; cleanup tears these down in reverse and clears the version override. HandSource is
 * a position source moved by hand, so tests can see whether the screen or the utility keeps
 * updates running.
 */
#include "TestHome.h"
#include "XdgTree.h"
#include "discovery/LocalizedCurrentLocation.h"
#include "discovery/MapController.h"
#include "discovery/VELLocationUtil.h"
#include "platform/Clock.h"
#include "platform/LocalizedStrings.h"
#include "platform/SystemVersion.h"
#include "shell/Animator.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/TabBarController.h"
#include "stat/VELAnalyticsSDK.h"
#include "storage/AppContext.h"
#include "theme/VELSkin.h"

#include <QGeoPositionInfoSource>
#include <QPointer>
#include <QTest>

namespace {

// Builds an event with a title, an address and the given geo string. By default loc_id matches the
// Beijing city id used in framesEventAndUserOncePerShowingInTheCity, while
// anotherCityKeepsTheEventSpan uses a different one.
VELEventPtr mappedEvent(const QString &geo, const QString &locId = QStringLiteral("108288"))
{
    return VELEvent::objectWithDictionary(QJsonObject{ { "id", "5" },
                                                       { "title", "夜场" },
                                                       { "address", "北京 朝阳区" },
                                                       { "geo", geo },
                                                       { "loc_id", locId } });
}

// Collects, in recorded order, the labels of the analytics calls logged under the given page name,
// with a missing label turned into an empty string.
QStringList labelsOf(const QString &page)
{
    QStringList labels;
    for (const VELAnalyticsSDK::Call &call : VELAnalyticsSDK::sharedInstance().calls())
        if (call.name == page)
            labels << call.label.value_or(QString());
    return labels;
}

// A position source moved by hand: it reports only while started, as a device does.
class HandSource : public QGeoPositionInfoSource
{
public:
    HandSource() : QGeoPositionInfoSource(nullptr) { }
    // Set by startUpdates and cleared by stopUpdates. Tests read it to see whether any consumer
    // still wants positions.
    bool active = false;
    void send(double latitude, double longitude, double accuracy)
    {
        // Positions sent while stopped are dropped, as a device would drop them, so a fix only
        // arrives if someone kept updates running.
        if (!active)
            return;
        // Stamped with Clock::now(), so the fix has no age by that clock.
        QGeoPositionInfo info(QGeoCoordinate(latitude, longitude), Clock::now());
        info.setAttribute(QGeoPositionInfo::HorizontalAccuracy, accuracy);
        emit positionUpdated(info);
    }
    // No last known position and no error. The remaining overrides are fixed answers.
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override
    {
        return SatellitePositioningMethods;
    }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return NoError; }
    void startUpdates() override { active = true; }
    void stopUpdates() override { active = false; }
    void requestUpdate(int) override { }
};

} // namespace

// The event map's rules: when there is a map, how it is framed, and the directions.
class tst_Map : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noCoordinatesNoMap_data();
    void noCoordinatesNoMap();
    void directionsSheet_data();
    void directionsSheet();
    void everyShowingStartsOnTheEvent();
    void panAcrossTheDateLine();
    void animatedRegionSetsOutFromWhatWasShown();
    void theLocationUtilityMovesTheDotWhileShown();
    void positionKeepsComingWhileTheMapShows();
    void framesEventAndUserOncePerShowingInTheCity();
    void anotherCityKeepsTheEventSpan();
    void regionIncludingTheUser_data();
    void regionIncludingTheUser();
    void directions_data();
    void directions();

private:
    MapController *open(const VELEventPtr &shown);

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<XdgTree> m_desktop;
    std::unique_ptr<TabBarController> m_tabs;
    // Installed as the controllers' skin in init and removed in cleanup.
    VELDefaultSkin m_skin;
};

void tst_Map::init()
{
    m_home = std::make_unique<TestHome>();
    m_desktop = std::make_unique<XdgTree>();
    EVBaseViewController::setSkin(&m_skin);
    m_tabs = std::make_unique<TabBarController>(
            QList<TabBarController::Tab>{ { new EVBaseViewController, "A", kImageTabbarHotKey } });
    EVControllerFactory::sharedInstance().setTabBarController(m_tabs.get());
}

void tst_Map::cleanup()
{
    // The factory lets go of the tab bar before the tab bar is destroyed.
    EVControllerFactory::sharedInstance().setTabBarController(nullptr);
    m_tabs.reset();
    m_desktop.reset();
    m_home.reset();
    EVBaseViewController::setSkin(nullptr);
    // Clears any system version that a directions test forced.
    SystemVersion::setOverride(QString());
}

MapController *tst_Map::open(const VELEventPtr &shown)
{
    // Places the event in the screen's context under the event key, pushes the screen without
    // animation, loads its view and marks it visible, so the showing logic runs as it would on
    // screen.
    auto *screen = new MapController;
    screen->setContext(
            { { EVBaseViewController::kContextEventKey, EVBaseViewController::record(shown) } });
    m_tabs->viewControllers().first()->push(screen, false);
    screen->loadViewIfNeeded();
    screen->setViewVisible(true);
    return screen;
}

void tst_Map::noCoordinatesNoMap_data()
{
    // In each row the geo string gives no usable coordinates: it is empty, has a zero latitude or
    // zero longitude, or is not numbers.
    QTest::addColumn<QString>("geo");
    QTest::newRow("none") << QString();
    QTest::newRow("latitude 0") << "0 116.4";
    QTest::newRow("longitude 0") << "39.9 0";
    QTest::newRow("not numbers") << "north east";
}

void tst_Map::noCoordinatesNoMap()
{
    QFETCH(QString, geo);
    // With no coordinates there is no map view and the title is the event-map text.
    MapController *screen = open(mappedEvent(geo));
    QVERIFY(!screen->mapView());
    QCOMPARE(screen->title(), LocalizedStrings::text("lsEventMap"));
    // The directions still work.
    screen->triggerRightButton();
    QVERIFY(screen->directionsSheet());
}

void tst_Map::directionsSheet_data()
{
    QTest::addColumn<QString>("geo");
    // chosen picks the map button or cancel. version forces the system version, and application is
    // whether that version is expected to offer a map application.
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("application");
    QTest::newRow("no map, chosen") << QString() << true << "6.0" << true;
    QTest::newRow("map, chosen") << "39.9 116.4" << true << "6.0" << true;
    QTest::newRow("map, cancelled") << "39.9 116.4" << false << "6.0" << true;
    QTest::newRow("older system, chosen") << "39.9 116.4" << true << "5.1.1" << false;
}

// The sheet names the map for this system's version; its button hands the directions to the
// browser and counts, whether or not the event has a map; cancelling does neither.
void tst_Map::directionsSheet()
{
    QFETCH(QString, geo);
    QFETCH(bool, chosen);
    QFETCH(QString, version);
    QFETCH(bool, application);
    SystemVersion::setOverride(version);
    // A recording handler for https takes the browser's place, and recorded() returns what it was
    // asked to open.
    const QString browser = m_desktop->addRecordingHandler(QStringLiteral("https"));
    MapController *screen = open(mappedEvent(geo));
    // The labels counted before the press, so that only the press's own count is compared.
    const QStringList countedBefore = labelsOf(MapController::kPage);
    screen->triggerRightButton();
    QPointer<VELAlert> sheet = screen->directionsSheet();
    QVERIFY(sheet);
    // The first button's text depends on whether the version has a map application; cancel always
    // comes second.
    QCOMPARE(sheet->buttons(),
             (QStringList{
                     LocalizedStrings::text(application ? "lsOpenAppleMap" : "lsOpenGoogleMap"),
                     LocalizedStrings::text("lsCancel") }));
    // Index 0 is the map button and 1 is cancel. Either press closes the sheet.
    sheet->press(chosen ? 0 : 1);
    QVERIFY(!screen->directionsSheet());
    if (!chosen) {
        // Gives any launch time to be recorded before the test checks that nothing was opened and
        // nothing was counted.
        QTest::qWait(200);
        QVERIFY(XdgTree::recorded(browser).isEmpty());
        QCOMPARE(labelsOf(MapController::kPage), countedBefore);
        return;
    }
    QCOMPARE(labelsOf(MapController::kPage), countedBefore + QStringList{ "NavigationButton" });
    // The expected URL is built by directionsUrl from the event address and the phrase for the
    // current language, then compared in encoded form.
    const QUrl expected = MapController::directionsUrl(
            version, QStringLiteral("北京 朝阳区"),
            LocalizedCurrentLocation::currentLocationStringForCurrentLanguage());
    QTRY_VERIFY(!XdgTree::recorded(browser).isEmpty());
    QCOMPARE(XdgTree::recorded(browser).trimmed(), expected.toEncoded());
}

void tst_Map::everyShowingStartsOnTheEvent()
{
    // Each showing recentres on the event with kShownSpan in both directions and selects its
    // single place mark, undoing any region set in between.
    MapController *screen = open(mappedEvent("39.9 116.4"));
    VELMapView *map = screen->mapView();
    QVERIFY(map);
    QCOMPARE(map->placeMarksArray().size(), 1);
    QCOMPARE(map->placeMarksArray().first().name, QStringLiteral("夜场"));
    QCOMPARE(map->placeMarksArray().first().address, QStringLiteral("北京 朝阳区"));
    QCOMPARE(map->selectedIndex(), 0);
    QCOMPARE(float(map->centerLatitude()), 39.9f);
    QCOMPARE(map->latitudeDelta(), MapController::kShownSpan);
    QCOMPARE(map->longitudeDelta(), MapController::kShownSpan);
    // A region set by hand while the map is shown is discarded at the next showing.
    map->setRegion({ { 10, 10 }, { 5, 5 } });
    screen->setViewVisible(false);
    screen->setViewVisible(true);
    QCOMPARE(float(map->centerLongitude()), 116.4f);
    QCOMPARE(map->latitudeDelta(), MapController::kShownSpan);
}

void tst_Map::panAcrossTheDateLine()
{
    VELMapView map;
    map.setViewport(320, 524);
    // Half a degree around a point just west of the date line, in a 320 by 524 viewport.
    map.setRegion({ { -17.7, 179.9 }, { 0.5, 0.5 } });
    const QPointF marker = map.pointOf({ -17.7, 179.9 });
    // The hand moves the map west a long way: the east of the date line comes into view.
    for (int i = 0; i < 10; ++i)
        map.pan(-150, 0);
    // Ten pans of -150 move the map 1500 points. The centre longitude must stay within [-180, 180)
    // and has wrapped to negative.
    const double longitude = map.centerLongitude();
    QVERIFY2(longitude >= -180 && longitude < 180, qPrintable(QString::number(longitude)));
    QVERIFY(longitude < 0);
    // The marker has moved exactly 1500 points left, which shows the wrap does not jump the
    // picture.
    QVERIFY(qAbs(map.pointOf({ -17.7, 179.9 }).x() - (marker.x() - 1500)) < 1);
    // And back again, to the same place.
    for (int i = 0; i < 10; ++i)
        map.pan(150, 0);
    // Panning back by the same 1500 points returns the centre to 179.9 and the marker to its first
    // point.
    QVERIFY(qAbs(map.centerLongitude() - 179.9) < 1e-6);
    QVERIFY((map.pointOf({ -17.7, 179.9 }) - marker).manhattanLength() < 1);
}

// An animated change is drawn for the new region at once, moved and scaled so that the first
// frame shows what was there, and eased into place; the user's hand ends it.
void tst_Map::animatedRegionSetsOutFromWhatWasShown()
{
    VELMapView map;
    map.setViewport(320, 480);
    const GeoCoordinate place{ 39.9, 116.4 };
    map.setRegion({ place, { 0.015, 0.015 } });
    // The zoom for a 0.015 span. Quadrupling the span must lower it by two steps.
    const int zoom = map.zoom();
    QVERIFY(!map.isTransitioning());
    QCOMPARE(map.transitionScale(), 1.0);
    QCOMPARE(map.transitionShift(), QPointF());

    // Four times the span: two zooms out, first shown four times as large.
    Animator::setManual(true);
    map.setRegion({ place, { 0.06, 0.06 } }, true);
    QCOMPARE(map.zoom(), zoom - 2);
    QVERIFY(map.isTransitioning());
    // At the start the new region is drawn four times larger, so the first frame looks like what
    // was shown before.
    QCOMPARE(map.transitionScale(), 4.0);
    QVERIFY(map.transitionShift().manhattanLength() < 1e-6);
    // Half way the view shows twice the size.
    map.setTransitionProgress(0.5);
    QCOMPARE(map.transitionScale(), 2.0);
    Animator::runAll();
    // Running the animator to its end finishes the transition and returns the scale to 1.
    QVERIFY(!map.isTransitioning());
    QCOMPARE(map.transitionScale(), 1.0);

    // A move east: the first frame still has the old centre in the middle.
    const GeoCoordinate east{ 39.9, 116.43 };
    map.setRegion({ east, { 0.06, 0.06 } }, true);
    // The middle of the 320 by 480 viewport.
    const QPointF middle(160, 240);
    // At the start, the shift places the old centre exactly at the middle.
    QVERIFY((map.pointOf(place) + map.transitionShift() - middle).manhattanLength() < 1e-6);
    map.setTransitionProgress(0.75);
    const QPointF shift = map.transitionShift();
    // At 0.75 a quarter of the starting shift is left, so the shift falls linearly to zero.
    QVERIFY((shift - (middle - map.pointOf(place)) * 0.25).manhattanLength() < 1e-6);
    // A drag now starts from where the map is drawn, not from where it was going.
    const GeoCoordinate underTheMiddle = map.coordinateAt(middle - shift);
    map.pan(10, 0);
    QVERIFY(!map.isTransitioning());
    QCOMPARE(map.transitionShift(), QPointF());
    // After a 10-point drag, that coordinate sits 10 points right of the middle, within 1e-3. The
    // drag has ended the transition.
    QVERIFY((map.pointOf(underTheMiddle) - (middle + QPointF(10, 0))).manhattanLength() < 1e-3);
    // The view's easing running on after the end changes nothing.
    map.setTransitionProgress(0.9);
    QCOMPARE(map.transitionShift(), QPointF());
    Animator::runAll();
    // Later tests get the automatic animator back.
    Animator::setManual(false);

    // Without a size there is nothing to set out from.
    VELMapView unsized;
    unsized.setRegion({ place, { 0.06, 0.06 } }, true);
    QVERIFY(!unsized.isTransitioning());
}

// The dot starts from the last fix known and follows the location utility's fixes while the
// map shows; a hidden map is left alone.
void tst_Map::theLocationUtilityMovesTheDotWhileShown()
{
    VELLocationUtil &location = VELLocationUtil::sharedInstance();
    // Gives the utility a fix before the screen opens. The map takes it as the dot's starting
    // point, with its accuracy of 50.
    location.didUpdateToLocation({ 39.91, 116.41, 50, Clock::now() });
    MapController *screen = open(mappedEvent("39.9 116.4"));
    VELMapView *map = screen->mapView();
    QVERIFY(map->hasUserLocation());
    QCOMPARE(map->userLatitude(), 39.91);
    QCOMPARE(map->userAccuracy(), 50.0);
    // While the map shows, each fix from the utility moves the dot.
    location.didUpdateToLocation({ 39.92, 116.42, 30, Clock::now() });
    QCOMPARE(map->userLatitude(), 39.92);
    QCOMPARE(map->userLongitude(), 116.42);
    screen->setViewVisible(false);
    location.didUpdateToLocation({ 39.93, 116.43, 30, Clock::now() });
    // While the map is hidden, the dot keeps 39.92.
    QCOMPARE(map->userLatitude(), 39.92);
    // Leaves the shared utility stopped for later tests.
    location.stopUpdatingLocation();
}

// A fix that ends the location utility's own run does not stop the position while the map shows:
// the dot follows every later fix; once the map is hidden the position stops.
void tst_Map::positionKeepsComingWhileTheMapShows()
{
    auto *source = new HandSource;
    VELLocationUtil &location = VELLocationUtil::sharedInstance();
    // The utility gets a hand-driven source, and showing the map starts it.
    location.setPositionSource(source);
    MapController *screen = open(mappedEvent("39.9 116.4"));
    QVERIFY(source->active);
    // This fix ends the utility's own run, yet the source stays active for the map.
    source->send(39.91, 116.41, 30);
    QVERIFY(!location.isUpdating());
    QVERIFY(source->active);
    source->send(39.92, 116.42, 30);
    QCOMPARE(screen->mapView()->userLatitude(), 39.92);
    // The run's deadline passes: still the map's.
    location.timeoutUpdatingLocation();
    source->send(39.93, 116.43, 30);
    QCOMPARE(screen->mapView()->userLatitude(), 39.93);

    // Hiding the map stops the source.
    screen->setViewVisible(false);
    QVERIFY(!source->active);
    // Shown again, it follows again. A map gone for good leaves the position to the run it
    // started, which ends at its fix.
    screen->setViewVisible(true);
    QVERIFY(source->active);
    // QPointer becomes null once the popped and released screen has been deleted.
    QPointer<MapController> shown = screen;
    NavigationController *navigation = m_tabs->viewControllers().first();
    navigation->pop(false);
    navigation->releaseScreen(screen);
    QTRY_VERIFY(!shown);
    // With the screen gone, the source is still on for the utility's run. The next fix ends that
    // run and stops the source.
    QVERIFY(source->active);
    source->send(39.94, 116.44, 20);
    QVERIFY(!source->active);
    // Detaches the hand source from the shared utility before the test ends.
    location.setPositionSource(nullptr);
}

void tst_Map::framesEventAndUserOncePerShowingInTheCity()
{
    // The city id matches the event's default loc_id, so the first user position frames the event
    // and the user together.
    AppContext::sharedInstance().setCurrentCity(
            VELLoc::objectWithDictionary(QJsonObject{ { "id", "108288" }, { "name", "北京" } }));
    MapController *screen = open(mappedEvent("39.9 116.4"));
    VELMapView *map = screen->mapView();
    map->updateUserLocation({ 39.904, 116.41 }, 30);
    QVERIFY(screen->hasLoadedUserLocation());
    // A user 0.004 north and 0.01 east of the event gives spans of 0.008 by 0.02, which is twice
    // each distance, centred on the event.
    QVERIFY(qAbs(map->latitudeDelta() - 0.008) < 1e-5);
    QVERIFY(qAbs(map->longitudeDelta() - 0.02) < 1e-5);
    QCOMPARE(float(map->centerLatitude()), 39.9f);
    // The framed position is also stored in the context.
    QVERIFY(qAbs(AppContext::sharedInstance().latitude() - 39.904f) < 1e-4);
    // Later positions move the dot, not the map.
    map->updateUserLocation({ 39.95, 116.5 }, 30);
    QVERIFY(qAbs(map->latitudeDelta() - 0.008) < 1e-5);
    QCOMPARE(map->userLatitude(), 39.95);
    // The next showing frames them again.
    screen->setViewVisible(false);
    screen->setViewVisible(true);
    QVERIFY(!screen->hasLoadedUserLocation());
    map->updateUserLocation({ 39.95, 116.5 }, 30);
    // After the map is shown again, the user 0.05 north gives a latitude span of 0.1.
    QVERIFY(qAbs(map->latitudeDelta() - 0.1) < 1e-5);
}

void tst_Map::anotherCityKeepsTheEventSpan()
{
    // This city id differs from the event's loc_id, so the user position must not reframe the map.
    AppContext::sharedInstance().setCurrentCity(
            VELLoc::objectWithDictionary(QJsonObject{ { "id", "108296" }, { "name", "上海" } }));
    MapController *screen = open(mappedEvent("39.9 116.4"));
    screen->mapView()->setViewport(320, 524);
    const int zoom = screen->mapView()->zoom();
    screen->mapView()->updateUserLocation({ 31.23, 121.47 }, 30);
    QVERIFY(!screen->hasLoadedUserLocation());
    QCOMPARE(screen->mapView()->latitudeDelta(), MapController::kShownSpan);
    QCOMPARE(screen->mapView()->longitudeDelta(), MapController::kShownSpan);
    // The span and zoom stay as shown, and no transition starts.
    QCOMPARE(screen->mapView()->zoom(), zoom);
    QVERIFY(!screen->mapView()->isTransitioning());
}

void tst_Map::regionIncludingTheUser_data()
{
    // The distance of the user from the centre on each axis, and the spans expected for it.
    QTest::addColumn<double>("latitudeAway");
    QTest::addColumn<double>("longitudeAway");
    QTest::addColumn<double>("latitudeSpan");
    QTest::addColumn<double>("longitudeSpan");
    // Each span is expected to be twice the distance on its axis, up to 2.0: 0.99 gives 1.98,
    // while 1.01 and 1.5 both give 2.0, and a distance of zero gives zero.
    QTest::newRow("near") << 0.004 << 0.01 << 0.008 << 0.02;
    QTest::newRow("south-west") << -0.004 << -0.01 << 0.008 << 0.02;
    QTest::newRow("1.5 degrees north") << 1.5 << 0.0 << 2.0 << 0.0;
    QTest::newRow("just over 1 degree") << 1.01 << -1.01 << 2.0 << 2.0;
    QTest::newRow("just under 1 degree") << 0.99 << 0.99 << 1.98 << 1.98;
}

void tst_Map::regionIncludingTheUser()
{
    QFETCH(double, latitudeAway);
    QFETCH(double, longitudeAway);
    QFETCH(double, latitudeSpan);
    QFETCH(double, longitudeSpan);
    const GeoCoordinate center{ 39.9, 116.4 };
    // The span is computed for the centre and a point offset by the row's distances.
    const GeoSpan span = VELMapView::spanIncluding(
            center, { center.latitude + latitudeAway, center.longitude + longitudeAway });
    QVERIFY2(qAbs(span.latitudeDelta - latitudeSpan) < 1e-5,
             qPrintable(QString::number(span.latitudeDelta)));
    QVERIFY2(qAbs(span.longitudeDelta - longitudeSpan) < 1e-5,
             qPrintable(QString::number(span.longitudeDelta)));
}

void tst_Map::directions_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("url");
    // A 5.x version gets web directions from the current-location phrase to the address.
    QTest::newRow("5.1.1: web directions from here")
            << "5.1.1"
            << "https://maps.google.com/maps?dirflg=r&saddr=%E5%BD%93%E5%89%8D%E4%BD%8D%E7%BD%AE"
               "&daddr=%E5%8C%97%E4%BA%AC%20%E6%9C%9D%E9%98%B3%E5%8C%BA%20A%26B";
    // Versions 6 and later get the destination address only, with the whole address
    // percent-encoded.
    const QString destinationOnly
            = "https://maps.google.com/"
              "maps?daddr=%E5%8C%97%E4%BA%AC%20%E6%9C%9D%E9%98%B3%E5%8C%BA%20A%26B";
    QTest::newRow("6.0: the map application") << "6.0" << destinationOnly;
    // A bare 6 is read the same as 6.0.
    QTest::newRow("6 is 6.0") << "6" << destinationOnly;
    QTest::newRow("12") << "12" << destinationOnly;
}

void tst_Map::directions()
{
    QFETCH(QString, version);
    QFETCH(QString, url);
    // The address contains an ampersand, and the URL must keep it inside the destination
    // parameter.
    const QUrl made = MapController::directionsUrl(version, "北京 朝阳区 A&B", "当前位置");
    QCOMPARE(QString::fromLatin1(made.toEncoded()), url);
    // A map application is expected for every version that does not start with 5.
    QCOMPARE(MapController::hasMapApplication(version), !version.startsWith(u'5'));
}

QTEST_MAIN(tst_Map)
#include "tst_map.moc"
