#include "EncodedPicture.h"
#include "TestHome.h"
#include "TestServer.h"
#include "discovery/MapTileLayer.h"
#include "discovery/MapTileModel.h"
#include "storage/MapTiles.h"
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
};

void tst_MapTileLayer::initTestCase()
{
    const QSize tile(256, 256);
    m_png = encodedPicture(Qt::darkGreen, tile);
    m_redPng = encodedPicture(Qt::red, tile);
    m_bluePng = encodedPicture(Qt::blue, tile);
    // Tile 3/1/1 fails until told otherwise; every other tile is there. Zoom 7's tiles are red
    // in column 0 and blue in column 1; zoom 8's come late, zoom 5's later still.
    m_server.setHandler([this](const TestRequest &request) {
        if (request.path() == "/tiles/3/1/1.png" && m_failing)
            return TestResponse::text("broken", 500);
        TestResponse reply;
        reply.headers = { { "Content-Type", "image/png" } };
        reply.body = m_png;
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

QTEST_MAIN(tst_MapTileLayer)
#include "tst_maptilelayer.moc"
