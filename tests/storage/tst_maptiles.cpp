/*
 * Checks that MapTiles turns a URL template and a tile's zoom, x and y into a tile address,
 * accepts only web schemes, and picks the credit line to show. Each test function builds its own
 * MapTiles, sets a template, then reads the results. Qt runs init before and cleanup after every
 * test function, so each one gets a fresh TestHome.
 */
#include "TestHome.h"
#include "storage/MapTiles.h"

#include <QTest>

// The tile server's template and the credit its tiles carry.
class tst_MapTiles : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_home = std::make_unique<TestHome>(); }
    void cleanup() { m_home.reset(); }

    void tileUrls_data();
    void tileUrls();
    void otherSchemesAreRefused_data();
    void otherSchemesAreRefused();
    void attribution_data();
    void attribution();

private:
    std::unique_ptr<TestHome> m_home;
};

void tst_MapTiles::tileUrls_data()
{
    QTest::addColumn<QString>("urlTemplate");
    QTest::addColumn<QString>("url");
    QTest::newRow("plain") << "https://tile.example.org/{z}/{x}/{y}.png"
                           << "https://tile.example.org/12/3372/1552.png";
    // With {s}, tile (12, 3372, 1552) is expected on server b and {r} is expected to expand to
    // nothing; the test body also expects the tile at x 3373 to use a different server.
    QTest::newRow("servers a, b, c by tile") << "https://{s}.tile.example.org/{z}/{x}/{y}{r}.png"
                                             << "https://b.tile.example.org/12/3372/1552.png";
    // Placeholders may sit in a query string and in any order, not only in the path.
    QTest::newRow("query order") << "https://t.example.org/t?x={x}&y={y}&z={z}"
                                 << "https://t.example.org/t?x=3372&y=1552&z=12";
}

void tst_MapTiles::tileUrls()
{
    QFETCH(QString, urlTemplate);
    QFETCH(QString, url);
    MapTiles tiles;
    tiles.setUrlTemplate(urlTemplate);
    QCOMPARE(tiles.tileUrl(12, 3372, 1552), url);
    // Neighbours spread over the servers.
    if (urlTemplate.contains("{s}"))
        QVERIFY(tiles.tileUrl(12, 3373, 1552) != url);
}

void tst_MapTiles::otherSchemesAreRefused_data()
{
    QTest::addColumn<QString>("urlTemplate");
    QTest::newRow("a local file") << "file:///home/li/.ssh/{z}/{x}/{y}";
    QTest::newRow("the program's resources") << "qrc:/skin/{z}.svg";
    QTest::newRow("data") << "data:image/png;base64,{z}{x}{y}";
    QTest::newRow("no scheme") << "tile.example.org/{z}/{x}/{y}.png";
}

// Tiles come only from tile servers: anything else leaves the service's tiles in place.
void tst_MapTiles::otherSchemesAreRefused()
{
    QFETCH(QString, urlTemplate);
    MapTiles tiles;
    // Read before any template is set, so this is the default address for tile (3, 1, 2).
    const QString standard = tiles.tileUrl(3, 1, 2);
    // Upper-case HTTPS must be accepted, so the scheme check ignores case; this also makes the
    // refusal below follow a successful set.
    QVERIFY(tiles.setUrlTemplate(QStringLiteral("HTTPS://tile.example.org/{z}/{x}/{y}.png")));
    QVERIFY(!tiles.setUrlTemplate(urlTemplate));
    // After the refusal, the address must match the default captured earlier.
    QCOMPARE(tiles.tileUrl(3, 1, 2), standard);
    QVERIFY(standard.startsWith("http"));
}

void tst_MapTiles::attribution_data()
{
    QTest::addColumn<QString>("urlTemplate");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("shown");
    // A null template and no given credit yield the service's own line.
    QTest::newRow("the service's own") << QString() << QString() << "© Velari";
    QTest::newRow("OpenStreetMap") << "https://tile.openstreetmap.org/{z}/{x}/{y}.png" << QString()
                                   << "© OpenStreetMap contributors";
    // A different OpenStreetMap host with a {s} placeholder must still get the OpenStreetMap
    // credit.
    QTest::newRow("an OpenStreetMap mirror, spread over servers")
            << "https://{s}.tile.openstreetmap.fr/osmfr/{z}/{x}/{y}.png" << QString()
            << "© OpenStreetMap contributors";
    QTest::newRow("unknown terms: the host")
            << "https://maps.example.net/{z}/{x}/{y}.png" << QString() << "Tiles: maps.example.net";
    QTest::newRow("given wins") << "https://tile.openstreetmap.org/{z}/{x}/{y}.png"
                                << "© OpenStreetMap contributors, © Example"
                                << "© OpenStreetMap contributors, © Example";
}

void tst_MapTiles::attribution()
{
    QFETCH(QString, urlTemplate);
    QFETCH(QString, given);
    QFETCH(QString, shown);
    MapTiles tiles;
    tiles.setUrlTemplate(urlTemplate);
    // An empty given credit must not replace the one derived from the template.
    tiles.setAttribution(given);
    QCOMPARE(tiles.attribution(), shown);
}

// QTEST_MAIN creates the application object and runs every private slot; the moc include is needed
// because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(tst_MapTiles)
#include "tst_maptiles.moc"
