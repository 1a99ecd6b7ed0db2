#include "StandIn.h"
#include "TabsWindow.h"
#include "TestHome.h"
#include "discovery/MapController.h"
#include "discovery/MapTileLayer.h"
#include "discovery/MapTileModel.h"
#include "platform/Reachability.h"
#include "platform/WebMercator.h"
#include "shell/NavigationController.h"
#include "storage/MapTiles.h"

#include <QJsonObject>

#include <QWheelEvent>
#include <QtQml/QQmlExtensionPlugin>
#include <optional>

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

private:
    QSet<QString> tilesAsked(int zoom) const;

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
    EVControllerFactory::sharedInstance().registerScreen(QStringLiteral("mapController"),
                                                         [] { return new MapController; });
    QVERIFY(m_window.show({ { new EVBaseViewController, "A", kImageTabbarHotKey } }));
}

void tst_MapView::cleanup()
{
    QVERIFY2(m_window.firstWarning().isEmpty(), qPrintable(m_window.firstWarning()));
}

QSet<QString> tst_MapView::tilesAsked(int zoom) const
{
    QSet<QString> paths;
    const QString prefix = QStringLiteral("/tiles/%1/").arg(zoom);
    for (const QJsonObject &entry : m_service.loggedRequests()) {
        const QString path = entry.value("path").toString();
        if (path.startsWith(prefix))
            paths.insert(path);
    }
    return paths;
}

// A Beijing event's map: dragged by the mouse, then zoomed in with the wheel: the new zoom's
// tiles come from the stand-in and the marker stays on the event's place.
void tst_MapView::dragAndWheelKeepTheMarkerOnTheEvent()
{
    const VELEventPtr event = m_service.findEvent(
            QStringLiteral("108288"), [](const VELEvent &e) { return e.lat() > 1 && e.lng() > 1; });
    QVERIFY(event);
    auto *screen = qobject_cast<MapController *>(
            EVControllerFactory::sharedInstance().mapControllerWithEvent(event));
    QVERIFY(screen);
    m_window.tabs()->viewControllers().first()->push(screen, false);
    QVERIFY(m_window.waitForTheStacks());
    VELMapView *map = screen->mapView();
    QVERIFY(map);
    QQuickItem *area = m_window.named(QStringLiteral("mapArea"));
    QVERIFY(area && area->width() > 0);
    const int zoom = map->zoom();
    QTRY_VERIFY_WITH_TIMEOUT(!tilesAsked(zoom).isEmpty(), 10000);
    QQuickItem *marker = m_window.named(QStringLiteral("marker0"));
    QVERIFY(marker);
    const GeoCoordinate place{ event->lat(), event->lng() };
    const auto markerAt = [&] { return marker->mapToItem(area, QPointF(0, 0)); };
    // Where the place is drawn on its tile's picture, once the tile layer holds it.
    const auto placeOnItsTile = [&]() -> std::optional<QPointF> {
        const int z = map->zoom();
        const QPoint tile = WebMercator::tileOf(place, z);
        auto *tiles = qobject_cast<MapTileLayer *>(m_window.named(QStringLiteral("mapTiles")));
        if (!tiles || !tiles->holds(tile))
            return std::nullopt;
        const QPoint origin = map->tileModel()->origin();
        return tiles->mapToItem(area, QPointF(tile - origin) * WebMercator::kTileSize)
                + WebMercator::pixelOf(place, z) - QPointF(tile * WebMercator::kTileSize);
    };
    const auto markerOnPlace = [&] {
        const auto expected = placeOnItsTile();
        return expected && (markerAt() - *expected).manhattanLength() < 1.0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(markerOnPlace(), 10000);
    QVERIFY(m_window.named(QStringLiteral("callout"))->isVisible());

    // A drag of 80 points to the left and 40 up moves the map with the mouse.
    const QPoint start = area->mapToScene(QPointF(160, 240)).toPoint();
    const QPointF before = markerAt();
    QTest::mousePress(m_window.window(), Qt::LeftButton, {}, start);
    for (int step = 1; step <= 8; ++step)
        QTest::mouseMove(m_window.window(), start + QPoint(-10 * step, -5 * step), 10);
    QTest::mouseRelease(m_window.window(), Qt::LeftButton, {}, start + QPoint(-80, -40));
    QTRY_VERIFY2((markerAt() - (before + QPointF(-80, -40))).manhattanLength() < 4,
                 qPrintable(QStringLiteral("%1,%2 from %3,%4")
                                    .arg(markerAt().x())
                                    .arg(markerAt().y())
                                    .arg(before.x())
                                    .arg(before.y())));
    QVERIFY(markerOnPlace());

    // The wheel, one notch up over a point off the middle: the place under it stays there.
    const QPointF pointer(100, 300);
    const GeoCoordinate held = map->coordinateAt(pointer);
    const QPointF scenePointer = area->mapToScene(pointer);
    QWheelEvent wheel(scenePointer, m_window.window()->mapToGlobal(scenePointer.toPoint()),
                      QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QGuiApplication::sendEvent(m_window.window(), &wheel);
    QTRY_COMPARE(map->zoom(), zoom + 1);
    QVERIFY((map->pointOf(held) - pointer).manhattanLength() < 1.0);
    const QPoint placeTile = WebMercator::tileOf(place, zoom + 1);
    QTRY_VERIFY_WITH_TIMEOUT(tilesAsked(zoom + 1).contains(QStringLiteral("/tiles/%1/%2/%3.png")
                                                                   .arg(zoom + 1)
                                                                   .arg(placeTile.x())
                                                                   .arg(placeTile.y())),
                             10000);
    QTRY_VERIFY(markerOnPlace());
    QVERIFY(!m_window.named(QStringLiteral("attribution"))->property("text").toString().isEmpty());
}

QTEST_MAIN(tst_MapView)
#include "tst_mapview.moc"
