// A tapped hot card (the stand-in running, the hot events loaded): the time from the tap to the
// first frame that shows the event screen's header and its description drawn, for the first event
// opened in this process and for later ones, beside the time from pushing an empty screen to its
// first frame, on the same window and stack. Prints the medians and their ratios; the goal is 2
// or less for both.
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
    // Tap on the first card: to the first frame with the event screen's header and description
    // drawn.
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

    return true;
}

double EventViewBench::openEvent()
{
    QQuickItem *title = nullptr;
    QQuickItem *description = nullptr;
    const double took = timeToFrame(
            *m_view,
            [this, &title, &description] {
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
                description = findItemNamed(frame, QStringLiteral("description"));
                if (!title || !description)
                    qFatal("the event screen has no title or description");
            },
            [this, &title, &description] {
                return title && description && title->isVisible() && description->isVisible()
                        && m_event && m_event->contentHeight() > 0;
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

    const double first = bench.openEvent();
    QList<double> ours;
    QList<double> reference;
    for (int round = 0; round < kRounds; ++round) {
        ours << bench.openEvent();
        reference << bench.pushEmpty();
    }
    const double pushed = Bench::median(reference);
    const double later = Bench::median(ours);
    QTextStream out(stdout);
    const auto line = [&out, pushed](const char *name, double took) {
        const double ratio = took / pushed;
        out << name << ": ours / reference / ratio: " << QString::number(took, 'f', 1) << " / "
            << QString::number(pushed, 'f', 1) << " / " << QString::number(ratio, 'f', 2)
            << " (goal <= 2)\n";
        return ratio <= 2;
    };
    out << "tap on a hot card to the first frame with the event's description, in ms; an empty "
           "screen pushed (median of "
        << kRounds << ") is the reference\n";
    const bool firstMet = line("first open", first);
    const bool laterMet = line("later open (median)", later);
    return firstMet && laterMet ? 0 : 1;
}
