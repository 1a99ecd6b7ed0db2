#include "AppDelegate.h"
#include "FirstContentFrame.h"
#include "LaunchOptions.h"
#include "QmlPrecompiler.h"
#include "ScreenTour.h"

#include "advertising/AdvertisementImageProvider.h"
#include "api/VELHosts.h"
#include "discovery/HotEventsController.h"
#include "foundation/VELLogger.h"
#include "platform/ApplicationInfo.h"
#include "platform/ApplicationLifecycle.h"
#include "platform/HeapPolicy.h"
#include "platform/PassPackage.h"
#include "platform/Reachability.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "shell/ViewEngine.h"
#include "shell/WebEngineSetup.h"
#include "storage/MapTiles.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QThreadPool>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Velari_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Velari_AdvertisingPlugin)
Q_IMPORT_QML_PLUGIN(Velari_DiscoveryPlugin)
Q_IMPORT_QML_PLUGIN(Velari_EventPlugin)
Q_IMPORT_QML_PLUGIN(Velari_SharePlugin)
Q_IMPORT_QML_PLUGIN(Velari_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velari_StoragePlugin)

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    // A closed screen's pictures and page frames go back to the system.
    HeapPolicy::returnLargeBlocks();
    WebEngineSetup::initialize();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("velari-events"));
    QGuiApplication::setApplicationVersion(ApplicationInfo::shortVersion());
    const auto termination = TerminationSignals::quitOnTermination();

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

    // The font database (fontconfig's configuration and caches) loads on another core while the
    // engine and the launch sequence start; the window's first text would wait for it otherwise.
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });

    if (options.hasService())
        VELHosts::setOverride(options.serviceUrl(), options.serviceTlsUrl(), options.serviceCa());
    PassPackage::setTrustedCertificatePath(options.passCa());
    // Only when set: the tiles' cache is made with the first map.
    if (!options.mapTiles().isEmpty()
        && !MapTiles::sharedInstance().setUrlTemplate(options.mapTiles()))
        VELLogger::sharedLogger().logWithLevel(3,
                                               "The map's tile server must be an http or https "
                                               "URL: the service's tiles are shown");
    if (!options.mapAttribution().isEmpty())
        MapTiles::sharedInstance().setAttribution(options.mapAttribution());

    AppDelegate delegate(
            { QStringLiteral(VELARI_API_CLIENT_ID), QStringLiteral(VELARI_API_CLIENT_SECRET),
              QStringLiteral(VELARI_ANALYTICS_APP_KEY),
              interactive ? options.launchPauseMs(1000) : 0, options.positionTrack() });

    QQmlApplicationEngine engine;
    ViewEngine::prepare(engine);
    engine.addImageProvider(QStringLiteral("advertisement"), new AdvertisementImageProvider);
    // The window's QML and its first screen's compile on the engine's loader thread while the
    // launch sequence runs here; the window is made once they have.
    const QUrl mainView(QStringLiteral("qrc:/Main.qml"));
    QmlPrecompiler precompiled(
            engine,
            { mainView, HotEventsController::viewUrl(), HotEventsController::titleViewUrl() });

    int warnings = 0;
    QObject::connect(&engine, &QQmlEngine::warnings, &app,
                     [&warnings](const QList<QQmlError> &list) {
                         for (const QQmlError &error : list)
                             qWarning("%s", qPrintable(error.toString()));
                         warnings += int(list.size());
                     });

    // The window comes up once the launch sequence (and its pause) has run and its QML has
    // compiled; what the event loop did meanwhile (a first answer, say) is in its first frame.
    auto createWindow = [&] {
        QObject::connect(&instance, &SingleInstance::messageReceived, &delegate,
                         &AppDelegate::handleForwardedMessage);
        if (!forwarded.isEmpty())
            delegate.handleForwardedMessage(forwarded);

        engine.load(mainView);
        auto *window = engine.rootObjects().isEmpty()
                ? nullptr
                : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        if (!window) {
            QCoreApplication::exit(1);
            return;
        }
        ApplicationLifecycle::install(window);
        // With the first frame up, the launch picture goes and what the launch could do without
        // loads.
        QObject::connect(
                window, &QQuickWindow::frameSwapped, &delegate,
                [&delegate] {
                    delegate.dismissLaunchPicture();
                    Reachability::sharedInstance().watchSystem();
                },
                Qt::SingleShotConnection);

        VELLogger::sharedLogger().logWithLevel(6, "Launched %@ %@",
                                               QGuiApplication::applicationName(),
                                               QGuiApplication::applicationVersion());
        // A launch ends for its user with the hot events on screen; slow ones show in the log.
        auto *hotShown = new FirstContentFrame(
                window, [&delegate] { return delegate.hasHotEvents(); }, window);
        QObject::connect(hotShown, &FirstContentFrame::frameShown, &delegate, [&sinceStart] {
            VELLogger::sharedLogger().logWithLevel(6, "Hot events on screen %@ ms after the start",
                                                   sinceStart.elapsed());
        });

        if (options.isScreenshot()) {
            ScreenTour::takeScreenshots(window, &delegate, options.screenshotDirectory());
            QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(3); });
        } else if (options.isSelfTest()) {
            ScreenTour::showEveryView(&delegate);
            QObject::connect(
                    window, &QQuickWindow::frameSwapped, &app,
                    [&warnings] { QCoreApplication::exit(warnings == 0 ? 0 : 2); },
                    Qt::QueuedConnection);
            QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(3); });
        }
    };
    QObject::connect(
            &delegate, &AppDelegate::launchFinished, &app,
            [&] { precompiled.whenDone(createWindow); }, Qt::QueuedConnection);
    delegate.didFinishLaunchingWithOptions({});

    const int status = app.exec();
    ViewEngine::settleWebViews(engine);
    return options.isScreenshot() && warnings > 0 ? 2 : status;
}
