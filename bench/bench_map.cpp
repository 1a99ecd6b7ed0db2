// The event map panned by a steady hand across 200 tile positions (ten rows of twenty tiles,
// back and forth, 32 points a move, 60 moves a second) with its tiles cached by a first pass,
// beside a bare grid of QML Images holding the same tiles, all loaded up front, moved the same way
// in the same window. Every frame counts, from its start to its swap (the frame after a move also
// counts the move's own work). Prints the mean and 95th-percentile frame times and the ratio of
// the means; the goal is 1.5 or less.
#include "BenchSupport.h"
#include "QuickItems.h"
#include "StandIn.h"
#include "discovery/MapController.h"
#include "platform/HeapPolicy.h"
#include "platform/WebMercator.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/TabBarController.h"
#include "storage/MapTiles.h"
#include "theme/VELSkinKeys.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <cmath>

Q_IMPORT_QML_PLUGIN(Velari_DiscoveryPlugin)
Q_IMPORT_QML_PLUGIN(Velari_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velari_StoragePlugin)

namespace {

constexpr int kColumns = 20;
constexpr int kRows = 10;
constexpr int kStep = 32;
constexpr QSize kWindow = Bench::kWindowSize;

// The hand's moves, in points the content follows: east along a row, one tile down, west along
// the next, and so on.
QList<QPointF> path()
{
    QList<QPointF> moves;
    const int perTile = WebMercator::kTileSize / kStep;
    for (int row = 0; row < kRows; ++row) {
        const double dx = row % 2 == 0 ? -kStep : kStep;
        for (int i = 0; i < kColumns * perTile; ++i)
            moves << QPointF(dx, 0);
        if (row + 1 < kRows)
            for (int i = 0; i < perTile; ++i)
                moves << QPointF(0, -kStep);
    }
    return moves;
}

// Frames as a steady hand makes them: a move each 60th of a second, and whatever frames come
// between (pictures arriving, fades). A frame's time runs from its start to its swap; the frame
// after a move also counts the move's own work.
class FrameClock
{
public:
    explicit FrameClock(QQuickWindow &window) : m_window(window)
    {
        m_clock.start();
        m_started = QObject::connect(
                &window, &QQuickWindow::afterAnimating, &window,
                [this] { m_frameStart = m_clock.nsecsElapsed(); }, Qt::DirectConnection);
        m_swapped = QObject::connect(
                &window, &QQuickWindow::frameSwapped, &window,
                [this] {
                    const qint64 now = m_clock.nsecsElapsed();
                    m_times << (now - m_frameStart + m_pendingMove) / 1e6;
                    m_pendingMove = 0;
                    ++m_swaps;
                },
                Qt::DirectConnection);
    }
    ~FrameClock()
    {
        QObject::disconnect(m_started);
        QObject::disconnect(m_swapped);
    }

    void step(const std::function<void()> &change)
    {
        const qint64 begin = m_clock.nsecsElapsed();
        change();
        m_pendingMove = m_clock.nsecsElapsed() - begin;
        const int swaps = m_swaps;
        m_window.update();
        const qint64 next = begin + kFrameNanoseconds;
        // Until the move's frame is on screen and the 60th of a second is over, events served.
        QEventLoop loop;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            if (m_swaps != swaps && m_clock.nsecsElapsed() >= next)
                loop.quit();
        });
        QTimer::singleShot(5000, &loop, [&] { qFatal("no frame came"); });
        tick.start(1);
        loop.exec();
    }
    QList<double> times() const { return m_times; }

private:
    static constexpr qint64 kFrameNanoseconds = 1000000000 / 60;
    QQuickWindow &m_window;
    QElapsedTimer m_clock;
    QMetaObject::Connection m_started;
    QMetaObject::Connection m_swapped;
    qint64 m_frameStart = 0;
    qint64 m_pendingMove = 0;
    int m_swaps = 0;
    QList<double> m_times;
};

struct Figures
{
    double mean = 0;
    double p95 = 0;
    qsizetype frames = 0;
};

Figures figuresOf(const QList<double> &times)
{
    double sum = 0;
    for (double t : times)
        sum += t;
    return { sum / double(times.size()), Bench::percentile(times, 0.95), times.size() };
}

// Whether every picture under the item has arrived, map tiles included.
bool allImagesReady(QQuickItem *root)
{
    return !findItem(root, [](QQuickItem *item) {
        return (item->inherits("QQuickImage") && item->property("status").toInt() != 1)
                || item->property("missingCount").toInt() > 0;
    });
}

QImage tileImage(const QString &url)
{
    QImage found;
    bool done = false;
    MapTiles::sharedInstance().loader().load(url, [&](const QImage &image, auto) {
        found = image;
        done = true;
    });
    if (!QTest::qWaitFor([&done] { return done; }, 10000) || found.isNull())
        qFatal("a tile did not load: %s", qPrintable(url));
    return found;
}

// Whether the window shows what a full repaint draws: a renderer that skipped a changed region
// would be timed for less than its picture needs. (The screen's grab reads the backing store; the
// window's own grab repaints everything.)
bool screenIsCurrent(QQuickView &view)
{
    const QImage shown = view.screen()->grabWindow(view.winId()).toImage();
    const QImage full = view.grabWindow();
    return shown.convertToFormat(QImage::Format_RGB32)
            == full.convertToFormat(QImage::Format_RGB32);
}

} // namespace

int main(int argc, char **argv)
{
    Bench::drawOffscreenUnlessTold();
    HeapPolicy::returnLargeBlocks(); // as the application's start does
    // Frames as soon as they are asked for, not on the platform's idle timer.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QGuiApplication app(argc, argv);
    const Bench::ServiceSession session;
    const StandIn &service = session.service();
    EVControllerFactory &factory = EVControllerFactory::sharedInstance();
    factory.registerScreen(QStringLiteral("mapController"), [] { return new MapController; });
    TabBarController tabs({ { new EVBaseViewController, "A", kImageTabbarHotKey } });
    factory.setTabBarController(&tabs);

    Bench::StackWindow window(tabs.viewControllers().at(0));
    QQuickView &view = window.view();
    QQuickItem *stack = window.stack();

    const VELEventPtr event = service.findEvent(
            QStringLiteral("108288"), [](const VELEvent &e) { return e.lat() > 1 && e.lng() > 1; });
    if (!event)
        qFatal("the stand-in has no Beijing event with a place");
    auto *screen = qobject_cast<MapController *>(factory.mapControllerWithEvent(event));
    tabs.viewControllers().at(0)->push(screen, false);
    QQuickItem *area = nullptr;
    if (!QTest::qWaitFor([&] {
            area = findItemNamed(view.contentItem(), QStringLiteral("mapArea"));
            return area && area->width() > 0 && screen->mapView();
        }))
        qFatal("the map did not show");
    VELMapView *map = screen->mapView();
    const QList<QPointF> moves = path();

    // The first pass fetches every tile on the way into the cache.
    const GeoRegion start = map->region();
    const int zoom = map->zoom();
    const QPointF startPixel = WebMercator::pixelOf(start.center, zoom);
    // The centres' extent. (A point's empty rectangle would drop out of QRectF's union.)
    QPointF least = startPixel;
    QPointF most = startPixel;
    FrameClock warming(view);
    for (int i = 0; i < moves.size(); ++i) {
        warming.step([&] { map->pan(moves.at(i).x(), moves.at(i).y()); });
        const QPointF at = WebMercator::pixelOf(map->region().center, zoom);
        least = QPointF(std::min(least.x(), at.x()), std::min(least.y(), at.y()));
        most = QPointF(std::max(most.x(), at.x()), std::max(most.y(), at.y()));
        if ((i + 1) % (WebMercator::kTileSize / kStep) == 0
            && !QTest::qWaitFor([area] { return allImagesReady(area); }, 20000)) {
            qFatal("the tiles did not arrive");
        }
    }

    // The bare grid: every tile the map passed over, in files, loaded up front.
    const QSizeF half(kWindow.width() / 2.0, kWindow.height() / 2.0);
    const QRectF covered(least - QPointF(half.width(), half.height()),
                         most + QPointF(half.width(), half.height()));
    const int size = WebMercator::kTileSize;
    const QPoint first(int(std::floor(covered.left() / size)),
                       int(std::floor(covered.top() / size)));
    const QPoint last(int(std::floor(covered.right() / size)),
                      int(std::floor(covered.bottom() / size)));
    QTemporaryDir files;
    QVariantList grid;
    for (int y = first.y(); y <= last.y(); ++y) {
        for (int x = first.x(); x <= last.x(); ++x) {
            const QString name = files.filePath(QStringLiteral("%1-%2.png").arg(x).arg(y));
            if (!tileImage(MapTiles::sharedInstance().tileUrl(zoom, x, y)).save(name))
                qFatal("a tile could not be written");
            grid << QVariantMap{ { QStringLiteral("source"), QUrl::fromLocalFile(name) },
                                 { QStringLiteral("x"), (x - first.x()) * size },
                                 { QStringLiteral("y"), (y - first.y()) * size } };
        }
    }

    // Ours, from the start again.
    map->setRegion(start);
    if (map->zoom() != zoom)
        qFatal("the map came back at another zoom");
    if (!QTest::qWaitFor([area] { return allImagesReady(area); }, 5000))
        qFatal("the first tiles did not come back");
    QList<double> ours;
    {
        FrameClock clock(view);
        for (const QPointF &move : moves)
            clock.step([&] { map->pan(move.x(), move.y()); });
        ours = clock.times();
    }
    if (!screenIsCurrent(view))
        qFatal("the map's screen is not what it should show");

    // The reference, in the same window over the map's screen.
    QQmlComponent bareComponent(view.engine());
    bareComponent.setData(R"(
        import QtQuick
        Rectangle {
            property alias tiles: repeater.model
            property alias tileLayer: layer
            color: "#f2efe9"
            clip: true
            Item {
                id: layer
                Repeater {
                    id: repeater
                    Image {
                        required property var modelData
                        x: modelData.x; y: modelData.y
                        width: 256; height: 256
                        source: modelData.source
                        asynchronous: true
                        smooth: false
                    }
                }
            }
        })",
                          QUrl(QStringLiteral("bare-grid.qml")));
    if (bareComponent.isError())
        qFatal("%s", qPrintable(bareComponent.errorString()));
    auto *bare = qobject_cast<QQuickItem *>(
            bareComponent.createWithInitialProperties({ { QStringLiteral("tiles"), grid } }));
    if (!bare)
        qFatal("%s", qPrintable(bareComponent.errorString()));
    bare->setParent(&view);
    bare->setParentItem(view.contentItem());
    bare->setSize(kWindow);
    bare->setZ(1000);
    stack->setVisible(false);
    if (!QTest::qWaitFor([bare] { return allImagesReady(bare); }, 60000))
        qFatal("the bare grid's pictures did not load");
    auto *layer = bare->property("tileLayer").value<QQuickItem *>();
    QPointF offset = QPointF(first.x() * size, first.y() * size) - startPixel
            + QPointF(half.width(), half.height());
    layer->setPosition(offset);
    // A grid that fell short of the path would be timed painting an empty window.
    const QSizeF gridSize((last.x() - first.x() + 1) * size, (last.y() - first.y() + 1) * size);
    const auto coversWindow
            = [&] { return QRectF(offset, gridSize).contains(QRectF({}, kWindow)); };
    QList<double> reference;
    {
        FrameClock clock(view);
        for (const QPointF &move : moves) {
            clock.step([&] {
                offset += move;
                layer->setPosition(offset);
            });
            if (!coversWindow())
                qFatal("the bare grid does not cover the window");
        }
        reference = clock.times();
    }
    if (!screenIsCurrent(view))
        qFatal("the bare grid's screen is not what it should show");

    const Figures o = figuresOf(ours);
    const Figures r = figuresOf(reference);
    const double ratio = o.mean / r.mean;
    QTextStream(stdout) << "map panned over " << kRows * kColumns << " tile positions ("
                        << moves.size() << " moves at 60 a second, " << o.frames
                        << " frames): mean " << QString::number(o.mean, 'f', 2) << " ms, p95 "
                        << QString::number(o.p95, 'f', 2) << " ms\n"
                        << "bare Image grid of the same tiles (" << r.frames << " frames): mean "
                        << QString::number(r.mean, 'f', 2) << " ms, p95 "
                        << QString::number(r.p95, 'f', 2) << " ms\n"
                        << "ours / reference / ratio: " << QString::number(o.mean, 'f', 2) << " / "
                        << QString::number(r.mean, 'f', 2) << " / "
                        << QString::number(ratio, 'f', 2) << " (goal <= 1.5)\n";
    return ratio <= 1.5 ? 0 : 1;
}
