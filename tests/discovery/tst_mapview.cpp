#include "StandIn.h"
#include "TabsWindow.h"
#include "TestHome.h"
#include "discovery/MapController.h"
#include "discovery/MapTileLayer.h"
#include "discovery/MapTileModel.h"
#include "discovery/VELLocationUtil.h"
#include "platform/Reachability.h"
#include "platform/WebMercator.h"
#include "shell/Animator.h"
#include "shell/NavigationController.h"
#include "storage/AppContext.h"
#include "storage/MapTiles.h"

#include <QJsonObject>

#include <cmath>

#include <QWheelEvent>
#include <QtQml/QQmlExtensionPlugin>
#include <optional>

// The three QML plugins are imported statically so the screens' QML types resolve in this test
// binary.
Q_IMPORT_QML_PLUGIN(Velari_DiscoveryPlugin)
Q_IMPORT_QML_PLUGIN(Velari_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velari_StoragePlugin)

// The event map in a real window on the stand-in's tiles, moved with the mouse.
class tst_MapView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void dragAndWheelKeepTheMarkerOnTheEvent();
    void buttonsPinchAndTheUser();
    void noCoordinatesNoMapButDirections();
    void longTextsStayInTheCallout();

private:
    QSet<QString> tilesAsked(int zoom) const;
    MapController *open(const VELEventPtr &event);
    VELEventPtr beijingEvent() const;
    QQuickItem *shownNamed(const QString &name) const;

    StandIn m_service;
    std::unique_ptr<TestHome> m_home;
    TabsWindow m_window;
};

void tst_MapView::initTestCase()
{
    QVERIFY2(m_service.startWithRequestLog(), qPrintable(m_service.errorOutput()));
    m_home = std::make_unique<TestHome>();
    m_service.configureClient();
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    // open() asks the factory for a map screen, so the name must be registered to build a
    // MapController.
    EVControllerFactory::sharedInstance().registerScreen(QStringLiteral("mapController"),
                                                         [] { return new MapController; });
    // The first tab's root is a plain base controller; every map screen is pushed on top of it.
    QVERIFY(m_window.show({ { new EVBaseViewController, "A", kImageTabbarHotKey } }));
}

void tst_MapView::cleanup()
{
    // Any warning the window logged during the test fails it here, before the stack is popped.
    QVERIFY2(m_window.firstWarning().isEmpty(), qPrintable(m_window.firstWarning()));
    m_window.tabs()->viewControllers().first()->popToRoot(false);
    QVERIFY(m_window.waitForTheStacks());
}

MapController *tst_MapView::open(const VELEventPtr &event)
{
    // The cast gives null if the factory returns some other screen; open() also gives null when
    // the stacks do not settle, and callers check it.
    auto *screen = qobject_cast<MapController *>(
            EVControllerFactory::sharedInstance().mapControllerWithEvent(event));
    if (!screen)
        return nullptr;
    m_window.tabs()->viewControllers().first()->push(screen, false);
    return m_window.waitForTheStacks() ? screen : nullptr;
}

VELEventPtr tst_MapView::beijingEvent() const
{
    return m_service.findEvent(QStringLiteral("108288"),
                               [](const VELEvent &e) { return e.lat() > 1 && e.lng() > 1; });
}

// The stack keeps earlier screens' items: the one on screen.
QQuickItem *tst_MapView::shownNamed(const QString &name) const
{
    return findItem(m_window.window()->contentItem(), [&](QQuickItem *item) {
        return item->objectName() == name && item->isVisible();
    });
}

QSet<QString> tst_MapView::tilesAsked(int zoom) const
{
    QSet<QString> paths;
    // The prefix keeps its trailing slash so that zoom 1 does not also match the paths of zoom 10
    // or 11.
    const QString prefix = QStringLiteral("/tiles/%1/").arg(zoom);
    for (const QJsonObject &entry : m_service.loggedRequests()) {
        const QString path = entry.value("path").toString();
        // A set, so a path fetched twice is counted once.
        if (path.startsWith(prefix))
            paths.insert(path);
    }
    return paths;
}

// A Beijing event's map: dragged by the mouse, then zoomed in with the wheel: the new zoom's
// tiles come from the stand-in and the marker stays on the event's place.
void tst_MapView::dragAndWheelKeepTheMarkerOnTheEvent()
{
    const VELEventPtr event = beijingEvent();
    QVERIFY(event);
    MapController *screen = open(event);
    QVERIFY(screen);
    VELMapView *map = screen->mapView();
    QVERIFY(map);
    QQuickItem *area = m_window.named(QStringLiteral("mapArea"));
    QVERIFY(area && area->width() > 0);
    const int zoom = map->zoom();
    // Waits up to ten seconds for the first tile at the starting zoom to be fetched.
    QTRY_VERIFY_WITH_TIMEOUT(!tilesAsked(zoom).isEmpty(), 10000);
    QQuickItem *marker = m_window.named(QStringLiteral("marker0"));
    QVERIFY(marker);
    const GeoCoordinate place{ event->lat(), event->lng() };
    const auto markerAt = [&] { return marker->mapToItem(area, QPointF(0, 0)); };
    // Where the place is drawn on its tile's picture, once the tile layer holds it.
    const auto placeOnItsTile = [&]() -> std::optional<QPointF> {
        // The layer places tile t at (t − origin) × tile size; the place lies pixelOf(place) − t ×
        // tile size into that tile, and adding the two gives where the place is drawn.
        const int z = map->zoom();
        const QPoint tile = WebMercator::tileOf(place, z);
        auto *tiles = qobject_cast<MapTileLayer *>(m_window.named(QStringLiteral("mapTiles")));
        // Gives nothing until the layer holds the place's tile, so the wait below keeps retrying
        // instead of comparing against an undrawn tile.
        if (!tiles || !tiles->holds(tile))
            return std::nullopt;
        const QPoint origin = map->tileModel()->origin();
        return tiles->mapToItem(area, QPointF(tile - origin) * WebMercator::kTileSize)
                + WebMercator::pixelOf(place, z) - QPointF(tile * WebMercator::kTileSize);
    };
    const auto markerOnPlace = [&] {
        const auto expected = placeOnItsTile();
        // The marker's own (0, 0) is compared, so its anchor is its top-left, held to within one
        // point.
        return expected && (markerAt() - *expected).manhattanLength() < 1.0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(markerOnPlace(), 10000);
    QVERIFY(m_window.named(QStringLiteral("callout"))->isVisible());

    // A drag of 80 points to the left and 40 up moves the map with the mouse.
    const QPoint start = area->mapToScene(QPointF(160, 240)).toPoint();
    const QPointF before = markerAt();
    QTest::mousePress(m_window.window(), Qt::LeftButton, {}, start);
    // Eight moves of (−10, −5) each reach (−80, −40), with 10 ms between them, where the release
    // happens.
    for (int step = 1; step <= 8; ++step)
        QTest::mouseMove(m_window.window(), start + QPoint(-10 * step, -5 * step), 10);
    QTest::mouseRelease(m_window.window(), Qt::LeftButton, {}, start + QPoint(-80, -40));
    // The marker must follow the drag to within 4 points; the message prints both positions on
    // failure.
    QTRY_VERIFY2((markerAt() - (before + QPointF(-80, -40))).manhattanLength() < 4,
                 qPrintable(QStringLiteral("%1,%2 from %3,%4")
                                    .arg(markerAt().x())
                                    .arg(markerAt().y())
                                    .arg(before.x())
                                    .arg(before.y())));
    QVERIFY(markerOnPlace());

    // The wheel, one notch up over a point off the middle: the place under it stays there.
    const QPointF pointer(100, 300);
    // The coordinate under the pointer is taken before the zoom, so its point afterwards shows
    // whether the zoom kept it in place.
    const GeoCoordinate held = map->coordinateAt(pointer);
    const QPointF scenePointer = area->mapToScene(pointer);
    // No pixel delta, and an angle delta of (0, 120): one standard notch upwards.
    QWheelEvent wheel(scenePointer, m_window.window()->mapToGlobal(scenePointer.toPoint()),
                      QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QGuiApplication::sendEvent(m_window.window(), &wheel);
    QTRY_COMPARE(map->zoom(), zoom + 1);
    QVERIFY((map->pointOf(held) - pointer).manhattanLength() < 1.0);
    // The tile holding the place at the new zoom must be among the tiles fetched for that zoom.
    const QPoint placeTile = WebMercator::tileOf(place, zoom + 1);
    QTRY_VERIFY_WITH_TIMEOUT(tilesAsked(zoom + 1).contains(QStringLiteral("/tiles/%1/%2/%3.png")
                                                                   .arg(zoom + 1)
                                                                   .arg(placeTile.x())
                                                                   .arg(placeTile.y())),
                             10000);
    QTRY_VERIFY(markerOnPlace());
    QVERIFY(!m_window.named(QStringLiteral("attribution"))->property("text").toString().isEmpty());
}

// The buttons zoom about the middle and two fingers spread zoom in; the user's first position in
// the event's city frames both with an animation, and the dot and its accuracy sit on the user.
void tst_MapView::buttonsPinchAndTheUser()
{
    // The current city is set to the event's city, 108288, so the user's position below falls in
    // the event's city.
    AppContext::sharedInstance().setCurrentCity(
            VELLoc::objectWithDictionary(QJsonObject{ { "id", "108288" }, { "name", "北京" } }));
    const VELEventPtr event = beijingEvent();
    QVERIFY(event);
    MapController *screen = open(event);
    QVERIFY(screen && screen->mapView());
    // Location updates are stopped so that the only position the map gets is the one given by
    // updateUserLocation below.
    VELLocationUtil::sharedInstance().stopUpdatingLocation();
    VELMapView *map = screen->mapView();
    QQuickItem *area = shownNamed(QStringLiteral("mapArea"));
    QVERIFY(area);
    const QPointF middle(area->width() / 2, area->height() / 2);
    const int zoom = map->zoom();
    // The coordinate at the middle of the area is recorded; after the zoom-in button it must still
    // be within one point of the middle.
    const GeoCoordinate centre = map->coordinateAt(middle);
    m_window.tap(shownNamed(QStringLiteral("zoomInButton")));
    QTRY_COMPARE(map->zoom(), zoom + 1);
    QVERIFY((map->pointOf(centre) - middle).manhattanLength() < 1);
    m_window.tap(shownNamed(QStringLiteral("zoomOutButton")));
    QTRY_COMPARE(map->zoom(), zoom);

    // Two fingers spread from 60 points apart to 200: one zoom in, about the point between them.
    QPointingDevice *touch = QTest::createTouchDevice();
    const QPoint between = area->mapToScene(QPointF(160, 200)).toPoint();
    const GeoCoordinate pinched = map->coordinateAt(QPointF(160, 200));
    // The two fingers start 30 points either side of the midpoint, 60 apart; ten steps of 7 per
    // side bring them to 100 either side, 200 apart, at release.
    QTest::touchEvent(m_window.window(), touch)
            .press(0, between - QPoint(30, 0))
            .press(1, between + QPoint(30, 0));
    for (int step = 1; step <= 10; ++step) {
        QTest::touchEvent(m_window.window(), touch)
                .move(0, between - QPoint(30 + 7 * step, 0))
                .move(1, between + QPoint(30 + 7 * step, 0));
        QTest::qWait(10);
    }
    QTest::touchEvent(m_window.window(), touch)
            .release(0, between - QPoint(100, 0))
            .release(1, between + QPoint(100, 0));
    QTRY_COMPARE(map->zoom(), zoom + 1);
    // The point between the fingers is allowed two points of drift, against one for the buttons.
    QVERIFY((map->pointOf(pinched) - QPointF(160, 200)).manhattanLength() < 2);

    // The user a street or two away: both framed, eased there.
    // The animation's first frame has the marker where it was, at its size.
    const GeoCoordinate user{ event->lat() - 0.004, event->lng() + 0.01 };
    QQuickItem *marker = shownNamed(QStringLiteral("marker0"));
    QVERIFY(marker);
    const QPointF markerBefore = marker->mapToItem(area, QPointF(0, 0));
    const QRectF calloutBefore
            = shownNamed(QStringLiteral("callout"))
                      ->mapRectToScene(shownNamed(QStringLiteral("callout"))->boundingRect());
    // With manual animation, updateUserLocation only starts the transition, so its first frame can
    // be checked before runAll plays it to the end.
    Animator::setManual(true);
    map->updateUserLocation(user, 150);
    QVERIFY(screen->hasLoadedUserLocation());
    QVERIFY(map->isTransitioning());
    // The transition starts with a scale above one, while the marker's place and the callout's
    // width stay as they were before it.
    QVERIFY(map->transitionScale() > 1);
    QVERIFY((marker->mapToItem(area, QPointF(0, 0)) - markerBefore).manhattanLength() < 1);
    const QRectF calloutAtStart
            = shownNamed(QStringLiteral("callout"))
                      ->mapRectToScene(shownNamed(QStringLiteral("callout"))->boundingRect());
    QVERIFY(qAbs(calloutAtStart.width() - calloutBefore.width()) < 1);
    Animator::runAll();
    Animator::setManual(false);
    QVERIFY(!map->isTransitioning());
    QQuickItem *dot = shownNamed(QStringLiteral("userDot"));
    QQuickItem *accuracy = shownNamed(QStringLiteral("userAccuracy"));
    QVERIFY(dot && accuracy);
    const auto centreOf = [&](QQuickItem *item) {
        return item->mapToItem(area, QPointF(item->width() / 2, item->height() / 2));
    };
    QVERIFY((centreOf(dot) - map->pointOf(user)).manhattanLength() < 1);
    QVERIFY((centreOf(accuracy) - map->pointOf(user)).manhattanLength() < 1);
    // 156543.03392 metres per point at zoom 0 on the equator, times cos(latitude), halved at each
    // zoom: at latitude 40 and zoom 15 that is about 3.66, so a 150 m accuracy gives a radius of
    // about 41 points, within half a point.
    const double metresPerPoint
            = 156543.03392 * std::cos(user.latitude * M_PI / 180) / std::exp2(map->zoom());
    QVERIFY(qAbs(accuracy->width() / 2 - 150 / metresPerPoint) < 0.5);
    // Both the user and the event must lie inside the area after the framing.
    const QRectF shown(QPointF(0, 0), area->size());
    QVERIFY(shown.contains(map->pointOf(user)));
    QVERIFY(shown.contains(map->pointOf({ event->lat(), event->lng() })));
    // Turned off, the user is not drawn.
    map->setShowsUserLocation(false);
    QVERIFY(!dot->isVisible() && !accuracy->isVisible());
    map->setShowsUserLocation(true);
    QVERIFY(dot->isVisible());
}

// An event without a position: no map, and the directions still come from the bar's button.
void tst_MapView::noCoordinatesNoMapButDirections()
{
    // The event has an address and a city but no position, so the screen builds no map view.
    const VELEventPtr event
            = VELEvent::objectWithDictionary(QJsonObject{ { "id", "9" },
                                                          { "title", "无址" },
                                                          { "address", "北京 朝阳区" },
                                                          { "geo", "" },
                                                          { "loc_id", "108288" } });
    MapController *screen = open(event);
    QVERIFY(screen);
    QVERIFY(!screen->mapView());
    QVERIFY(!shownNamed(QStringLiteral("mapArea")));
    // The right bar button opens the directions sheet even without a map.
    QQuickItem *directions = shownNamed(QStringLiteral("rightBarButton"));
    QVERIFY(directions);
    m_window.tap(directions);
    QTRY_VERIFY(screen->directionsSheet());
    // Waits until the sheet's first button has its text on screen before a button is pressed.
    QTRY_VERIFY(m_window.shownText(screen->directionsSheet()->buttons().first()));
    // Pressing button 1 closes the sheet, and directionsSheet() is null right after.
    screen->directionsSheet()->press(1);
    QVERIFY(!screen->directionsSheet());
}

// A title and an address of 3000 characters with line feeds keep to one line each inside the
// marker's callout.
void tst_MapView::longTextsStayInTheCallout()
{
    QString words;
    // Appends numbered lines, each ending in a line feed, until there are at least 3000
    // characters, then cuts to exactly 3000, so the last line may be cut short.
    for (int i = 0; words.size() < 3000; ++i)
        words += QStringLiteral("长安街%1号\n").arg(i);
    words.truncate(3000);
    MapController *screen = open(VELEvent::objectWithDictionary(QJsonObject{
            { "id", "9" }, { "title", words }, { "address", words }, { "geo", "39.9 116.4" } }));
    QVERIFY(screen);
    QQuickItem *callout = shownNamed(QStringLiteral("callout"));
    QVERIFY(callout);
    const QList<QQuickItem *> texts = callout->childItems();
    // The callout's children are exactly the two texts, title and address.
    QCOMPARE(texts.size(), 2);
    for (const QQuickItem *text : texts) {
        // Each text's painted size, placed at its position, must fit inside the callout's own
        // rectangle.
        const QRectF painted(text->position(),
                             QSizeF(text->property("paintedWidth").toReal(),
                                    text->property("paintedHeight").toReal()));
        QVERIFY2(QRectF(QPointF(0, 0), callout->size()).contains(painted),
                 qPrintable(QDebug::toString(painted)));
    }
}

QTEST_MAIN(tst_MapView)
#include "tst_mapview.moc"
