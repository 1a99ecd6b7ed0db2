#include "AppDelegate.h"
#include "LaunchOptions.h"

#include "account/LoginController.h"
#include "advertising/AdvertisementImageProvider.h"
#include "advertising/VELAdvertiseCenter.h"
#include "advertising/VELSplashProvider.h"
#include "discovery/HotEventsController.h"

#include "api/VELHosts.h"
#include "foundation/VELLogger.h"
#include "platform/ApplicationInfo.h"
#include "platform/ApplicationLifecycle.h"
#include "platform/LocalizedStrings.h"
#include "platform/SingleInstance.h"
#include "shell/NoDataTipView.h"
#include "shell/TabBarController.h"
#include "shell/ViewEngine.h"
#include "storage/VELImageLoader.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Velari_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Velari_AdvertisingPlugin)
Q_IMPORT_QML_PLUGIN(Velari_DiscoveryPlugin)
Q_IMPORT_QML_PLUGIN(Velari_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velari_StoragePlugin)

namespace {

// Whether the window has settled: nothing loading on the visible screen, no picture on its way,
// and the last picture faded in.
bool settled(TabBarController *tabs)
{
    const EVBaseViewController *visible = tabs->visibleController();
    return (!visible || visible->overlayState() != EVBaseViewController::OverlayState::Loading)
            && VELImageLoader::sharedInstance().pendingCount() == 0;
}

// Saves one picture per screen into the directory (each tab, the city chooser, then the login
// screen with its e-mail suggestions open), each once its screen has settled, then quits.
void takeScreenshots(QQuickWindow *window, AppDelegate *delegate, const QString &directory)
{
    QDir().mkpath(directory);
    TabBarController *tabs = delegate->tabBarController();
    QList<std::pair<QString, std::function<void()>>> screens;
    // The start-up advertisement, once one is stored (a first start stores them).
    screens.append({ QStringLiteral("splash"), [] { } });
    for (int tab = 0; tab < int(tabs->viewControllers().size()); ++tab)
        screens.append({ QStringLiteral("tab-%1").arg(tab), [tabs, tab] { tabs->setSelectedIndex(tab); } });
    screens.append({ QStringLiteral("city"), [tabs] {
                        tabs->setSelectedIndex(0);
                        if (auto *hot = qobject_cast<HotEventsController *>(tabs->viewControllers().first()->rootController()))
                            hot->gotoChooseCityController();
                    } });
    screens.append({ QStringLiteral("login"), [tabs] {
                        tabs->viewControllers().first()->popToRoot(false);
                        LoginController::showModal(tabs, QString(), false)->accountEdited(QStringLiteral("xiaoming@"));
                    } });
    auto step = std::make_shared<int>(0);
    auto waited = std::make_shared<int>(0);
    auto next = std::make_shared<std::function<void()>>();
    *next = [window, tabs, directory, screens, step, waited, next] {
        // At least half a second per screen (animations), at most ten seconds of waiting.
        *waited += 100;
        const bool splashStep = screens.at(*step).first == u"splash";
        if (splashStep && !VELSplashProvider::current()) {
            if (VELSplashProvider *splash = VELSplashProvider::create())
                splash->show();
        }
        const bool ready = splashStep
                ? VELSplashProvider::current() || !VELAdvertiseCenter::sharedCenter().isSyncing()
                : settled(tabs);
        if (*waited < 500 || (!ready && *waited < 10000)) {
            QTimer::singleShot(100, window, *next);
            return;
        }
        if (*waited >= 10000)
            qWarning("%s did not settle", qPrintable(screens.at(*step).first));
        QQuickWindow *shown = window;
        for (QWindow *top : QGuiApplication::topLevelWindows()) {
            if (splashStep && top->objectName() == u"splashWindow" && top->isVisible())
                shown = qobject_cast<QQuickWindow *>(top);
        }
        shown->grabWindow().save(QStringLiteral("%1/%2.png").arg(directory, screens.at(*step).first));
        if (++*step >= screens.size()) {
            QCoreApplication::exit(0);
            return;
        }
        *waited = 0;
        screens.at(*step).second();
        QTimer::singleShot(100, window, *next);
    };
    screens.first().second();
    QTimer::singleShot(100, window, *next);
}

// Puts every view of the window on screen once: a pushed screen with its overlay, banner and
// empty-list tip, a modal screen and an alert.
void showEveryView(AppDelegate *delegate)
{
    TabBarController *tabs = delegate->tabBarController();
    auto *screen = new EVBaseViewController;
    screen->setTitle(QStringLiteral("self-test"));
    tabs->viewControllers().first()->push(screen, false);
    screen->startLoading();
    screen->showLoadResultCount(3, 0);
    screen->noDataTipView()->setIsErrorMode(true);
    screen->addNoDataTip();
    tabs->presentModal(new EVBaseViewController);
    tabs->presentAlert(VELAlert::alert(QStringLiteral("self-test"), QString(), LocalizedStrings::text("lsConfirm"), {}, {}));
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("velari-events"));
    QGuiApplication::setApplicationVersion(ApplicationInfo::shortVersion());

    LaunchOptions options;
    options.parser().process(app);

    // A later start hands its URL or push payload to the running instance.
    const QString channel = SingleInstance::socketPath(QStringLiteral("velari-events"));
    const QByteArray forwarded = options.forwardedMessage();
    SingleInstance instance(channel);
    const bool interactive = !options.isSelfTest() && !options.isScreenshot();
    if (interactive) {
        switch (instance.listen()) {
        case SingleInstance::Start::Listening: break;
        case SingleInstance::Start::AlreadyRunning:
            // When it does not take the message after all, this start handles it itself.
            if (forwarded.isEmpty() || SingleInstance::send(channel, forwarded))
                return 0;
            break;
        case SingleInstance::Start::Unavailable:
            VELLogger::sharedLogger().logWithLevel(
                    4, "No private directory for the instance channel: running on its own");
            break;
        }
    }

    if (options.hasService())
        VELHosts::setOverride(options.serviceUrl(), options.serviceTlsUrl(), options.serviceCa());

    AppDelegate delegate({ QStringLiteral(VELARI_API_CLIENT_ID), QStringLiteral(VELARI_API_CLIENT_SECRET),
                           QStringLiteral(VELARI_ANALYTICS_APP_KEY), interactive ? 1000 : 0,
                           options.positionTrack() });
    delegate.didFinishLaunchingWithOptions({});
    QObject::connect(&instance, &SingleInstance::messageReceived, &delegate,
                     &AppDelegate::handleForwardedMessage);
    if (!forwarded.isEmpty())
        delegate.handleForwardedMessage(forwarded);

    QQmlApplicationEngine engine;
    ViewEngine::prepare(engine);
    engine.addImageProvider(QStringLiteral("advertisement"), new AdvertisementImageProvider);
    int warnings = 0;
    QObject::connect(&engine, &QQmlEngine::warnings, &app,
                     [&warnings](const QList<QQmlError> &list) {
                         for (const QQmlError &error : list)
                             qWarning("%s", qPrintable(error.toString()));
                         warnings += int(list.size());
                     });
    engine.load(QUrl(QStringLiteral("qrc:/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window)
        return 1;
    ApplicationLifecycle::install(window);

    VELLogger::sharedLogger().logWithLevel(6, "Launched %@ %@", QGuiApplication::applicationName(),
                                           QGuiApplication::applicationVersion());

    if (options.isScreenshot()) {
        takeScreenshots(window, &delegate, options.screenshotDirectory());
        QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(3); });
    } else if (options.isSelfTest()) {
        showEveryView(&delegate);
        QObject::connect(
                window, &QQuickWindow::frameSwapped, &app,
                [&warnings] { QCoreApplication::exit(warnings == 0 ? 0 : 2); }, Qt::QueuedConnection);
        QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(3); });
    }
    const int status = app.exec();
    return options.isScreenshot() && warnings > 0 ? 2 : status;
}
