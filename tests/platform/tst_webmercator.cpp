/*
 * Checks the projection between geographic coordinates and the square pixel world that tile maps
 * use. tileOf, pixelOf and coordinateOf must agree with each other and with fixed tile numbers.
 * Latitudes are held at the square's top and bottom edges while longitudes wrap around.
 * zoomForRegion must pick the closest zoom whose visible span still covers a region. Every call is
 * static with no shared state, so the tests need no setup.
 */
#include "platform/WebMercator.h"

#include <QTest>

// The tile maps' projection: known places on known tiles, and coordinate ↔ pixel round trips.
class tst_WebMercator : public QObject
{
    Q_OBJECT

private slots:
    void knownTiles_data();
    void knownTiles();
    void roundTrips_data();
    void roundTrips();
    void edgesAndWrapping();
    void zoomShowsTheSpan_data();
    void zoomShowsTheSpan();
};

void tst_WebMercator::knownTiles_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QPoint>("tile");
    QTest::newRow("null island z0") << 0.0 << 0.0 << 0 << QPoint(0, 0);
    // At zoom 1 the origin sits exactly on a tile corner, and it belongs to the tile to its
    // south-east, as a floor would give.
    QTest::newRow("null island z1") << 0.0 << 0.0 << 1 << QPoint(1, 1);
    QTest::newRow("Beijing z10") << 39.9087 << 116.3975 << 10 << QPoint(843, 388);
    QTest::newRow("Shanghai z12") << 31.2304 << 121.4737 << 12 << QPoint(3430, 1673);
    // At zoom 3 there are eight tiles across; 70.67 degrees west lands in column 2, and a southern
    // latitude lands in row 4 or below.
    QTest::newRow("south-west z3") << -33.8688 << -70.6693 << 3 << QPoint(2, 4);
}

void tst_WebMercator::knownTiles()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(int, zoom);
    QFETCH(QPoint, tile);
    QCOMPARE(WebMercator::tileOf({ latitude, longitude }, zoom), tile);
}

void tst_WebMercator::roundTrips_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<int>("zoom");
    // Zoom 0 up to 18, with one point near the antimeridian at high latitude, where the projection
    // stretches most.
    for (int zoom : { 0, 5, 12, 18 }) {
        QTest::addRow("Beijing z%d", zoom) << 39.9087 << 116.3975 << zoom;
        QTest::addRow("far north z%d", zoom) << 80.0 << -179.5 << zoom;
        QTest::addRow("south z%d", zoom) << -45.0 << 10.25 << zoom;
    }
}

void tst_WebMercator::roundTrips()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(int, zoom);
    const QPointF pixel = WebMercator::pixelOf({ latitude, longitude }, zoom);
    const GeoCoordinate back = WebMercator::coordinateOf(pixel, zoom);
    // Back on the same pixel, within a hundredth of one.
    const QPointF again = WebMercator::pixelOf(back, zoom);
    // The coordinate is projected again and compared in pixels; manhattanLength adds the x and y
    // errors together.
    QVERIFY2((again - pixel).manhattanLength() < 0.01,
             qPrintable(QStringLiteral("%1,%2").arg(again.x()).arg(again.y())));
    // And on the tile the pixel lies in.
    const QPoint tile = WebMercator::tileOf({ latitude, longitude }, zoom);
    // The tile must equal the pixel divided by kTileSize with integer truncation, so tileOf and
    // pixelOf share one grid.
    QCOMPARE(tile,
             QPoint(int(pixel.x()) / WebMercator::kTileSize,
                    int(pixel.y()) / WebMercator::kTileSize));
}

void tst_WebMercator::edgesAndWrapping()
{
    const double size = WebMercator::worldSize(2);
    // At zoom 2 the world is 1024 pixels wide, so the origin falls at its centre, 512,512.
    QCOMPARE(size, 1024.0);
    QCOMPARE(WebMercator::pixelOf({ 0, 0 }, 2), QPointF(512, 512));
    // The square's top and bottom edges; beyond them latitudes are held.
    QVERIFY(qAbs(WebMercator::pixelOf({ WebMercator::kMaximumLatitude, 0 }, 2).y()) < 1e-6);
    // The test expects 89.9 and 90 to be held at the same pixel.
    QCOMPARE(WebMercator::pixelOf({ 89.9, 0 }, 2), WebMercator::pixelOf({ 90, 0 }, 2));
    QVERIFY(qAbs(WebMercator::pixelOf({ -WebMercator::kMaximumLatitude, 0 }, 2).y() - size) < 1e-6);
    // Longitudes wrap round.
    QCOMPARE(WebMercator::pixelOf({ 10, 190 }, 2).x(), WebMercator::pixelOf({ 10, -170 }, 2).x());
    // Longitude 180 wraps to -180 at the left edge, so it lands in column 0; the equator at zoom 2
    // lands in row 2.
    QCOMPARE(WebMercator::tileOf({ 0, 180 }, 2), QPoint(0, 2));
    // coordinateOf wraps x as well. size+512 is the centre again, giving 0, and -256 becomes 768,
    // three quarters across, giving 90.
    QCOMPARE(WebMercator::coordinateOf({ size + 512, 512 }, 2).longitude, 0.0);
    QCOMPARE(WebMercator::coordinateOf({ -256, 512 }, 2).longitude, 90.0);
    // x equal to size wraps to the left edge, giving -180 rather than 180.
    QCOMPARE(WebMercator::coordinateOf({ size, 512 }, 2).longitude, -180.0);
    // Latitude -89 is held at the bottom edge, which would be pixel 1024 and row 4; the expected
    // row 3 shows the result stays on the last row.
    QCOMPARE(WebMercator::tileOf({ -89, 0 }, 2), QPoint(2, 3));
}

void tst_WebMercator::zoomShowsTheSpan_data()
{
    QTest::addColumn<double>("latitudeSpan");
    QTest::addColumn<double>("longitudeSpan");
    QTest::newRow("city block") << 0.015 << 0.015;
    QTest::newRow("wide") << 0.008 << 0.2;
    QTest::newRow("tall") << 2.0 << 0.02;
    QTest::newRow("small") << 0.0005 << 0.0005;
}

void tst_WebMercator::zoomShowsTheSpan()
{
    QFETCH(double, latitudeSpan);
    QFETCH(double, longitudeSpan);
    // A portrait viewport, so tall and wide regions are limited by different axes.
    const QSizeF viewport(320, 480);
    const GeoRegion region{ { 39.9, 116.4 }, { latitudeSpan, longitudeSpan } };
    // Zoom is limited to 2 through 18, and at 18 there is no closer step to check.
    const int zoom = WebMercator::zoomForRegion(region, viewport, 2, 18);
    // The nearest zoom that still shows all of it: one step closer would not.
    const GeoSpan shown = WebMercator::spanAt(region.center, zoom, viewport);
    QVERIFY(shown.latitudeDelta >= latitudeSpan && shown.longitudeDelta >= longitudeSpan);
    if (zoom < 18) {
        const GeoSpan closer = WebMercator::spanAt(region.center, zoom + 1, viewport);
        QVERIFY(closer.latitudeDelta < latitudeSpan || closer.longitudeDelta < longitudeSpan);
    }
}

QTEST_GUILESS_MAIN(tst_WebMercator)
#include "tst_webmercator.moc"
