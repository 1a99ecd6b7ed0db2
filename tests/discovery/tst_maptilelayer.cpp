#include "EncodedPicture.h"
#include "TestHome.h"
#include "TestServer.h"
#include "discovery/MapTileLayer.h"
#include "discovery/MapTileModel.h"
#include "storage/MapTiles.h"
#include "storage/VELImageCache.h"
#include "storage/VELImageDecoder.h"
#include "storage/VELImageLoader.h"

#include <QImage>
#include <QQuickWindow>
#include <QTest>

#include <atomic>

// The map's tile layer: tiles fetched once while they stay, held ones shown at once, a failed one
// asked again only after it has left and come back; after a change of zoom the earlier tiles
// stand in, scaled, until the new ones come; tiles passed over are not fetched.
class tst_MapTileLayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void failedTileIsAskedAgainOnlyWhenItComesBack();
    void heldTileShowsWithoutARequest();
    void earlierZoomStandsInUntilTheNewTilesCome();
    void tilesPassedOverAreNotFetched();
    void oversizedTilesAreRefusedBeforeDecoding();
    void keptTilesCountAgainstTheTileBudget();

private:
    int requestsFor(const QByteArray &path) const;
    // A window with a layer over a fresh model.
    struct Scene
    {
        QQuickWindow window;
        MapTileModel model;
        MapTileLayer *layer = nullptr;
    };
    void prepare(Scene &scene);

    TestHome m_home;
    TestServer m_server;
    std::atomic<bool> m_failing{ true };
    QByteArray m_png;
    QByteArray m_redPng;
    QByteArray m_bluePng;
    QByteArray m_posterSizedPng; // 5999 × 4000: within a poster's bound, far past a tile's
    QByteArray m_widePng;        // 513 × 512
    QByteArray m_densePng;       // 512 × 512, a tile for dense screens
    QByteArray m_liarPng;        // a few bytes whose header claims 5999 × 4000
};

void tst_MapTileLayer::initTestCase()
{
    const QSize tile(256, 256);
    m_png = encodedPicture(Qt::darkGreen, tile);
    m_redPng = encodedPicture(Qt::red, tile);
    m_bluePng = encodedPicture(Qt::blue, tile);
    {
        QImage huge(5999, 4000, QImage::Format_Grayscale8);
        huge.fill(0);
        m_posterSizedPng = encodedPicture(huge);
    }
    m_widePng = encodedPicture(Qt::gray, QSize(513, 512));
    m_densePng = encodedPicture(Qt::darkCyan, QSize(512, 512));
    m_liarPng = pngAnnouncing(5999, 4000);
    // Tile 3/1/1 fails until told otherwise; every other tile is there. Zoom 7's tiles are red
    // in column 0 and blue in column 1; zoom 8's come late, zoom 5's later still.
    m_server.setHandler([this](const TestRequest &request) {
        if (request.path() == "/tiles/3/1/1.png" && m_failing)
            return TestResponse::text("broken", 500);
        // Zoom 11: dense tiles, but for tile 11/0/0, which never comes.
        if (request.path() == "/tiles/11/0/0.png")
            return TestResponse::text("broken", 500);
        TestResponse reply;
        reply.headers = { { "Content-Type", "image/png" } };
        reply.body = m_png;
        if (request.path().startsWith("/tiles/10/") || request.path().startsWith("/tiles/11/"))
            reply.body = m_densePng;
        else if (request.path() == "/tiles/9/0/0.png")
            reply.body = m_posterSizedPng;
        else if (request.path() == "/tiles/9/1/0.png")
            reply.body = m_widePng;
        else if (request.path() == "/tiles/9/2/0.png")
            reply.body = m_liarPng;
        else if (request.path() == "/tiles/9/3/0.png")
            reply.body = m_densePng;
        if (request.path().startsWith("/tiles/7/0/"))
            reply.body = m_redPng;
        else if (request.path().startsWith("/tiles/7/1/"))
            reply.body = m_bluePng;
        else if (request.path().startsWith("/tiles/8/"))
            reply.delayMs = 700;
        else if (request.path().startsWith("/tiles/5/"))
            reply.delayMs = 1500;
        return reply;
    });
    QVERIFY(m_server.listen());
    MapTiles::sharedInstance().setUrlTemplate(
            QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png").arg(m_server.port()));
}

int tst_MapTileLayer::requestsFor(const QByteArray &path) const
{
    return m_server.requestCount(path);
}

void tst_MapTileLayer::prepare(Scene &scene)
{
    scene.window.resize(300, 300);
    scene.layer = new MapTileLayer(scene.window.contentItem());
    scene.layer->setModel(&scene.model);
    scene.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scene.window));
}

void tst_MapTileLayer::failedTileIsAskedAgainOnlyWhenItComesBack()
{
    Scene scene;
    prepare(scene);
    const QPoint good(0, 1), bad(1, 1), other(2, 1);
    scene.model.show(3, QPoint(0, 0), { good, bad });
    QTRY_VERIFY(scene.layer->holds(good));
    QTRY_COMPARE(requestsFor("/tiles/3/1/1.png"), 1);
    QTRY_COMPARE(scene.layer->missingCount(), 1);
    QVERIFY(!scene.layer->holds(bad));

    // A pan that keeps both tiles asks for neither again.
    scene.model.show(3, QPoint(0, 0), { other, good, bad });
    QTRY_VERIFY(scene.layer->holds(other));
    QTest::qWait(200);
    QCOMPARE(requestsFor("/tiles/3/1/1.png"), 1);
    QCOMPARE(requestsFor("/tiles/3/0/1.png"), 1);

    // Gone and back: asked again, and now it is there.
    m_failing = false;
    scene.model.show(3, QPoint(0, 0), { good });
    QTRY_COMPARE(scene.layer->missingCount(), 0);
    scene.model.show(3, QPoint(0, 0), { good, bad });
    QTRY_VERIFY(scene.layer->holds(bad));
    QCOMPARE(requestsFor("/tiles/3/1/1.png"), 2);
    QCOMPARE(scene.layer->missingCount(), 0);
    m_failing = true;
}

void tst_MapTileLayer::heldTileShowsWithoutARequest()
{
    {
        Scene first;
        prepare(first);
        first.model.show(4, QPoint(5, 5), { QPoint(5, 5) });
        QTRY_VERIFY(first.layer->holds(QPoint(5, 5)));
    }
    const int before = m_server.requestCount();
    Scene second;
    prepare(second);
    second.model.show(4, QPoint(5, 5), { QPoint(5, 5) });
    // From memory, before the event loop could bring anything.
    second.layer->ensurePolished();
    QVERIFY(second.layer->holds(QPoint(5, 5)));
    QCOMPARE(m_server.requestCount(), before);
    QCOMPARE(second.layer->missingCount(), 0);
}

void tst_MapTileLayer::earlierZoomStandsInUntilTheNewTilesCome()
{
    Scene scene;
    prepare(scene);
    scene.model.show(7, QPoint(0, 0), { QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1) });
    scene.layer->ensurePolished();
    QTRY_COMPARE(scene.layer->missingCount(), 0);
    const auto colourAt
            = [&](int x, int y) { return QColor(scene.window.grabWindow().pixel(x, y)); };
    QCOMPARE(colourAt(280, 10), QColor(Qt::blue));

    // One zoom in: tile 7/0/0 spreads over the first 512 points until zoom 8's tiles are in.
    scene.model.show(8, QPoint(0, 0), { QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1) });
    scene.layer->ensurePolished();
    QCOMPARE(scene.layer->previousZoom(), 7);
    QCOMPARE(scene.layer->previousCount(), 4);
    QCOMPARE(scene.layer->missingCount(), 4);
    QCOMPARE(colourAt(280, 10), QColor(Qt::red));
    QCOMPARE(colourAt(10, 280), QColor(Qt::red));
    QTRY_COMPARE(scene.layer->missingCount(), 0);
    QCOMPARE(scene.layer->previousCount(), 0);
    QTRY_COMPARE(colourAt(280, 10), QColor(Qt::darkGreen));
}

void tst_MapTileLayer::tilesPassedOverAreNotFetched()
{
    m_server.clear();
    Scene scene;
    prepare(scene);
    const auto asked = [this](int zoom) {
        int count = 0;
        for (const TestRequest &request : m_server.requests())
            count += request.path().startsWith(QStringLiteral("/tiles/%1/").arg(zoom).toUtf8());
        return count;
    };
    QList<QPoint> twelve;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y)
            twelve << QPoint(x, y);
    scene.model.show(5, QPoint(0, 0), twelve);
    VELImageLoader &loader = MapTiles::sharedInstance().loader();
    QTRY_COMPARE(asked(5), VELImageLoader::kMaximumDirectDownloads);
    QCOMPARE(loader.downloadCount(), 12);
    QTest::qWait(200);
    QCOMPARE(asked(5), VELImageLoader::kMaximumDirectDownloads);
    QCOMPARE(m_server.maxConcurrent(), VELImageLoader::kMaximumDirectDownloads);

    // The wheel moves on before they come: zoom 5 is given up, running and waiting alike.
    scene.model.show(6, QPoint(0, 0), { QPoint(0, 0), QPoint(1, 0) });
    scene.layer->ensurePolished();
    QVERIFY(loader.downloadCount() <= 2);
    QTRY_COMPARE(scene.layer->missingCount(), 0);
    QTest::qWait(1600);
    QCOMPARE(asked(5), VELImageLoader::kMaximumDirectDownloads);
    QCOMPARE(loader.pendingCount(), 0);
}

// A tile is at most 512 × 512: larger ones are refused by their header, before a pixel is
// decoded (a header that lies about a few bytes is refused, not tried), and not asked for again.
void tst_MapTileLayer::oversizedTilesAreRefusedBeforeDecoding()
{
    const QPoint posterSized(0, 0), wide(1, 0), liar(2, 0), dense(3, 0);
    const QByteArray paths[] = { "/tiles/9/0/0.png", "/tiles/9/1/0.png", "/tiles/9/2/0.png" };
    QCOMPARE(VELImageDecoder::decode(m_liarPng, VELImageDecoder::kTileBound).outcome,
             VELImageDecoder::Outcome::TooLarge);
    {
        Scene scene;
        prepare(scene);
        scene.model.show(9, QPoint(0, 0), { posterSized, wide, liar, dense });
        QTRY_VERIFY(scene.layer->holds(dense));
        QTRY_COMPARE(scene.layer->missingCount(), 3);
        for (const QByteArray &path : paths)
            QTRY_COMPARE(requestsFor(path), 1);
        QVERIFY(!scene.layer->holds(posterSized));
        QVERIFY(!scene.layer->holds(wide));
        QVERIFY(!scene.layer->holds(liar));
        QVERIFY(scene.layer->heldKilobytes() <= 3 * 1024);
    }
    MapTiles::sharedInstance().cache().waitForDisk();
    // Gone and back, in a map of its own: none is fetched again.
    Scene again;
    prepare(again);
    again.model.show(9, QPoint(0, 0), { posterSized, wide, liar, dense });
    QTRY_VERIFY(again.layer->holds(dense));
    QCOMPARE(again.layer->missingCount(), 3);
    for (const QByteArray &path : paths)
        QCOMPARE(requestsFor(path), 1);
}

// What a map keeps for drawing comes out of the tiles' memory budget: the cache holds that much
// less, and the earlier zoom's tiles are given up rather than go past it.
void tst_MapTileLayer::keptTilesCountAgainstTheTileBudget()
{
    Scene scene;
    prepare(scene);
    QList<QPoint> tiles;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            tiles << QPoint(x, y);
    // Sixteen dense tiles, a megabyte each: two zooms of them do not fit in the budget.
    VELImageCache &cache = MapTiles::sharedInstance().cache();
    scene.model.show(10, QPoint(0, 0), tiles);
    scene.layer->ensurePolished();
    QTRY_COMPARE(scene.layer->missingCount(), 0);
    const qsizetype budget = MapTiles::kMemoryKilobytes;
    QVERIFY(scene.layer->heldKilobytes() >= 16 * 1024);
    QCOMPARE(cache.memoryBudget(), budget - scene.layer->heldKilobytes());
    QVERIFY(cache.memoryKilobytes() <= cache.memoryBudget());

    // Zoom 11 arrives but for one tile: zoom 10 would stand in for it for ever.
    scene.model.show(11, QPoint(0, 0), tiles);
    QTRY_COMPARE(scene.layer->missingCount(), 1);
    QCOMPARE(scene.layer->previousCount(), 0);
    QVERIFY(scene.layer->heldKilobytes() <= budget);
    QCOMPARE(cache.memoryBudget(), std::max<qsizetype>(0, budget - scene.layer->heldKilobytes()));
    QVERIFY(cache.memoryKilobytes() <= cache.memoryBudget());
    QCOMPARE(MapTiles::sharedInstance().heldOutsideCache(), scene.layer->heldKilobytes());
}

QTEST_MAIN(tst_MapTileLayer)
#include "tst_maptilelayer.moc"
