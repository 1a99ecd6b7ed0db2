// Resident memory of the application and its web engine processes (proportional set sizes, so
// that shared pages count once): after the launch, after visiting the three tabs, with ten event
// screens open on top of each other (each with its description in rich text) and after
// closing them again. The goal: the ten screens add under 30 MB, and closing them gives most of
// it back, with no screen, web view or picture view left behind. Beside them, what the web
// engine's start alone costs: a bare web view with a line of HTML, in a process of its own.
#include "BenchSupport.h"
#include "ProcessTree.h"
#include "QuickItems.h"
#include "StandIn.h"
#include "app/AppDelegate.h"
#include "discovery/HotEventsController.h"
#include "event/EventController.h"
#include "platform/HeapPolicy.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/TabBarController.h"
#include "shell/ViewEngine.h"
#include "shell/WebEngineSetup.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QQmlComponent>
#include <QQuickView>
#include <QTest>
#include <QTextStream>
#include <QtQml/QQmlExtensionPlugin>

#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Velari_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Velari_DiscoveryPlugin)
Q_IMPORT_QML_PLUGIN(Velari_EventPlugin)
Q_IMPORT_QML_PLUGIN(Velari_SharePlugin)
Q_IMPORT_QML_PLUGIN(Velari_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velari_StoragePlugin)

namespace {

constexpr int kScreens = 10;
constexpr double kAddedGoalMb = 30;

// Megabytes of a /proc/PID/smaps_rollup field ("Pss:" or "Rss:"); 0 for a process gone.
double rollupMb(qint64 pid, const QByteArray &field)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : rollup.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

bool isWebEngine(qint64 pid)
{
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid))
            .symLinkTarget()
            .endsWith(QLatin1String("/QtWebEngineProcess"));
}

struct Reading
{
    double own = 0;    // this process's resident memory
    double total = 0;  // with the web engine's processes, shared pages counted once
    double engine = 0; // the web engine's processes alone
};

Reading measure()
{
    // What was freed a moment ago is handed back to the system first, as it would be by then.
    Bench::runFor(2000);
    Reading reading{ rollupMb(::getpid(), "Rss:"), 0 };
    for (qint64 pid : ProcessTree::family(::getpid())) {
        // The stand-in is a child too, but no part of the application.
        const bool engine = pid != ::getpid();
        if (engine && !isWebEngine(pid))
            continue;
        const double pss = rollupMb(pid, "Pss:");
        reading.total += pss;
        if (engine)
            reading.engine += pss;
    }
    return reading;
}

QString describe(const Reading &reading)
{
    return QStringLiteral("%1 MB (this process %2 MB resident; the web engine's processes %3 MB)")
            .arg(reading.total, 0, 'f', 1)
            .arg(reading.own, 0, 'f', 1)
            .arg(reading.engine, 0, 'f', 1);
}

int countItems(QQuickItem *root, const char *className)
{
    int count = root && root->inherits(className) ? 1 : 0;
    if (root)
        for (QQuickItem *child : root->childItems())
            count += countItems(child, className);
    return count;
}

// Quiet means every stack at rest and `done` holding.
void settle(QQuickView &view, const std::function<bool()> &done, const char *what)
{
    if (!Bench::runUntil(
                [&] {
                    return done() && !findItem(view.contentItem(), [](QQuickItem *item) {
                               return item->inherits("QQuickStackView")
                                       && item->property("busy").toBool();
                           });
                },
                30000))
        qFatal("%s did not happen", what);
}

// The component made in the view's engine and shown filling the view; fatal when it fails.
QQuickItem *showIn(QQuickView &view, QQmlComponent &component, const QVariantMap &properties = {})
{
    auto *item = qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties));
    if (!item)
        qFatal("%s", qPrintable(component.errorString()));
    item->setParent(&view);
    item->setParentItem(view.contentItem());
    item->setSize(Bench::kWindowSize);
    return item;
}

constexpr char kBareWebView[] = "--bare-web-view";

// The web engine's own start, as a reference: one bare web view showing a line of HTML, in a
// process of its own (the engine starts once a process), measured as the screens are, from a
// window that already shows Qt Quick. Prints the megabytes it added.
int showBareWebView(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.resize(Bench::kWindowSize);
    QQmlComponent window(view.engine());
    window.setData("import QtQuick\nRectangle { color: \"white\" }", QUrl());
    showIn(view, window);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        qFatal("the window did not show");
    const Reading before = measure();
    QQmlComponent component(view.engine());
    component.setData("import QtWebEngine\nWebEngineView {}", QUrl());
    QQuickItem *page = showIn(view, component);
    QMetaObject::invokeMethod(page, "loadHtml", Q_ARG(QString, QStringLiteral("<p>Velari</p>")),
                              Q_ARG(QUrl, QUrl()));
    if (!Bench::runUntil(
                [page] {
                    return !page->property("loading").toBool()
                            && page->property("loadProgress").toInt() == 100;
                },
                30000))
        qFatal("the bare page did not load");
    QTextStream(stdout) << measure().total - before.total << "\n";
    return 0;
}

// What the bare web view added, from a run of this program of its own; fatal when it fails.
double bareWebViewMb()
{
    QProcess bare;
    ProcessTree::endWithThisProcess(bare);
    bare.start(QCoreApplication::applicationFilePath(), { QLatin1String(kBareWebView) });
    if (!bare.waitForFinished(60000) || bare.exitStatus() != QProcess::NormalExit
        || bare.exitCode() != 0) {
        bare.kill();
        bare.waitForFinished(5000);
        qFatal("the bare web view failed (%s): %s", qPrintable(bare.errorString()),
               bare.readAllStandardError().constData());
    }
    bool ok = false;
    const double added = bare.readAllStandardOutput().trimmed().toDouble(&ok);
    if (!ok)
        qFatal("the bare web view printed no figure");
    return added;
}

} // namespace

int main(int argc, char **argv)
{
    Bench::drawOffscreenUnlessTold();
    HeapPolicy::returnLargeBlocks(); // as the application's start does
    WebEngineSetup::initialize();
    if (argc > 1 && qstrcmp(argv[1], kBareWebView) == 0)
        return showBareWebView(argc, argv);
    QGuiApplication app(argc, argv);
    // First, while this process has no web engine pages of its own to share with it.
    const double bare = bareWebViewMb();
    const Bench::ServiceSession session;
    const StandIn &service = session.service();
    // The my-events tab shows a user's lists.
    if (!service.logIn(QStringLiteral("xiaoming"), QStringLiteral("velari2026")))
        qFatal("the sample account did not log in");

    AppDelegate delegate(
            { StandIn::clientId(), StandIn::clientSecret(), QStringLiteral("bench"), 0, {} });
    delegate.didFinishLaunchingWithOptions({});
    TabBarController *tabs = delegate.tabBarController();
    QQuickView view;
    ViewEngine::prepare(*view.engine());
    view.resize(Bench::kWindowSize);
    QQmlComponent component(view.engine(), QUrl(QStringLiteral("qrc:/Velari/Shell/TabsView.qml")));
    showIn(view, component, { { QStringLiteral("tabs"), QVariant::fromValue(tabs) } });
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        qFatal("the window did not show");
    settle(
            view, [&delegate] { return delegate.hasHotEvents(); }, "the hot events' loading");
    const Reading launched = measure();

    for (int tab : { 1, 2, 0 }) {
        tabs->setSelectedIndex(tab);
        Bench::runFor(300);
        EVBaseViewController *screen = tabs->viewControllers().at(tab)->rootController();
        settle(
                view,
                [screen] {
                    return screen->overlayState() != EVBaseViewController::OverlayState::Loading;
                },
                "a tab's loading");
    }
    const Reading visited = measure();

    NavigationController *navigation = tabs->viewControllers().at(0);
    const auto *hot = qobject_cast<HotEventsController *>(navigation->rootController());
    const QList<VELEventPtr> events = hot->dataSource()->dataArray();
    if (events.size() < kScreens)
        qFatal("the hot events are fewer than %d", kScreens);
    QList<QPointer<EVBaseViewController>> screens;
    Reading first;
    for (int i = 0; i < kScreens; ++i) {
        EVBaseViewController *screen
                = EVControllerFactory::sharedInstance().eventControllerWithEvent(events.at(i));
        screen->setHidesBottomBarWhenPushed(true);
        navigation->push(screen, false);
        screens << screen;
        settle(
                view,
                [&view, screen] {
                    QQuickItem *frame = screenFrame(view.contentItem(), screen);
                    QQuickItem *page = findItemNamed(frame, QStringLiteral("description"));
                    return page && qobject_cast<EventController *>(screen)->contentHeight() > 0;
                },
                "an event's description");
        if (i == 0)
            first = measure();
    }
    const Reading opened = measure();
    const int webViewsOpen = countItems(view.contentItem(), "QQuickWebEngineView");

    navigation->popToRoot(false);
    settle(
            view,
            [&screens] {
                return std::all_of(screens.begin(), screens.end(),
                                   [](const auto &screen) { return screen.isNull(); });
            },
            "the screens' closing");
    const Reading closed = measure();
    const int webViewsLeft = countItems(view.contentItem(), "QQuickWebEngineView");

    const double added = opened.total - visited.total;
    const double returned = opened.total - closed.total;
    QTextStream(stdout) << "launched: " << describe(launched) << "\n"
                        << "three tabs visited: " << describe(visited) << "\n"
                        << kScreens << " event screens open (" << webViewsOpen
                        << " web views): " << describe(opened) << "\n"
                        << "closed again (" << webViewsLeft
                        << " web views left): " << describe(closed) << "\n"
                        << "the first screen added "
                        << QString::number(first.total - visited.total, 'f', 1) << " MB, the "
                        << kScreens - 1 << " after it "
                        << QString::number(opened.total - first.total, 'f', 1) << " MB\n"
                        << "the web engine's start alone, a bare web view with a line of HTML in a "
                           "process of its own: "
                        << QString::number(bare, 'f', 1) << " MB\n"
                        << "the screens added " << QString::number(added, 'f', 1) << " MB (goal < "
                        << kAddedGoalMb << "); closing gave back "
                        << QString::number(returned, 'f', 1) << " MB ("
                        << QString::number(100 * returned / added, 'f', 0) << "%)\n"
                        << "kept after closing: " << QString::number(added - returned, 'f', 1)
                        << " MB (the web engine's idle processes "
                        << QString::number(closed.engine, 'f', 1) << " MB; this process "
                        << QString::number((closed.total - closed.engine)
                                                   - (visited.total - visited.engine),
                                           'f', 1)
                        << " MB more than before the first screen)\n"
                        << "ours / reference / ratio: " << QString::number(opened.total, 'f', 1)
                        << " / " << QString::number(launched.total, 'f', 1) << " / "
                        << QString::number(opened.total / launched.total, 'f', 2)
                        << " (ten screens open beside the launch alone)\n";
    return added < kAddedGoalMb && returned > added / 2 && webViewsLeft == 0 ? 0 : 1;
}
