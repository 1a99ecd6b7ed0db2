// A tapped hot card on a warm start (the stand-in running, the hot events loaded, the poster in
// the cache, the web engine up): the time from the tap to the first frame that shows the event
// screen's header with its title and poster, beside the time from pushing an empty screen to its
// first frame, on the same window and stack. Prints the medians and their ratio; the goal is 2 or
// less. The description's web view must not hold the header back.
#include "BenchSupport.h"
#include "QuickItems.h"
#include "StandIn.h"
#include "account/WebViewController.h"
#include "discovery/HotEventsController.h"
#include "event/EventController.h"
#include "platform/HeapPolicy.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/TabBarController.h"
#include "shell/WebEngineSetup.h"
#include "storage/VELImageView.h"
#include "theme/VELSkinKeys.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QTextStream>
#include <QtQml/QQmlExtensionPlugin>

#include <atomic>
#include <functional>

Q_IMPORT_QML_PLUGIN(Velari_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Velari_DiscoveryPlugin)
Q_IMPORT_QML_PLUGIN(Velari_EventPlugin)
Q_IMPORT_QML_PLUGIN(Velari_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velari_StoragePlugin)

namespace {

constexpr int kRounds = 15;

// Runs `start`, then times until the first frame swapped after a synchronisation at which
// `drawn` held (evaluated while the scene is synchronised, whatever thread renders it).
double timeToFrame(QQuickWindow &window, const std::function<void()> &start,
                   const std::function<bool()> &drawn)
{
    std::atomic<bool> inFrame{ false };
    std::atomic<qint64> swappedAt{ -1 };
    QElapsedTimer clock;
    const auto synced = QObject::connect(
            &window, &QQuickWindow::afterSynchronizing, &window,
            [&] {
                if (!inFrame && drawn())
                    inFrame = true;
            },
            Qt::DirectConnection);
    const auto swapped = QObject::connect(
            &window, &QQuickWindow::frameSwapped, &window,
            [&] {
                if (inFrame && swappedAt < 0)
                    swappedAt = clock.nsecsElapsed();
            },
            Qt::DirectConnection);
    clock.start();
    start();
    const bool done = QTest::qWaitFor([&] { return swappedAt >= 0; }, 20000);
    QObject::disconnect(synced);
    QObject::disconnect(swapped);
    if (!done)
        qFatal("no frame showed the screen");
    return swappedAt / 1e6;
}

class EventViewBench
{
public:
    bool launch();
    // Tap on the first card: to the first frame with the event screen's header drawn.
    double openEvent();
    // An empty screen pushed: to its first frame.
    double pushEmpty();

private:
    NavigationController *navigation() const { return m_tabs->viewControllers().at(0); }
    // Back to the cards once the screen on top is quiet, and its view gone.
    void back();

    std::unique_ptr<TabBarController> m_tabs;
    std::unique_ptr<Bench::StackWindow> m_window;
    QQuickView *m_view = nullptr;
    QPointer<EventController> m_event;
};

bool EventViewBench::launch()
{
    EVControllerFactory &factory = EVControllerFactory::sharedInstance();
    factory.registerScreen(QStringLiteral("eventController"), [] { return new EventController; });
    factory.registerWebViewScreen(
            [](const QUrl &url, bool moveDown) { return new WebViewController(url, moveDown); });
    auto *hot = new HotEventsController;
    m_tabs = std::make_unique<TabBarController>(QList<TabBarController::Tab>{
            { hot, "A", kImageTabbarHotKey },
            { new EVBaseViewController, "B", kImageTabbarCategoryKey } });
    factory.setTabBarController(m_tabs.get());

    m_window = std::make_unique<Bench::StackWindow>(navigation());
    m_view = &m_window->view();
    if (!QTest::qWaitFor([hot] { return !hot->dataSource()->dataArray().isEmpty(); }))
        return false;

    // Warm: the first opening starts the web engine's renderer and caches the poster.
    for (int i = 0; i < 2; ++i)
        openEvent();
    return true;
}

double EventViewBench::openEvent()
{
    QQuickItem *title = nullptr;
    VELImageView *poster = nullptr;
    const double took = timeToFrame(
            *m_view,
            [this, &title, &poster] {
                // The middle of the first card, under the navigation bar.
                QTest::mouseClick(m_view, Qt::LeftButton, {}, QPoint(160, 250));
                m_event = qobject_cast<EventController *>(navigation()->topController());
                QQuickItem *frame = m_event ? screenFrame(m_view->contentItem(), m_event) : nullptr;
                if (!frame)
                    qFatal("the tap opened no event screen");
                const QString text = m_event->event()->title();
                title = findItem(frame, [&text](QQuickItem *item) {
                    return item->inherits("QQuickText")
                            && item->property("text").toString() == text;
                });
                QQuickItem *box = findItemNamed(frame, QStringLiteral("poster"));
                poster = box ? box->findChild<VELImageView *>() : nullptr;
                if (!title || !poster)
                    qFatal("the event screen has no title or poster");
            },
            [&title, &poster] {
                return title && poster && title->isVisible() && poster->isLoaded();
            });
    back();
    return took;
}

double EventViewBench::pushEmpty()
{
    QQuickItem *frame = nullptr;
    const double took = timeToFrame(
            *m_view,
            [this, &frame] {
                auto *screen = new EVBaseViewController;
                screen->setHidesBottomBarWhenPushed(true);
                navigation()->push(screen, true);
                frame = screenFrame(m_view->contentItem(), screen);
                if (!frame)
                    qFatal("the empty screen has no frame");
            },
            [&frame] { return frame && frame->isVisible(); });
    back();
    return took;
}

void EventViewBench::back()
{
    // Popping a page that is still loading would cost the next round its start.
    if (m_event && navigation()->topController() == m_event && !QTest::qWaitFor([this] {
            QQuickItem *page = findItemNamed(m_view->contentItem(), QStringLiteral("description"));
            return page && !page->property("loading").toBool() && m_event->contentHeight() > 0;
        }))
        qFatal("the description did not load");
    const QPointer<EVBaseViewController> top = navigation()->topController();
    navigation()->pop(false);
    if (!QTest::qWaitFor([&top] { return !top; }))
        qFatal("a popped screen stayed");
    // The cards are on screen again.
    QTest::qWait(50);
}

} // namespace

int main(int argc, char **argv)
{
    Bench::drawOffscreenUnlessTold();
    HeapPolicy::returnLargeBlocks(); // as the application's start does
    WebEngineSetup::initialize();
    QGuiApplication app(argc, argv);
    const Bench::ServiceSession session;
    EventViewBench bench;
    if (!bench.launch())
        return 1;

    QList<double> ours;
    QList<double> reference;
    for (int round = 0; round < kRounds; ++round) {
        ours << bench.openEvent();
        reference << bench.pushEmpty();
    }
    const double ratio = Bench::median(ours) / Bench::median(reference);
    QTextStream(stdout) << "tap on a hot card to the first frame with the event's header: "
                        << QString::number(Bench::median(ours), 'f', 1) << " ms (median of "
                        << kRounds << ")\n"
                        << "empty screen pushed to its first frame: "
                        << QString::number(Bench::median(reference), 'f', 1) << " ms\n"
                        << "ours / reference / ratio: "
                        << QString::number(Bench::median(ours), 'f', 1) << " / "
                        << QString::number(Bench::median(reference), 'f', 1) << " / "
                        << QString::number(ratio, 'f', 2) << " (goal <= 2)\n";
    return ratio <= 2 ? 0 : 1;
}
