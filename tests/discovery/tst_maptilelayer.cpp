#include "TestHome.h"
#include "TestServer.h"
#include "discovery/MapTileLayer.h"
#include "discovery/MapTileModel.h"
#include "storage/MapTiles.h"

#include <QBuffer>
#include <QImage>
#include <QQuickWindow>
#include <QTest>

#include <atomic>

// The map's tile layer: tiles fetched once while they stay, held ones shown at once, a failed one
// asked again only after it has left and come back.
class tst_MapTileLayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void failedTileIsAskedAgainOnlyWhenItComesBack();
    void heldTileShowsWithoutARequest();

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
};

void tst_MapTileLayer::initTestCase()
{
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(Qt::darkGreen);
    QBuffer buffer(&m_png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(tile.save(&buffer, "PNG"));
    // Tile 3/1/1 fails until told otherwise; every other tile is there.
    m_server.setHandler([this](const TestRequest &request) {
        if (request.path() == "/tiles/3/1/1.png" && m_failing)
            return TestResponse::text("broken", 500);
        TestResponse reply;
        reply.headers = { { "Content-Type", "image/png" } };
        reply.body = m_png;
        return reply;
    });
    QVERIFY(m_server.listen());
    MapTiles::sharedInstance().setUrlTemplate(
            QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png").arg(m_server.port()));
}

int tst_MapTileLayer::requestsFor(const QByteArray &path) const
{
    int count = 0;
    for (const TestRequest &request : m_server.requests())
        count += request.path() == path;
    return count;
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

QTEST_MAIN(tst_MapTileLayer)
#include "tst_maptilelayer.moc"
