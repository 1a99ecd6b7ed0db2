#include "ProcessTree.h"
#include "StandIn.h"
#include "TestHome.h"
#include "TestServer.h"
#include "XdgTree.h"
#include "account/LoginController.h"
#include "account/WebViewController.h"
#include "api/VELEventArray.h"
#include "api/VELHosts.h"
#include "api/VELOAuthStore.h"
#include "api/VELService.h"
#include "api/VelariQueryEvent.h"
#include "api/VelariQueryPeople.h"
#include "app/AppDelegate.h"
#include "app/LaunchOptions.h"
#include "discovery/EventBrowseController.h"
#include "event/MyEventsController.h"
#include "foundation/VELLogger.h"
#include "platform/ApplicationInfo.h"
#include "platform/ApplicationLifecycle.h"
#include "platform/Clock.h"
#include "platform/ForwardedMessage.h"
#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"
#include "platform/SingleInstance.h"
#include "sharing/SinaweiboAuthorization.h"
#include "shell/Animator.h"
#include "shell/EVControllerFactory.h"
#include "shell/TabBarController.h"
#include "shell/VELAlert.h"
#include "stat/VELAnalyticsSDK.h"
#include "stat/VELEventLogger.h"
#include "stat/VELMobileStatImp.h"
#include "stat/VELStatConfig.h"
#include "storage/AppContext.h"
#include "storage/VELSettings.h"
#include "theme/VELSkin.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <csignal>

// The my-events screen as far as push delivery needs it.
class tst_AppDelegate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void launchChoosesTheBaseUrl_data();
    void launchChoosesTheBaseUrl();
    void launchPauseKeepsTheEventLoopTurning();
    void deviceTokenIsTrimmed();
    void postedFlag_data();
    void postedFlag();
    void handedInUrls_data();
    void handedInUrls();
    void registrationPageHandsTheAccountToTheLogin();
    void weiboAnswersComeOnlyThroughTheChannel();
    void settingFromOptionOrEnvironment_data();
    void settingFromOptionOrEnvironment();
    void launchPauseFromOption_data();
    void launchPauseFromOption();
    void desktopEntryHandsOverUrlsAsArguments_data();
    void desktopEntryHandsOverUrlsAsArguments();
    void logsCarryNoCredentials();
    void pushOpensTheEventOnTheThirdTab();
    void activationsCountLaunches();
    void memoryWarningDropsThePictures();
    void laterStartsForwardTheirMessages();
    void aStartMapsOnlyWhatItsWindowNeeds();
    void aSessionsEndingSignalQuitsAsAClose_data();
    void aSessionsEndingSignalQuitsAsAClose();
    void aHangUpIgnoredAtTheStartStaysIgnored();
    void screenshotsOfEveryTab();
    void screenshotsOnTheStandIn();
    void weixinRequestIsAnswered();
    void weixinRequestModeEndsInTime_data();
    void weixinRequestModeEndsInTime();
    void reviewInvitationGoesThroughTheAboutScreen();
    void weixinUrlsThatAreNotWeChats_data();
    void weixinUrlsThatAreNotWeChats();
    void desktopEntryTakesWeChatsUrls();

private:
    std::unique_ptr<AppDelegate> launch();
    // A stored, valid login of the sample user.
    static void logIn();

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestServer> m_server;
};

void tst_AppDelegate::init()
{
    m_home = std::make_unique<TestHome>();
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->listen());
    const QString base = m_server->url(QString()).toString();
    VELHosts::setOverride(base, base);
    m_server->route("GET", "/check", TestResponse::text("1"));
    VELEventLogger::resetForTesting();
    Reachability::sharedInstance().setOverride(Reachability::Status::NotReachable);
}

void tst_AppDelegate::cleanup()
{
    VELMobileStatImp::sharedInstance().waitForNetworkQueue();
    m_home.reset();
    m_server.reset();
}

void tst_AppDelegate::logIn()
{
    VELOAuthStore &store = VELOAuthStore::sharedInstance();
    store.setAccessToken("87f865c437cb35b43aa43e6a6fad47a5");
    store.setRefreshToken("r");
    store.setUserId(1001);
    store.setExpiresIn(QDateTime::currentDateTime().addDays(1));
    store.save();
}

std::unique_ptr<AppDelegate> tst_AppDelegate::launch()
{
    auto delegate = std::make_unique<AppDelegate>(
            AppDelegate::Configuration{ "0b5fd1c7a3e94f2d8c6a1e0f7b3d9a42", "6f1c2e9a8b7d3c05",
                                        "5f2b8c1d9e7a6b4c3d2e1f00", 0, QString() });
    delegate->didFinishLaunchingWithOptions({});
    return delegate;
}

void tst_AppDelegate::launchPauseKeepsTheEventLoopTurning()
{
    AppDelegate delegate(AppDelegate::Configuration{ "0b5fd1c7a3e94f2d8c6a1e0f7b3d9a42",
                                                     "6f1c2e9a8b7d3c05", "5f2b8c1d9e7a6b4c3d2e1f00",
                                                     400, QString() });
    QSignalSpy finished(&delegate, &AppDelegate::launchFinished);
    QElapsedTimer clock;
    clock.start();
    delegate.didFinishLaunchingWithOptions({});
    // Back at once, with the launch picture up and the rest of the launch still to come.
    QVERIFY(clock.elapsed() < 300);
    QVERIFY(delegate.isShowingLaunchPicture());
    QVERIFY(!delegate.isLaunched());
    QCOMPARE(finished.size(), 0);

    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(20);
    QVERIFY(finished.wait(5000));
    QVERIFY(clock.elapsed() >= 400);
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
    QVERIFY(delegate.isLaunched());
    // The picture stays until the window has drawn.
    QVERIFY(delegate.isShowingLaunchPicture());
    delegate.dismissLaunchPicture();
    QVERIFY(!delegate.isShowingLaunchPicture());
}

void tst_AppDelegate::launchChoosesTheBaseUrl_data()
{
    QTest::addColumn<int>("hoursLeft"); // 0: no token
    QTest::addColumn<bool>("https");
    QTest::newRow("no login") << 0 << false;
    QTest::newRow("valid token") << 24 << true;
    QTest::newRow("token about to expire") << -1 << false;
}

void tst_AppDelegate::launchChoosesTheBaseUrl()
{
    QFETCH(int, hoursLeft);
    QFETCH(bool, https);
    if (hoursLeft != 0) {
        VELOAuthStore &store = VELOAuthStore::sharedInstance();
        store.setAccessToken("87f865c437cb35b43aa43e6a6fad47a5");
        store.setRefreshToken("r");
        store.setUserId(1001);
        store.setExpiresIn(QDateTime::currentDateTime().addSecs(hoursLeft * 3600));
        store.save();
    }
    const auto delegate = launch();
    QCOMPARE(VELService::sharedInstance().apiBaseUrlString(), VELHosts::apiBaseUrlString(https));
    QCOMPARE(VELService::sharedInstance().clientId(), "0b5fd1c7a3e94f2d8c6a1e0f7b3d9a42");
    QCOMPARE(VELMobileStatImp::sharedInstance().userid(), https ? QString("1001") : QString());
    QVERIFY(VELMobileStatImp::sharedInstance().isStarted());
    QCOMPARE(VELMobileStatImp::sharedInstance().appname(), "Vidad_eZaved");
    QVERIFY(delegate->skin());
    QCOMPARE(delegate->tabBarController()->viewControllers().size(), 3);
    QCOMPARE(AppDelegate::appDelegate(), delegate.get());
}

void tst_AppDelegate::deviceTokenIsTrimmed()
{
    const auto delegate = launch();
    delegate->didRegisterForRemoteNotificationsWithDeviceToken("<a1b2 c3d4>");
    QCOMPARE(VELSettings::sharedInstance().deviceToken(), "a1b2c3d4");
    // This installation's own token, the same every time.
    delegate->registerForRemoteNotification();
    QTRY_COMPARE(VELSettings::sharedInstance().deviceToken().size(), 64);
    const QString token = VELSettings::sharedInstance().deviceToken();
    VELSettings::sharedInstance().setDeviceToken(QString());
    delegate->registerForRemoteNotification();
    QTRY_COMPARE(VELSettings::sharedInstance().deviceToken(), token);
    VELSettings::sharedInstance().setHasPostedDeviceToken(true);
    delegate->didFailToRegisterForRemoteNotificationsWithError("no push here");
    QVERIFY(!VELSettings::sharedInstance().hasPostedDeviceToken());
    // Not logged in: none of it was posted, now that the event loop has turned.
    QCOMPARE(m_server->requestCount("/v2/velari_event_app/register"), 0);
}

void tst_AppDelegate::postedFlag_data()
{
    QTest::addColumn<int>("status"); // 0: the connection drops
    QTest::addColumn<bool>("posted");
    for (int status : { 200, 201, 202 })
        QTest::addRow("%d", status) << status << true;
    for (int status : { 203, 400 })
        QTest::addRow("%d", status) << status << false;
    QTest::newRow("transport failure") << 0 << false;
}

void tst_AppDelegate::postedFlag()
{
    QFETCH(int, status);
    QFETCH(bool, posted);
    TestResponse answer = TestResponse::json("{}", status);
    answer.closeWithoutReply = status == 0;
    m_server->route("POST", "/v2/velari_event_app/register", answer);
    const auto delegate = launch();
    VELSettings::sharedInstance().setDeviceToken("a1b2c3d4");
    VELSettings::sharedInstance().setHasPostedDeviceToken(!posted);
    delegate->registerDeviceToken();
    QTRY_COMPARE(VELSettings::sharedInstance().hasPostedDeviceToken(), posted);
    // The launch's own requests (advertisements) may come before or after it, and a dropped
    // connection is tried again by the network layer.
    const QList<TestRequest> registrations = m_server->requests("/v2/velari_event_app/register");
    QVERIFY(!registrations.isEmpty());
    for (const TestRequest &request : registrations)
        QVERIFY(request.query().startsWith("token=a1b2c3d4"));
}

void tst_AppDelegate::handedInUrls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<QString>("loginName"); // null: no login screen
    QTest::addColumn<bool>("loggedIn");

    QTest::newRow("activation") << "velari://activated?alias=li%20ming&x=1"
                                << "" << true << "li ming" << false;
    // Someone is logged in: no page may put the login form over his session.
    QTest::newRow("activation while logged in") << "velari://activated?alias=mallory"
                                                << "" << true << QString() << true;
    QTest::newRow("scheme in capitals") << "VELARI://activated?alias=wang"
                                        << "" << true << "wang" << false;
    // Other hosts of ours are accepted and change nothing.
    QTest::newRow("another host of ours") << "velari://elsewhere?alias=x"
                                          << "" << true << QString() << false;
    QTest::newRow("web page") << "https://activated/?alias=x"
                              << "" << false << QString() << false;
    QTest::newRow("plain web page") << "http://activated?alias=x"
                                    << "" << false << QString() << false;
    QTest::newRow("file") << "file://activated/home?alias=x"
                          << "" << false << QString() << false;
    QTest::newRow("someone else's scheme") << "evil://activated?alias=x"
                                           << "" << false << QString() << false;
    QTest::newRow("scheme that starts like ours") << "velarix://activated?alias=x"
                                                  << "" << false << QString() << false;
    // The sender a hand-off names is not believed: the link is taken for what it is.
    QTest::newRow("said to come from WeChat") << "velari://activated?alias=x"
                                              << "com.tencent.xin" << true << "x" << false;
}

void tst_AppDelegate::handedInUrls()
{
    QFETCH(QString, url);
    QFETCH(QString, source);
    QFETCH(bool, handled);
    QFETCH(QString, loginName);
    QFETCH(bool, loggedIn);
    if (loggedIn)
        logIn();
    const auto delegate = launch();
    const int before = EVControllerFactory::sharedInstance().lastLoginRequest().count;
    QCOMPARE(delegate->openURL(QUrl(url), source), handled);
    const auto request = EVControllerFactory::sharedInstance().lastLoginRequest();
    QCOMPARE(request.count, before + (loginName.isNull() ? 0 : 1));
    if (!loginName.isNull())
        QCOMPARE(request.loginName, loginName);
}

// The registration page, opened from the login form, ends with a link of our own scheme that
// carries the new account: the application takes it, and the form comes back with the account.
void tst_AppDelegate::registrationPageHandsTheAccountToTheLogin()
{
    const auto delegate = launch();
    LoginController *login = LoginController::showModal(delegate->tabBarController(), false);
    login->userRegister();
    NavigationController *stack = delegate->tabBarController()->modalController();
    auto *page = qobject_cast<WebViewController *>(stack->topController());
    QVERIFY(page);
    QVERIFY(page->takesCredentials());

    QVERIFY(!page->shouldStartLoadWithRequest(QUrl("velari://activated?alias=li%40velari.com"),
                                              true));
    QCOMPARE(stack->topController(), login);
    QCOMPARE(delegate->tabBarController()->modalController(), stack);
    QCOMPARE(login->account(), QStringLiteral("li@velari.com"));

    // Anything else on a scheme that is not the web's stays refused.
    login->userRegister();
    page = qobject_cast<WebViewController *>(stack->topController());
    QVERIFY(page);
    QVERIFY(!page->shouldStartLoadWithRequest(QUrl("evil://activated?alias=x"), true));
    QCOMPARE(stack->topController(), page);
    QCOMPARE(page->overlayState(), EVBaseViewController::OverlayState::Error);
    QCOMPARE(login->account(), QStringLiteral("li@velari.com"));
}

// While a sign-on waits for the Weibo application, its answer comes in through the URL channel
// (on the WeChat scheme, whatever source it names) and binds the account. The same URL followed by
// a web page binds nothing; nor do forged answers from any other process on the channel: without
// the sign-on's one-time value, whatever source they name, or the real one once more.
void tst_AppDelegate::weiboAnswersComeOnlyThroughTheChannel()
{
    XdgTree desktop;
    QVERIFY(desktop.isValid());
    desktop.addRecordingHandler("sinaweibosso");
    const auto delegate = launch();
    const QString channel = SingleInstance::socketPath("tst-appdelegate-weibo");
    SingleInstance running(channel);
    QCOMPARE(running.listen(), SingleInstance::Start::Listening);
    connect(&running, &SingleInstance::messageReceived, delegate.get(),
            &AppDelegate::handleForwardedMessage);
    // Forwards the URL as a later start would, then waits until the running one has read it.
    int handed = 0;
    const auto forward = [&](const QString &url, const QString &source = QString()) {
        const QByteArray marker = QByteArray::number(++handed);
        return SingleInstance::send(channel, ForwardedMessage::openUrl(url, source).toJson())
                && SingleInstance::send(channel, "{\"push\":{\"eid\":\"" + marker + "\"}}")
                && QTest::qWaitFor([&] { return delegate->eventId() == marker; }, 5000);
    };
    SinaweiboAuthorization *authorization = SinaweiboAuthorization::shared();
    QVERIFY(authorization);
    QVERIFY(authorization->authorizationWithRediectUri(VELHosts::sinaRedirectUrl(),
                                                       ApplicationInfo::weixinAppId() + "://"));
    const QString callback = authorization->ssoCallbackURL();
    const QString answer = callback + "&access_token=real&expires_in=86400&uid=77";

    LoginController *login = LoginController::showModal(delegate->tabBarController(), false);
    login->userRegister();
    auto *page = qobject_cast<WebViewController *>(
            delegate->tabBarController()->modalController()->topController());
    QVERIFY(page);
    QVERIFY(!page->shouldStartLoadWithRequest(QUrl(answer), true));
    QVERIFY(!SinaweiboAuthorization::storedCredential().isExisted());
    QVERIFY(authorization->isSsoLoggingIn());

    const QString forged
            = ApplicationInfo::weixinAppId() + "://sso?access_token=forged&expires_in=86400&uid=66";
    QVERIFY(forward(forged));
    QVERIFY(forward(forged, "com.sina.weibo"));
    QVERIFY(forward(ApplicationInfo::weixinAppId()
                    + "://sso?nonce=0123456789abcdef0123456789abcdef&access_token=forged&uid=66"));
    QVERIFY(!SinaweiboAuthorization::storedCredential().isExisted());
    QVERIFY(authorization->isSsoLoggingIn());

    // A sender the hand-off names is not believed either way: WeChat's name does not take the
    // answer from Weibo.
    QVERIFY(forward(answer, "com.tencent.xin"));
    SinaweiboCredential bound = SinaweiboAuthorization::storedCredential();
    QVERIFY(bound.isValid());
    QCOMPARE(bound.userid(), "77");

    // Replayed, even with the sender's account in it.
    QVERIFY(forward(callback + "?access_token=again&expires_in=86400&uid=66", "com.sina.weibo"));
    bound = SinaweiboAuthorization::storedCredential();
    QCOMPARE(bound.accessToken(), "real");
    QCOMPARE(bound.userid(), "77");
}

void tst_AppDelegate::launchPauseFromOption_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("pause");
    const QStringList bare{ "velari-events" };
    QTest::newRow("none") << bare << 1000;
    QTest::newRow("off") << bare + QStringList{ "--launch-pause=0" } << 0;
    QTest::newRow("shorter") << bare + QStringList{ "--launch-pause=250" } << 250;
    QTest::newRow("negative") << bare + QStringList{ "--launch-pause=-5" } << 1000;
    QTest::newRow("no number") << bare + QStringList{ "--launch-pause=soon" } << 1000;
}

// The launch picture's pause: the option's milliseconds, else the usual second.
void tst_AppDelegate::launchPauseFromOption()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, pause);
    LaunchOptions options;
    QVERIFY2(options.parse(arguments), qPrintable(options.errorText()));
    QCOMPARE(options.launchPauseMs(1000), pause);
}

void tst_AppDelegate::settingFromOptionOrEnvironment_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<QString>("value");
    const QStringList bare{ "velari-events" };
    QTest::newRow("pass CA: neither") << "pass-ca" << bare << QByteArray() << QString();
    QTest::newRow("pass CA: option") << "pass-ca" << bare + QStringList{ "--pass-ca", "/o/ca.pem" }
                                     << QByteArray() << "/o/ca.pem";
    QTest::newRow("pass CA: environment")
            << "pass-ca" << bare << QByteArray("/e/ca.pem") << "/e/ca.pem";
    QTest::newRow("pass CA: option over environment")
            << "pass-ca" << bare + QStringList{ "--pass-ca=/o/ca.pem" } << QByteArray("/e/ca.pem")
            << "/o/ca.pem";
    const QString osm = QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png");
    QTest::newRow("map tiles: neither") << "map-tiles" << bare << QByteArray() << QString();
    QTest::newRow("map tiles: option")
            << "map-tiles" << bare + QStringList{ "--map-tiles", osm } << QByteArray() << osm;
    QTest::newRow("map tiles: environment") << "map-tiles" << bare << osm.toUtf8() << osm;
    QTest::newRow("map tiles: option over environment")
            << "map-tiles" << bare + QStringList{ "--map-tiles", osm }
            << QByteArray("https://t.example.org/{z}/{x}/{y}.png") << osm;
    QTest::newRow("map credit: environment")
            << "map-attribution" << bare << QByteArray("© Example") << "© Example";
    QTest::newRow("map credit: option over environment")
            << "map-attribution" << bare + QStringList{ "--map-attribution", "© Given" }
            << QByteArray("© Example") << "© Given";
}

// These settings come from the command line, else from the environment; with neither there is
// none (no pass is taken; the maps use the service's tiles and credit).
void tst_AppDelegate::settingFromOptionOrEnvironment()
{
    QFETCH(QString, option);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, environment);
    QFETCH(QString, value);
    const QHash<QString, std::pair<const char *, QString (LaunchOptions::*)() const>> settings{
        { "pass-ca", { "VELARI_PASS_CA", &LaunchOptions::passCa } },
        { "map-tiles", { "VELARI_MAP_TILES", &LaunchOptions::mapTiles } },
        { "map-attribution", { "VELARI_MAP_ATTRIBUTION", &LaunchOptions::mapAttribution } },
    };
    const auto [variable, read] = settings.value(option);
    const QByteArray saved = qgetenv(variable);
    if (environment.isEmpty())
        qunsetenv(variable);
    else
        qputenv(variable, environment);
    LaunchOptions options;
    QVERIFY2(options.parse(arguments), qPrintable(options.errorText()));
    const QString taken = (options.*read)();
    if (saved.isNull())
        qunsetenv(variable);
    else
        qputenv(variable, saved);
    QCOMPARE(taken, value);
}

void tst_AppDelegate::desktopEntryHandsOverUrlsAsArguments_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("activation") << "velari://activated?alias=li";
    QTest::newRow("looks like an option") << "--screenshot=/tmp/shots";
    QTest::newRow("looks like a flag") << "--self-test";
    QTest::newRow("looks like a short option") << "-h";
    QTest::newRow("end of options") << "--";
}

// The desktop starts us with its Exec line, the URL in place of %u: whatever the URL, it is the
// URL argument and never an option.
void tst_AppDelegate::desktopEntryHandsOverUrlsAsArguments()
{
    QFETCH(QString, url);
    QFile entry(QStringLiteral(VELARI_DESKTOP_ENTRY));
    QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    QString exec;
    while (!entry.atEnd()) {
        const QString line = QString::fromUtf8(entry.readLine()).trimmed();
        if (line.startsWith("Exec="))
            exec = line.mid(5);
    }
    QStringList arguments = QProcess::splitCommand(exec);
    QCOMPARE(arguments.count("%u"), 1);
    arguments.replace(arguments.indexOf("%u"), url);

    LaunchOptions options;
    QVERIFY2(options.parse(arguments), qPrintable(options.errorText()));
    QCOMPARE(options.url(), url);
    QVERIFY(!options.isScreenshot());
    QVERIFY(!options.isSelfTest());
    QVERIFY(!options.parser().isSet("help"));
    QCOMPARE(options.forwardedMessage(),
             QJsonDocument(QJsonObject{ { "url", url } }).toJson(QJsonDocument::Compact));
}

// What a debug log would say about handed-in URLs and the push token: no credentials, no token,
// nothing of the server's reply.
void tst_AppDelegate::logsCarryNoCredentials()
{
    QTemporaryDir directory;
    const QString path = directory.filePath("app.log");
    VELLogger &logger = VELLogger::sharedLogger();
    const quint32 mask = logger.loggingMask();
    logger.setLoggingMask(0xff);
    logger.addFileWithPath(path);
    m_server->route("POST", "/v2/velari_event_app/register",
                    TestResponse::json("{\"echo\":\"reply-9d1e\"}", 200));
    const auto delegate = launch();
    delegate->openURL(
            QUrl("velari://li:pa55word@activated/x?alias=li&code=c0de-5a1t#access_token=t0ken-77"),
            QString());
    delegate->didRegisterForRemoteNotificationsWithDeviceToken("<a1b2c3d4 e5f60718>");
    delegate->registerDeviceToken();
    QTRY_VERIFY(VELSettings::sharedInstance().hasPostedDeviceToken());
    logger.removeFileWithPath(path);
    logger.setLoggingMask(mask);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    for (const char *secret :
         { "pa55word", "c0de-5a1t", "t0ken-77", "alias=li", "a1b2c3d4", "reply-9d1e" })
        QVERIFY2(!written.contains(secret), secret);
    QVERIFY2(written.contains("velari://activated/x"), written.constData());
}

// A push opens its event on the my-events tab, over the tab's root: the participated list is
// loaded when the event is not in it yet.
void tst_AppDelegate::pushOpensTheEventOnTheThirdTab()
{
    StandIn service;
    QVERIFY2(service.start(), qPrintable(service.errorOutput()));
    service.configureClient();
    QVERIFY(service.logIn(QStringLiteral("xiaoming@velari.com"), QStringLiteral("velari2026")));
    const auto participated = VELObject::objectWithString<VELEventArray>(
            StandIn::get(VelariQueryEvent::queryForParticipatedEventsByPeopleUid(
                                 QStringLiteral("1001"), std::nullopt, QStringLiteral("ongoing")))
                    ->responseString());
    QVERIFY(participated && participated->count() > 0);
    const QString id = participated->objectArray().constLast()->identifier();

    const auto delegate = launch();
    NavigationController *third = delegate->tabBarController()->viewControllers().at(2);
    QVERIFY(qobject_cast<MyEventsController *>(third->rootController()));
    third->push(new EVBaseViewController);
    delegate->setApplicationIconBadgeNumber(3);
    delegate->didReceiveRemoteNotification(
            { { "aps", QVariantMap{ { "alert", "明天开演" } } }, { "eid", id } });
    QCOMPARE(delegate->eventId(), id);
    QCOMPARE(delegate->applicationIconBadgeNumber(), 2);
    QCOMPARE(delegate->tabBarController()->selectedIndex(), 2);
    QTRY_COMPARE(third->depth(), 2);
    const auto event = third->topController()->contextRecord<VELEvent>(
            EVBaseViewController::kContextEventKey);
    QVERIFY(event);
    QCOMPARE(event->identifier(), id);
    VELOAuthStore::sharedInstance().clear();
}

void tst_AppDelegate::activationsCountLaunches()
{
    const auto delegate = launch();
    VELSettings &settings = VELSettings::sharedInstance();
    QCOMPARE(settings.numberLaunch(), -1);
    NotificationCenter::defaultCenter().postNotification(ApplicationLifecycle::kDidBecomeActive);
    QCOMPARE(settings.numberLaunch(), 0);
    NotificationCenter::defaultCenter().postNotification(ApplicationLifecycle::kDidBecomeActive);
    QCOMPARE(settings.numberLaunch(), 1);
    settings.setHasAppstoreReview(true);
    NotificationCenter::defaultCenter().postNotification(ApplicationLifecycle::kDidBecomeActive);
    QCOMPARE(settings.numberLaunch(), 1);
}

void tst_AppDelegate::memoryWarningDropsThePictures()
{
    const auto delegate = launch();
    delegate->skin()->imageWithKey(kImageTabbarHotKey);
    QCOMPARE(delegate->skin()->cachedImageCount(), 1);
    delegate->didReceiveMemoryWarning();
    QCOMPARE(delegate->skin()->cachedImageCount(), 0);
}

void tst_AppDelegate::laterStartsForwardTheirMessages()
{
    const QString name = SingleInstance::socketPath("tst-appdelegate");
    SingleInstance running(name);
    QCOMPARE(running.listen(), SingleInstance::Start::Listening);
    SingleInstance later(name);
    QCOMPARE(later.listen(), SingleInstance::Start::AlreadyRunning);

    const auto delegate = launch();
    connect(&running, &SingleInstance::messageReceived, delegate.get(),
            &AppDelegate::handleForwardedMessage);
    const int before = EVControllerFactory::sharedInstance().lastLoginRequest().count;
    const QByteArray url = "{\"url\":\"velari://activated?alias=wang\"}";
    QVERIFY(SingleInstance::send(name, url));
    QTRY_COMPARE(EVControllerFactory::sharedInstance().lastLoginRequest().count, before + 1);
    QCOMPARE(EVControllerFactory::sharedInstance().lastLoginRequest().loginName, "wang");
    const QByteArray push = "{\"push\":{\"eid\":\"20000009\"}}";
    QVERIFY(SingleInstance::send(name, push));
    QTRY_COMPARE(delegate->eventId(), "20000009");
}

namespace {

// Runs the application's screenshot mode with a fresh home in the directory; its exit code.
int takeScreenshots(const QTemporaryDir &directory, const QString &service,
                    const QStringList &secure = {})
{
    QProcess application;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VELARI_HOME", directory.filePath("home"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    application.setProcessEnvironment(environment);
    ProcessTree::endWithThisProcess(application);
    application.start(
            QStringLiteral(VELARI_EVENTS_PATH),
            QStringList{ "--screenshot", directory.filePath("shots"), "--service", service }
                    + secure);
    return application.waitForFinished(60000) ? application.exitCode() : -1;
}

} // namespace

namespace {

// The real program in a home of its own, with no launch pause and no service in reach. True once
// its window is up; what it logged so far is in `output`. `inChild` runs before the program.
bool startProgram(QProcess &application, const QTemporaryDir &directory, QByteArray &output,
                  void (*inChild)() = nullptr)
{
    if (!QFile::setPermissions(directory.path(),
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                       | QFileDevice::ExeOwner))
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VELARI_HOME", directory.filePath("home"));
    environment.insert("XDG_RUNTIME_DIR", directory.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    application.setProcessEnvironment(environment);
    ProcessTree::endWithThisProcess(application, inChild);
    application.start(QStringLiteral(VELARI_EVENTS_PATH),
                      { "--launch-pause", "0", "--service", "http://127.0.0.1:1" });
    return application.waitForStarted()
            && QTest::qWaitFor(
                    [&] {
                        output += application.readAllStandardError();
                        return output.contains("Launched velari-events");
                    },
                    30000);
}

} // namespace

// The web engine and the camera's library are large: a start maps neither, they come with the
// first web page or picture screen; nor does it load a desktop style of the Controls.
void tst_AppDelegate::aStartMapsOnlyWhatItsWindowNeeds()
{
    QTemporaryDir directory;
    QProcess application;
    QByteArray output;
    const bool launched = startProgram(application, directory, output);
    const QByteArray mapped = ProcessTree::mappings(application.processId());
    application.terminate();
    if (!application.waitForFinished(10000))
        application.kill();
    QVERIFY2(launched, output.right(2000).constData());
    QVERIFY(mapped.contains("libQt6Quick.so")); // the window is up
    QVERIFY(!mapped.contains("libQt6WebEngineCore"));
    QVERIFY(!mapped.contains("libQt6Multimedia"));
    QVERIFY(!mapped.contains("fusionstyle")); // a desktop style of the Controls
}

void tst_AppDelegate::aSessionsEndingSignalQuitsAsAClose_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("terminate") << SIGTERM;
    QTest::newRow("hang-up") << SIGHUP;
    QTest::newRow("interrupt") << SIGINT;
}

// Ended by the session (a logout, a kill), the program terminates as when it is closed: it
// records the termination and trims its statistics, and exits normally.
void tst_AppDelegate::aSessionsEndingSignalQuitsAsAClose()
{
    QFETCH(int, signalNumber);
    QTemporaryDir directory;
    QProcess application;
    QByteArray output;
    QVERIFY2(startProgram(application, directory, output), output.right(2000).constData());
    QCOMPARE(::kill(pid_t(application.processId()), signalNumber), 0);
    const bool ended = application.waitForFinished(10000);
    if (!ended)
        application.kill();
    QVERIFY(ended);
    output += application.readAllStandardError();
    QCOMPARE(application.exitStatus(), QProcess::NormalExit);
    QVERIFY2(application.exitCode() == 0, output.right(2000).constData());
    QDirIterator files(directory.filePath("home/Library/VELStatLib/log/important"), QDir::Files);
    bool recorded = false;
    while (!recorded && files.hasNext()) {
        QFile file(files.next());
        recorded = file.open(QIODevice::ReadOnly) && file.readAll().contains("appTerminal");
    }
    QVERIFY(recorded);
}

// Started with hang-ups ignored (nohup), the program keeps them ignored.
void tst_AppDelegate::aHangUpIgnoredAtTheStartStaysIgnored()
{
    QTemporaryDir directory;
    QProcess application;
    QByteArray output;
    QVERIFY2(startProgram(application, directory, output, [] { ::signal(SIGHUP, SIG_IGN); }),
             output.right(2000).constData());
    QCOMPARE(::kill(pid_t(application.processId()), SIGHUP), 0);
    QVERIFY(!application.waitForFinished(1000));
    application.terminate();
    QVERIFY(application.waitForFinished(10000));
    QCOMPARE(application.exitStatus(), QProcess::NormalExit);
}

void tst_AppDelegate::screenshotsOfEveryTab()
{
    QTemporaryDir directory;
    QCOMPARE(takeScreenshots(directory, "http://127.0.0.1:1"), 0);
    for (const char *name :
         { "splash", "tab-0", "tab-1", "tab-2", "city", "login", "mail", "sms" }) {
        const QString tab = QLatin1String(name);
        const QImage shot(directory.filePath(QStringLiteral("shots/%1.png").arg(tab)));
        QVERIFY2(!shot.isNull(), qPrintable(tab));
        QCOMPARE(shot.width(), 320);
        // Not blank: the bar, the page and the tab bar differ.
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 7)
            colours.insert(shot.pixel(shot.width() / 2, y));
        QVERIFY2(colours.size() > 3, qPrintable(tab));
    }
}

// On the stand-in: the start-up advertisement in its window, then the hot events as cards.
void tst_AppDelegate::screenshotsOnTheStandIn()
{
    StandIn service;
    QVERIFY2(service.start(), qPrintable(service.errorOutput()));
    QTemporaryDir directory;
    QCOMPARE(takeScreenshots(directory, service.httpUrl(),
                             { "--service-tls", service.httpsUrl(), "--service-ca",
                               service.certificatePath() }),
             0);

    // The splash: an advertisement's picture (their backgrounds are full-bleed colours).
    const QImage splash(directory.filePath("shots/splash.png"));
    QCOMPARE(splash.size(), QSize(320, 568));
    const QColor middle = splash.pixelColor(160, 100);
    QVERIFY2(middle == QColor("#c85f4b") || middle == QColor("#2f6f9f"), qPrintable(middle.name()));
    // The hot events: ten dots under a card, on the page's grey.
    const QImage hot(directory.filePath("shots/tab-0.png"));
    QVERIFY(!hot.isNull());
    QVERIFY(hot.pixelColor(160, 300) != hot.pixelColor(2, 300));

    // The registration page from the stand-in, its heading in dark text on the page's white.
    const QImage web(directory.filePath("shots/web.png"));
    QVERIFY(!web.isNull());
    int dark = 0;
    for (int y = 50; y < 110; ++y) {
        for (int x = 0; x < web.width(); ++x)
            dark += qGray(web.pixel(x, y)) < 80 ? 1 : 0;
    }
    QVERIFY2(dark > 100, qPrintable(QString::number(dark)));
    QCOMPARE(web.pixelColor(300, 500), QColor(Qt::white));

    // The sample account's settings and the screens behind them, the share composers and the
    // friend picker.
    for (const char *name :
         { "settings", "reminders", "feedback", "about", "share", "friends", "sina-share" }) {
        const QImage shot(directory.filePath(QStringLiteral("shots/%1.png").arg(name)));
        QVERIFY2(shot.size() == QSize(320, 568), name);
        QSet<QRgb> colours;
        for (int y = 50; y < shot.height(); y += 5)
            colours.insert(shot.pixel(40, y));
        QVERIFY2(colours.size() > 3, name);
    }

    // The event map: the stand-in's tiles with their white streets (counted where no callout,
    // pin, dot or button is), the event's pin in the highlight colour and the user's dot.
    const QImage map(directory.filePath("shots/map.png"));
    QCOMPARE(map.size(), QSize(320, 568));
    const VELDefaultSkin skin;
    const QColor pinColour = *skin.colorWithKey(kColorHighlightKey);
    const QColor userColour = *skin.colorWithKey(kColorMapUserKey);
    int streets = 0;
    int pin = 0;
    int user = 0;
    for (int y = 50; y < map.height(); ++y) {
        for (int x = 0; x < map.width(); ++x) {
            const QColor colour = map.pixelColor(x, y);
            streets += y > 400 && x < 250 && colour == QColor(Qt::white) ? 1 : 0;
            pin += colour == pinColour ? 1 : 0;
            user += colour == userColour ? 1 : 0;
        }
    }
    QVERIFY2(streets > 500, qPrintable(QString::number(streets)));
    QVERIFY2(pin > 50, qPrintable(QString::number(pin)));
    QVERIFY2(user > 30, qPrintable(QString::number(user)));

    // The next start finds the stored advertisements and shows one before its window appears.
    QVERIFY(QFile::remove(directory.filePath("shots/splash.png")));
    QCOMPARE(takeScreenshots(directory, service.httpUrl(),
                             { "--service-tls", service.httpsUrl(), "--service-ca",
                               service.certificatePath() }),
             0);
    const QColor atLaunch = QImage(directory.filePath("shots/splash.png")).pixelColor(160, 100);
    QVERIFY2(atLaunch == QColor("#c85f4b") || atLaunch == QColor("#2f6f9f"),
             qPrintable(atLaunch.name()));
}

// WeChat asks for a page through the instance channel: the flag is up while the request is
// pending, the answer reaches WeChat with the request's transaction, and WeChat's response clears
// the flag.
void tst_AppDelegate::weixinRequestIsAnswered()
{
    XdgTree desktop;
    const QString wechat = desktop.addRecordingHandler("weixin");
    const auto delegate = launch();
    AppContext &context = AppContext::sharedInstance();
    QSignalSpy changes(&context, &AppContext::isWeixinReqLaunchChanged);
    const QString scheme = ApplicationInfo::weixinAppId();
    QVERIFY(WeixinApi::isValidAppId(scheme));

    delegate->handleForwardedMessage(
            QJsonDocument(QJsonObject{ { "url", scheme + "://weixin/request?tx=wx-req-1" } })
                    .toJson(QJsonDocument::Compact));
    QVERIFY(context.isWeixinReqLaunch());
    QCOMPARE(changes.size(), 1);

    QVERIFY(WeixinApi::sharedInstance().sendResp({ QStringLiteral("周末音乐节"),
                                                   QStringLiteral("周六"), QImage(),
                                                   QUrl("https://m.velari.com/e/1") }));
    QTRY_VERIFY_WITH_TIMEOUT(!XdgTree::recorded(wechat).isEmpty(), 15000);
    const QUrl sent = QUrl::fromEncoded(XdgTree::recorded(wechat));
    QCOMPARE(sent.path(), "/" + scheme + "/sendresp");
    QCOMPARE(QUrlQuery(sent).queryItemValue("tx"), "wx-req-1");
    QCOMPARE(QUrlQuery(sent).queryItemValue("title", QUrl::FullyDecoded), "周末音乐节");

    QVERIFY(delegate->openURL(QUrl(scheme + "://weixin/response?tx=wx-req-1&errcode=0"),
                              "com.tencent.xin"));
    QVERIFY(!context.isWeixinReqLaunch());
    QCOMPARE(changes.size(), 2);
}

void tst_AppDelegate::weixinRequestModeEndsInTime_data()
{
    // Where the clock stands when the request's timer runs: its timer may fire a little early,
    // or the wall clock may have been set back meanwhile.
    QTest::addColumn<int>("clockSeconds");
    QTest::newRow("on time") << WeixinApi::kRequestLifetimeSeconds + 1;
    QTest::newRow("timer early") << WeixinApi::kRequestLifetimeSeconds - 2;
    QTest::newRow("clock set back") << -3600;
}

// A request WeChat never follows up does not leave the event screens offering to answer it,
// however the clock stands when its time is up; a later request keeps the offer for its own time.
void tst_AppDelegate::weixinRequestModeEndsInTime()
{
    QFETCH(int, clockSeconds);
    Animator::setManual(true);
    const auto delegate = launch();
    const QDateTime start = QDateTime::currentDateTimeUtc();
    Clock::setNow(start);
    const QString request = ApplicationInfo::weixinAppId() + "://weixin/request?tx=";
    QVERIFY(delegate->openURL(QUrl(request + "wx-9"), QString()));
    AppContext &context = AppContext::sharedInstance();
    QVERIFY(context.isWeixinReqLaunch());
    Clock::setNow(start.addSecs(clockSeconds));
    Animator::runAll();
    QVERIFY(!context.isWeixinReqLaunch());
    QVERIFY(!WeixinApi::sharedInstance().hasPendingRequest());

    QVERIFY(delegate->openURL(QUrl(request + "wx-10"), QString()));
    QVERIFY(delegate->openURL(QUrl(request + "wx-11"), QString()));
    Animator::runNext(); // wx-10's time is up; wx-11 was asked for later
    QVERIFY(context.isWeixinReqLaunch());
    QVERIFY(WeixinApi::sharedInstance().hasPendingRequest());
    Animator::runAll();
    Clock::reset();
    Animator::setManual(false);
    QVERIFY(!context.isWeixinReqLaunch());
    QVERIFY(!WeixinApi::sharedInstance().hasPendingRequest());
}

// Accepting the browse screen's review invitation is the about screen's review button: the
// software centre opens, and the review is reported as the button reports it.
void tst_AppDelegate::reviewInvitationGoesThroughTheAboutScreen()
{
    XdgTree desktop;
    QVERIFY(desktop.isValid());
    const QString centre = desktop.addRecordingHandler(QStringLiteral("appstream"));
    const auto delegate = launch();
    auto *browse = qobject_cast<EventBrowseController *>(
            delegate->tabBarController()->viewControllers().at(1)->rootController());
    QVERIFY(browse);
    const auto reported = [](const char *label) {
        const auto calls = VELAnalyticsSDK::sharedInstance().calls();
        return std::count_if(calls.begin(), calls.end(), [label](const auto &call) {
            return call.name == u"SettingsPage" && call.label == QLatin1String(label);
        });
    };
    const auto reviews = reported("AppStoreReview");
    const auto confirmed = reported("ConfirmAppStorReview");
    browse->popAppStoreReviewInvite();
    VELAlert *invitation = delegate->tabBarController()->currentAlert();
    QVERIFY(invitation);
    invitation->press(1);
    QCOMPARE(reported("AppStoreReview"), reviews + 1);
    QCOMPARE(reported("ConfirmAppStorReview"), confirmed + 1);
    QTRY_COMPARE(XdgTree::recorded(centre), "appstream://com.velari.events");
}

void tst_AppDelegate::weixinUrlsThatAreNotWeChats_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("ours"); // a URL of our own scheme, taken and changing nothing
    const QString scheme = ApplicationInfo::weixinAppId();
    QTest::newRow("no transaction") << scheme + "://weixin/request"
                                    << "" << false;
    QTest::newRow("unknown action") << scheme + "://weixin/pay?tx=1"
                                    << "" << false;
    QTest::newRow("activation on the WeChat scheme") << scheme + "://activated?alias=x"
                                                     << "" << false;
    QTest::newRow("another application's id") << "wx00000000000000ff://weixin/request?tx=1"
                                              << "" << false;
    QTest::newRow("ours, said to come from WeChat") << "velari://weixin/request?tx=1"
                                                    << "com.tencent.xin" << true;
    QTest::newRow("oversized") << scheme + "://weixin/request?tx=1&x=" + QString(5000, 'a') << ""
                               << false;
}

void tst_AppDelegate::weixinUrlsThatAreNotWeChats()
{
    QFETCH(QString, url);
    QFETCH(QString, source);
    QFETCH(bool, ours);
    const auto delegate = launch();
    const int logins = EVControllerFactory::sharedInstance().lastLoginRequest().count;
    QCOMPARE(delegate->openURL(QUrl(url), source), ours);
    QVERIFY(!AppContext::sharedInstance().isWeixinReqLaunch());
    QVERIFY(!WeixinApi::sharedInstance().hasPendingRequest());
    QCOMPARE(EVControllerFactory::sharedInstance().lastLoginRequest().count, logins);
}

// WeChat answers on the scheme of our WeChat application id: the desktop must send it to us.
void tst_AppDelegate::desktopEntryTakesWeChatsUrls()
{
    QFile entry(QStringLiteral(VELARI_DESKTOP_ENTRY));
    QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList types;
    while (!entry.atEnd()) {
        const QString line = QString::fromUtf8(entry.readLine()).trimmed();
        if (line.startsWith("MimeType="))
            types = line.mid(9).split(';', Qt::SkipEmptyParts);
    }
    QVERIFY(types.contains("x-scheme-handler/velari"));
    QVERIFY(types.contains("x-scheme-handler/" + ApplicationInfo::weixinAppId()));
}

QTEST_MAIN(tst_AppDelegate)
#include "tst_appdelegate.moc"
