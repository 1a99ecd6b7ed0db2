// The browse list holding 300 events with their posters cached, scrolled from top to bottom and
// back by a steady programmatic drag (the same distance every frame, the next frame asked for as
// soon as one is on screen) on the software renderer, beside a bare ListView of the same 300 rows
// (the same card, texts, icons and pictures, as plain QML items over texts made beforehand)
// scrolled the same way in the same window. Frame-to-frame times come from
// the window's swaps; prints their median and 95th percentile, the frames a 60 Hz screen would
// have dropped and the longest frame. The goal is a 95th percentile within 1.2 times the bare
// list's and no frame over 33 ms.
#include "BenchSupport.h"
#include "QuickItems.h"
#include "StandIn.h"
#include "api/VELEventArray.h"
#include "api/VELService.h"
#include "discovery/EventBrowseController.h"
#include "discovery/EventListCell.h"
#include "platform/HeapPolicy.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/TabBarController.h"
#include "storage/AppContext.h"
#include "storage/VELImageLoader.h"
#include "storage/VELImageView.h"
#include "theme/VELSkinKeys.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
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

constexpr int kRows = 300;
constexpr qreal kStep = 16;
constexpr double kFrameBudgetMs = 1000.0 / 60;
constexpr double kLongestAllowedMs = 33;

// Events from the stand-in's lists, 100 at a time, until there are `count`.
QList<VELObjectPtr> events(int count)
{
    QList<VELObjectPtr> rows;
    for (int start = 0; rows.size() < count; start += 100) {
        const VELHttpRequest::Ptr request
                = StandIn::get(VELQuery(QStringLiteral("/v2/event/list"),
                                        { { QStringLiteral("start"), QString::number(start) },
                                          { QStringLiteral("count"), QStringLiteral("100") } }));
        const auto page = VELEventArray::objectWithString(request->responseString());
        if (!page || page->objectArray().isEmpty())
            qFatal("the stand-in has fewer than %d events", count);
        for (const VELEventPtr &event : page->objectArray())
            if (rows.size() < count)
                rows << event;
    }
    return rows;
}

// Every poster into the picture cache; their pictures as the list shows them.
QList<QImage> cachePosters(const QList<VELObjectPtr> &rows)
{
    QList<QImage> posters(rows.size());
    int waiting = int(rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        const QString url = std::static_pointer_cast<VELEvent>(rows.at(row))->image();
        VELImageLoader::sharedInstance().load(url,
                                              [&posters, &waiting, row](const QImage &image, auto) {
                                                  posters[row] = image;
                                                  --waiting;
                                              });
    }
    if (!QTest::qWaitFor([&waiting] { return waiting == 0; }, 60000))
        qFatal("the posters did not load");
    for (const QImage &poster : std::as_const(posters))
        if (poster.isNull())
            qFatal("a poster did not load");
    return posters;
}

// Scrolls the list from its top to its bottom and back, kStep points a frame, the next move made
// as soon as a frame is on screen; the times between swaps.
QList<double> scroll(QQuickWindow &window, QQuickItem *list)
{
    const qreal top = list->property("originY").toReal();
    const qreal bottom = top + list->property("contentHeight").toReal() - list->height();
    QList<qreal> positions;
    for (qreal y = top; y < bottom; y += kStep)
        positions << y;
    for (qreal y = bottom; y > top; y -= kStep)
        positions << y;
    positions << top;

    QList<double> intervals;
    QElapsedTimer clock;
    qint64 lastSwap = -1;
    qsizetype next = 0;
    QEventLoop loop;
    auto move = [&] {
        if (next == positions.size()) {
            loop.quit();
            return;
        }
        list->setProperty("contentY", positions.at(next++));
        window.update();
    };
    const auto swapped = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastSwap >= 0)
            intervals << double(now - lastSwap) / 1e6;
        lastSwap = now;
        QMetaObject::invokeMethod(&loop, move, Qt::QueuedConnection);
    });
    QTimer::singleShot(600000, &loop, [] { qFatal("the scrolling did not end"); });
    clock.start();
    move();
    loop.exec();
    QObject::disconnect(swapped);
    return intervals;
}

struct Figures
{
    double p50 = 0;
    double p95 = 0;
    double longest = 0;
    qsizetype dropped = 0;
    qsizetype frames = 0;
};

Figures figuresOf(const QList<double> &intervals)
{
    Figures figures{ Bench::percentile(intervals, 0.5), Bench::percentile(intervals, 0.95),
                     Bench::percentile(intervals, 1.0), 0, intervals.size() };
    for (double interval : intervals)
        figures.dropped += qsizetype(std::ceil(interval / kFrameBudgetMs)) - 1;
    return figures;
}

QString describe(const Figures &figures)
{
    return QStringLiteral("%1 frames, p50 %2 ms, p95 %3 ms, longest %4 ms, %5 dropped at 60 Hz")
            .arg(figures.frames)
            .arg(figures.p50, 0, 'f', 2)
            .arg(figures.p95, 0, 'f', 2)
            .arg(figures.longest, 0, 'f', 1)
            .arg(figures.dropped);
}

} // namespace

int main(int argc, char **argv)
{
    Bench::drawOffscreenUnlessTold();
    HeapPolicy::returnLargeBlocks(); // as the application's start does
    qputenv("QT_QUICK_BACKEND", "software");
    // Frames as soon as they are asked for, not on the platform's idle timer.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QGuiApplication app(argc, argv);
    const Bench::ServiceSession session;
    AppContext &context = AppContext::sharedInstance();
    context.setChoosedCity(VELLoc::objectWithDictionary(
            QJsonObject{ { "id", "108288" }, { "name", QStringLiteral("北京") } }));
    context.setLatitude(39.9, 116.4);

    const QList<VELObjectPtr> rows = events(kRows);
    const QList<QImage> posters = cachePosters(rows);

    auto *browse = new EventBrowseController;
    TabBarController tabs({ { browse, "A", kImageTabbarCategoryKey } });
    EVControllerFactory::sharedInstance().setTabBarController(&tabs);
    Bench::StackWindow window(tabs.viewControllers().at(0));
    QQuickView &view = window.view();
    // The screen's own first page, then the 300 rows in its place.
    if (!QTest::qWaitFor([browse] { return !browse->dataSource()->dataArray().isEmpty(); }, 10000))
        qFatal("the browse list did not load");
    browse->dataSource()->setHasNextPage(false);
    browse->dataSource()->setDataArray(rows);
    QQuickItem *list = findItemNamed(view.contentItem(), QStringLiteral("eventList"));
    if (!list || !QTest::qWaitFor([list] { return list->property("count").toInt() == kRows; }))
        qFatal("the browse list did not take the rows");

    // A first pass makes the rows' views and brings every poster into memory.
    scroll(view, list);
    const QList<double> ours = scroll(view, list);

    // The bare list: each row's texts made once, its picture from a file.
    QTemporaryDir files;
    QVariantList bareRows;
    EventListCell cell;
    for (int row = 0; row < kRows; ++row) {
        const QString name = files.filePath(QStringLiteral("%1.png").arg(row));
        if (!posters.at(row).save(name))
            qFatal("a poster could not be written");
        browse->dataSource()->prepareCell(nullptr, row, &cell);
        bareRows << QVariantMap{
            { QStringLiteral("title"), cell.titleText() },
            { QStringLiteral("time"), cell.timeText() },
            { QStringLiteral("address"), cell.addressText() },
            { QStringLiteral("category"), cell.categoryText() },
            { QStringLiteral("counts"),
              QStringList{ cell.wisherCountText(), cell.wisherLabel(), cell.participantCountText(),
                           cell.participantLabel() }
                      .join(QLatin1Char(' ')) },
            { QStringLiteral("left"), cell.timeLeftNumber() + cell.timeLeftLabel() },
            { QStringLiteral("poster"), QUrl::fromLocalFile(name) }
        };
    }
    QQmlComponent bareComponent(view.engine());
    bareComponent.setData(R"(
        import QtQuick
        ListView {
            clip: true
            reuseItems: true
            delegate: Item {
                required property var modelData
                width: 320; height: 156
                BorderImage {
                    x: 8; y: 8; width: 304; height: 140
                    source: "image://skin/ImageBGEventListKey"
                    border { left: 4; right: 4; top: 4; bottom: 4 }
                }
                Text {
                    x: 16; y: 12; width: 210; height: 20
                    elide: Text.ElideRight; font.pixelSize: 15; font.bold: true
                    text: modelData.title
                }
                Image {
                    x: 238; y: 40; width: 66; height: 100
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    source: modelData.poster
                }
                Image { x: 16; y: 40; width: 12; height: 12; source: "image://skin/ImageTimeIconKey" }
                Text { x: 33; y: 39; width: 190; elide: Text.ElideRight; font.pixelSize: 12; text: modelData.time }
                Image { x: 16; y: 60; width: 12; height: 12; source: "image://skin/ImageAddressIconKey" }
                Text { x: 33; y: 59; width: 180; elide: Text.ElideRight; font.pixelSize: 12; text: modelData.address }
                Image { x: 16; y: 80; width: 12; height: 12; source: "image://skin/ImageCategoryIconKey" }
                Text { x: 33; y: 79; width: 180; elide: Text.ElideRight; font.pixelSize: 12; text: modelData.category }
                Text { x: 16; y: 116; font.pixelSize: 12; text: modelData.counts }
                Text { x: 170; y: 116; width: 56; horizontalAlignment: Text.AlignRight; font.pixelSize: 12; text: modelData.left }
            }
        })",
                          QUrl(QStringLiteral("bare-list.qml")));
    auto *bare = qobject_cast<QQuickItem *>(
            bareComponent.createWithInitialProperties({ { QStringLiteral("model"), bareRows } }));
    if (!bare)
        qFatal("%s", qPrintable(bareComponent.errorString()));
    bare->setParent(&view);
    bare->setParentItem(view.contentItem());
    bare->setSize(list->size());
    bare->setZ(1000);
    window.stack()->setVisible(false);
    scroll(view, bare);
    const QList<double> reference = scroll(view, bare);

    const Figures o = figuresOf(ours);
    const Figures r = figuresOf(reference);
    const double ratio = o.p95 / r.p95;
    QTextStream(stdout) << "browse list of " << kRows
                        << " events scrolled down and back: " << describe(o) << "\n"
                        << "bare ListView of the same rows: " << describe(r) << "\n"
                        << "ours / reference / ratio (p95): " << QString::number(o.p95, 'f', 2)
                        << " / " << QString::number(r.p95, 'f', 2) << " / "
                        << QString::number(ratio, 'f', 2) << " (goal <= 1.2, none over "
                        << kLongestAllowedMs << " ms)\n";
    return ratio <= 1.2 && o.longest <= kLongestAllowedMs ? 0 : 1;
}
