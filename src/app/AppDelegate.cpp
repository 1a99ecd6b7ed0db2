/*
 * Runs the launch and then serves as the application's hub. didFinishLaunchingWithOptions makes
 * the skin, may show the launch window for the configured pause, and then finishLaunching
 * configures the service and the loggers, the WeChat and Weibo clients, the screen factory, the
 * tab bar, location and the lifecycle observers, and emits launchFinished. Push registration goes
 * from registerForRemoteNotification through didRegisterForRemoteNotificationsWithDeviceToken to
 * postDeviceToken, which records in VELSettings whether the post succeeded. URLs from other
 * applications and forwarded messages pass through openURL, which routes them to Weibo, to WeChat
 * or to the activation login. The destructor detaches this object from every shared singleton it
 * was handed to.
 */
#include "AppDelegate.h"
#include "LaunchWindow.h"

#include "account/AboutController.h"
#include "account/AuthenController.h"
#include "account/FeedbackController.h"
#include "account/LoginController.h"
#include "account/NotificationFrequencyController.h"
#include "account/SettingsController.h"
#include "account/WebViewController.h"
#include "advertising/VELAdvertiseCenter.h"
#include "advertising/VELSplashProvider.h"
#include "api/VELHosts.h"
#include "api/VELOAuthStore.h"
#include "api/VELService.h"
#include "api/VelariQueryPeople.h"
#include "discovery/ChooseCityController.h"
#include "discovery/EventBrowseController.h"
#include "discovery/EventSearchController.h"
#include "discovery/HotEventsController.h"
#include "discovery/MapController.h"
#include "discovery/VELLocationUtil.h"
#include "event/EventController.h"
#include "event/MyEventsController.h"
#include "event/TicketController.h"
#include "foundation/VELLogger.h"
#include "foundation/VELRedaction.h"
#include "platform/ApplicationInfo.h"
#include "platform/ApplicationLifecycle.h"
#include "platform/ForwardedMessage.h"
#include "platform/LocalizedStrings.h"
#include "platform/NotificationCenter.h"
#include "platform/PushNotifications.h"
#include "platform/Reachability.h"
#include "platform/WeixinApi.h"
#include "share/AddUsersController.h"
#include "share/SharePostController.h"
#include "share/SinaSharePostController.h"
#include "share/VELUsersListController.h"
#include "sharing/SinaweiboAuthorization.h"
#include "shell/Animator.h"
#include "shell/EVControllerFactory.h"
#include "shell/Shell.h"
#include "shell/TabBarController.h"
#include "stat/VELEventLogger.h"
#include "storage/AppContext.h"
#include "storage/VELSettings.h"
#include "theme/VELSkin.h"

#include <QTimer>

namespace {

// Set by each constructor and cleared by the destructor only while it still points at that object,
// so destroying an older delegate never clears a newer one.
AppDelegate *g_delegate = nullptr;

// The schemes the desktop hands to us (see the desktop entry); a URL of any other scheme reaching
// the channel did not come from the desktop's handler and is not ours to act on.
const QString kApplicationScheme = QStringLiteral("velari");
// openURL refuses any other scheme, except for the Weibo sign-on call-back, which it checks first.
const QStringList kHandledSchemes{ kApplicationScheme, ApplicationInfo::weixinAppId() };

// Writes one line through the shared logger, tagged TRACE with the caller's function and line;
// callers pass Q_FUNC_INFO and __LINE__.
void trace(const char *function, int line, const QString &text)
{
    VELLogger::sharedLogger().logWithLevel(7, "TRACE %s(%d): %@", function, line, text);
}

} // namespace

// Only stores the configuration and makes this the object appDelegate() returns; nothing starts
// until didFinishLaunchingWithOptions.
AppDelegate::AppDelegate(const Configuration &configuration, QObject *parent)
    : QObject(parent), m_configuration(configuration)
{
    g_delegate = this;
}

AppDelegate::~AppDelegate()
{
    if (g_delegate == this)
        g_delegate = nullptr;
    // Every pointer or callback handed out during the launch is withdrawn here: the location
    // delegate and the tab bar are owned by this object's tab bar, the link handler captures this,
    // and the skin is freed along with m_skin.
    VELLocationUtil::sharedInstance().setDelegate(nullptr);
    VELLocationUtil::sharedInstance().stopLocationTimer();
    EVControllerFactory::sharedInstance().setTabBarController(nullptr);
    WebViewController::setApplicationLinkHandler({});
    Shell::instance().setTabBarController(nullptr);
    EVBaseViewController::setSkin(nullptr);
}

// Null before any delegate is made and after the current one is destroyed.
AppDelegate *AppDelegate::appDelegate()
{
    return g_delegate;
}

bool AppDelegate::networkAvaliable()
{
    return Reachability::sharedInstance().isReachable();
}

bool AppDelegate::didFinishLaunchingWithOptions(const QVariantMap &options)
{
    // The skin comes first because the image preparation, the launch picture and finishLaunching
    // all use it.
    m_skin = std::make_unique<VELDefaultSkin>();
    // The first screen's pictures (the tab bar, the hot tab's bar, its cards and their messages)
    // are drawn on other cores while the views are made.
    m_skin->prepareImages(
            { kImageTabbarHotKey, kImageTabbarCategoryKey, kImageTabbarMyEventKey,
              kImageBGNavbarKey, kImageNavbarBackButtonKey, kImageBGNavbarCityButtonKey,
              kImageNavbarArrowKey, kImageSegmentedDiverKey, kImageSegmentedButtonPressKey,
              kImageSegmentedButtonCenterKey, kImageSegmentedButtonRightKey, kImageBGLoadResultKey,
              kImageNoDataErrorKey, kImageHolderHugeKey, kImageAddressIconKey, kImageTimeIconKey,
              kImageExpiredTipKey, kImageEventBigImageMaskKey, kImageBGHotEventKey });
    // With no pause the whole sequence runs right here, so launchFinished is emitted before this
    // method returns.
    if (m_configuration.launchPauseMs <= 0) {
        finishLaunching(options);
        return true;
    }
    // The launch picture stays up a moment; the event loop keeps turning meanwhile.
    m_launchWindow = std::make_unique<LaunchWindow>(m_skin->imageWithKey(kImageLaunchKey),
                                                    QSize(320, 568));
    m_launchWindow->show();
    // The options are copied into the lambda because the caller's map may be gone when the timer
    // fires; with this as the context, the timer is dropped if this object is destroyed first.
    QTimer::singleShot(m_configuration.launchPauseMs, this,
                       [this, options] { finishLaunching(options); });
    return true;
}

bool AppDelegate::isShowingLaunchPicture() const
{
    // False before any launch window exists, after dismissLaunchPicture, and always when the pause
    // was zero.
    return m_launchWindow && m_launchWindow->isVisible();
}

bool AppDelegate::hasHotEvents() const
{
    // The hot screen is the first tab as built in initTabBarController; if there is no tab bar
    // yet, or the first root is the placeholder, the cast gives null and the answer is false.
    const auto *hot = m_tabs ? qobject_cast<const HotEventsController *>(
                              m_tabs->viewControllers().first()->rootController())
                             : nullptr;
    return hot && !hot->dataSource()->dataArray().isEmpty();
}

void AppDelegate::dismissLaunchPicture()
{
    // Destroys the launch window; does nothing when there is none.
    m_launchWindow.reset();
}

void AppDelegate::finishLaunching(const QVariantMap &options)
{
    VELService &service = VELService::sharedInstance();
    service.setClientId(m_configuration.clientId);
    service.setClientSecret(m_configuration.clientSecret);
    // isValid is read once, after the credentials are set; its answer chooses the API base URL and
    // decides whether the event logger is given the stored user id and access token.
    const bool loggedIn = service.isValid();
    service.setApiBaseUrlString(VELHosts::apiBaseUrlString(loggedIn));
    if (loggedIn) {
        VELOAuthStore &store = VELOAuthStore::sharedInstance();
        VELEventLogger::setUserID(QString::number(store.userId()), store.accessToken());
    }
    VELEventLogger::startWithAppKey(m_configuration.clientId, kStatisticsAppName,
                                    m_configuration.analyticsAppKey, QString(), 1);
    WeixinApi::sharedInstance().registerApp(ApplicationInfo::weixinAppId());
    m_authorization = std::make_unique<SinaweiboAuthorization>(SinaweiboAuthorization::appKey(),
                                                               SinaweiboAuthorization::appSecret());
    // The shared pointer is not an owner; m_authorization keeps the object alive.
    SinaweiboAuthorization::setShared(m_authorization.get());

    // The skin is installed before initTabBarController has any controller built.
    EVBaseViewController::setSkin(m_skin.get());
    // The order matters: the screens are registered before initTabBarController asks the factory
    // for the three tab roots, and the tab bar must exist before initLocationUtil reads its first
    // tab.
    registerScreens();
    initTabBarController();
    initLocationUtil();
    // The splash is shown only when create returns one.
    if (VELSplashProvider *splash = VELSplashProvider::create())
        splash->show();
    VELAdvertiseCenter::sharedCenter().startDataSync();
    observeLifecycle();
    ApplicationLifecycle::finishLaunching(options);
    // Emitted last, once every part of the sequence above has run.
    emit launchFinished();
}

// Each name maps to a lambda that makes a new controller on every call; the two AddUsersController
// names differ only in the flag passed to its constructor.
void AppDelegate::registerScreens()
{
    EVControllerFactory &factory = EVControllerFactory::sharedInstance();
    factory.registerScreen(QStringLiteral("hotEventsController"),
                           [] { return new HotEventsController; });
    factory.registerScreen(QStringLiteral("chooseCityController"),
                           [] { return new ChooseCityController; });
    factory.registerScreen(QStringLiteral("eventBrowseController"),
                           [] { return new EventBrowseController; });
    factory.registerScreen(QStringLiteral("eventSearchController"),
                           [] { return new EventSearchController; });
    factory.registerScreen(QStringLiteral("eventController"), [] { return new EventController; });
    factory.registerScreen(QStringLiteral("mapController"), [] { return new MapController; });
    factory.registerScreen(QStringLiteral("myEventsController"),
                           [] { return new MyEventsController; });
    factory.registerScreen(QStringLiteral("ticketController"), [] { return new TicketController; });
    factory.registerScreen(QStringLiteral("settingsController"),
                           [] { return new SettingsController; });
    factory.registerScreen(QStringLiteral("notificationFrequencyController"),
                           [] { return new NotificationFrequencyController; });
    factory.registerScreen(QStringLiteral("feedbackController"),
                           [] { return new FeedbackController; });
    factory.registerScreen(QStringLiteral("aboutController"), [] { return new AboutController; });
    factory.registerScreen(QStringLiteral("authenController"), [] { return new AuthenController; });
    factory.registerScreen(QStringLiteral("sharePostController"),
                           [] { return new SharePostController; });
    factory.registerScreen(QStringLiteral("sinaSharePostController"),
                           [] { return new SinaSharePostController; });
    factory.registerScreen(QStringLiteral("addVELUsersController"),
                           [] { return new AddUsersController(true); });
    factory.registerScreen(QStringLiteral("addSinaUsersController"),
                           [] { return new AddUsersController(false); });
    factory.registerScreen(QStringLiteral("velUsersListController"),
                           [] { return new VELUsersListController; });
    factory.setStoreReviewHandoff(&AboutController::openStoreReview);
    // Web screens are registered apart from the named ones, because each is made with its URL and
    // its pop flag.
    factory.registerWebViewScreen([](const QUrl &url, bool isPopMoveDownType) {
        return new WebViewController(url, isPopMoveDownType);
    });
    // A page in the web screen hands back links of our own scheme only (a new account): a page
    // must never pass for Weibo or WeChat answering.
    WebViewController::setApplicationLinkHandler([this](const QUrl &url) {
        // The scheme comparison ignores case; any other link returns false without reaching
        // openURL, and openURL is given an empty source.
        return url.scheme().compare(kApplicationScheme, Qt::CaseInsensitive) == 0
                && openURL(url, QString());
    });
}

void AppDelegate::initLocationUtil()
{
    VELLocationUtil &location = VELLocationUtil::sharedInstance();
    // A position source that is already set is kept; one is created from the configured track only
    // when none exists.
    if (!location.positionSource())
        location.setPositionSource(
                VELLocationUtil::createPositionSource(&location, m_configuration.positionTrack));
    // The first tab's root hears of the positions.
    location.setDelegate(dynamic_cast<VELLocatopnUtilDelegate *>(
            m_tabs->viewControllers().first()->rootController()));
}

void AppDelegate::initTabBarController()
{
    EVControllerFactory &factory = EVControllerFactory::sharedInstance();
    // The factory may return no controller for a tab; the placeholder is titled with the same
    // localized key as its tab.
    auto rootOrPlaceholder = [](EVBaseViewController *root, const char *titleKey) {
        // A tab whose screen has not joined the application yet shows an empty screen.
        if (!root) {
            root = new EVBaseViewController;
            root->setTitle(LocalizedStrings::text(titleKey));
        }
        return root;
    };
    // The tab positions are fixed: 0 is hot, 1 is browse and 2 is my events, and hasHotEvents,
    // initLocationUtil and clickNotification rely on them. With this as the parent, the Qt object
    // tree owns the tab bar.
    m_tabs = new TabBarController(
            { { rootOrPlaceholder(factory.hotEventsController(), "lsHotEventsTab"),
                LocalizedStrings::text("lsHotEventsTab"), kImageTabbarHotKey },
              { rootOrPlaceholder(factory.eventBrowseController(), "lsBrowseTab"),
                LocalizedStrings::text("lsBrowseTab"), kImageTabbarCategoryKey },
              { rootOrPlaceholder(factory.myEventsController(), "lsMyEventsTab"),
                LocalizedStrings::text("lsMyEventsTab"), kImageTabbarMyEventKey } },
            this);
    factory.setTabBarController(m_tabs);
    factory.setLoginPresenter(
            [](TabBarController *parent, bool backToHot, const QString &loginName) {
                // An empty login name picks the showModal overload that takes no name.
                if (loginName.isEmpty())
                    LoginController::showModal(parent, backToHot);
                else
                    LoginController::showModal(parent, loginName, backToHot);
            });
    // The factory and the Shell hold the same tab bar; the destructor clears both.
    Shell::instance().setTabBarController(m_tabs);
}

void AppDelegate::observeLifecycle()
{
    // UniqueConnection keeps a second call from connecting the signal twice.
    connect(&PushNotifications::instance(), &PushNotifications::registrationRequested, this,
            &AppDelegate::registerForRemoteNotification, Qt::UniqueConnection);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, ApplicationLifecycle::kWillResignActive, [](const auto &) {
        trace(Q_FUNC_INFO, __LINE__, QStringLiteral("ResignActive"));
        // Pairs with the start in the become-active observer, so the location timer runs only
        // while the application is active.
        VELLocationUtil::sharedInstance().stopLocationTimer();
    });
    center.addObserver(this, ApplicationLifecycle::kDidEnterBackground, [](const auto &) {
        trace(Q_FUNC_INFO, __LINE__, QStringLiteral("DidEnterForeground"));
        // Leaving for the background ends the offer to send an event back to WeChat.
        AppContext::sharedInstance().setIsWeixinReqLaunch(false);
    });
    center.addObserver(this, ApplicationLifecycle::kWillEnterForeground, [this](const auto &) {
        trace(Q_FUNC_INFO, __LINE__, QStringLiteral("WillEnterForeground"));
        // A retry: if an earlier token post failed or never ran, it is tried again when the user
        // is logged in.
        if (!VELSettings::sharedInstance().hasPostedDeviceToken()
            && VELService::sharedInstance().isValid())
            registerDeviceToken();
    });
    center.addObserver(this, ApplicationLifecycle::kDidBecomeActive, [](const auto &) {
        trace(Q_FUNC_INFO, __LINE__, QStringLiteral("BecomeActive"));
        VELSettings &settings = VELSettings::sharedInstance();
        // Launches are counted only until a store review is recorded; after that the counter stays
        // where it is.
        if (!settings.hasAppstoreReview())
            settings.setNumberLaunch(settings.numberLaunch() + 1);
        VELLocationUtil::sharedInstance().startLocationTimer();
        VELEventLogger::event(QStringLiteral("OpenApplication"),
                              VELService::sharedInstance().isValid() ? QStringLiteral("login")
                                                                     : QStringLiteral("anonymous"));
    });
    center.addObserver(this, ApplicationLifecycle::kWillTerminate, [](const auto &) {
        trace(Q_FUNC_INFO, __LINE__, QStringLiteral("WillTerminate"));
    });
}

void AppDelegate::registerForRemoteNotification()
{
    // Granted at once here; the token comes back on a later turn, as the system would hand it.
    QTimer::singleShot(0, this, [this] {
        PushNotifications::instance().setEnabledRemoteNotificationTypes(
                PushNotifications::Alert | PushNotifications::Badge | PushNotifications::Sound);
        didRegisterForRemoteNotificationsWithDeviceToken(
                PushNotifications::deviceTokenDescription());
    });
}

void AppDelegate::registerDeviceToken()
{
    const QString token = VELSettings::sharedInstance().deviceToken();
    // Nothing is posted until a token has been stored by
    // didRegisterForRemoteNotificationsWithDeviceToken; the same holds for unregistering.
    if (!token.isEmpty())
        postDeviceToken(VelariQueryPeople::queryForRegisterWithDeviceToken(token));
}

void AppDelegate::unregisterDeviceToken()
{
    const QString token = VELSettings::sharedInstance().deviceToken();
    if (!token.isEmpty())
        postDeviceToken(VelariQueryPeople::queryForUnregisterWithDeviceToken(token));
}

void AppDelegate::postDeviceToken(const VELQuery &query)
{
    // The callback only reports and records the outcome; the same callback serves register and
    // unregister.
    VELService::sharedInstance().post(query, QString(), [](VELHttpRequest &request) {
        const int status = request.responseStatusCode();
        VELSettings &settings = VELSettings::sharedInstance();
        // The token and the reply identify the device: their sizes are enough to follow a post.
        trace(Q_FUNC_INFO, __LINE__,
              QStringLiteral("Post deviceToken: %1 characters, code:%2, reply: %3 bytes")
                      .arg(settings.deviceToken().size())
                      .arg(status)
                      .arg(request.responseData().size()));
        // Only the codes 200 to 202 count as posted, e.g. 201 gives true and 400 gives false; any
        // other result leaves the flag false, so the foreground observer tries again.
        settings.setHasPostedDeviceToken(status >= 200 && status <= 202);
    });
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const QString &tokenDescription)
{
    QString token = tokenDescription;
    // Runs of angle brackets are stripped from both ends and every space is removed, e.g. "<ab12
    // cd34>" becomes "ab12cd34"; brackets inside the token stay.
    while (token.startsWith(QLatin1Char('<')) || token.startsWith(QLatin1Char('>')))
        token.remove(0, 1);
    while (token.endsWith(QLatin1Char('<')) || token.endsWith(QLatin1Char('>')))
        token.chop(1);
    token.remove(QLatin1Char(' '));
    VELSettings &settings = VELSettings::sharedInstance();
    settings.setDeviceToken(token);
    trace(Q_FUNC_INFO, __LINE__, QStringLiteral("deviceToken : %1 characters").arg(token.size()));
    // Posts at once only when no post has succeeded yet and the user is logged in; otherwise the
    // foreground observer picks it up later.
    if (!settings.hasPostedDeviceToken() && VELService::sharedInstance().isValid())
        registerDeviceToken();
}

void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(const QString &error)
{
    trace(Q_FUNC_INFO, __LINE__,
          QStringLiteral("Error in remote notificatoin. Error: %1").arg(error));
    // The failure clears the posted flag and turns off every notification type.
    VELSettings::sharedInstance().setHasPostedDeviceToken(false);
    PushNotifications::instance().setEnabledRemoteNotificationTypes(PushNotifications::None);
}

void AppDelegate::didReceiveRemoteNotification(const QVariantMap &userInfo)
{
    // Each notification takes one off the badge, which never drops below zero: 3 gives 2, 0 stays
    // 0.
    m_badge = std::max(0, m_badge - 1);
    launchFromNotificationWith(userInfo);
}

void AppDelegate::launchFromNotificationWith(const QVariantMap &userInfo)
{
    VELEventLogger::event(QStringLiteral("Notification"), QStringLiteral("receive"));
    // A missing "eid" gives an empty string, which is passed on to the my events screen as it is.
    m_eventId = userInfo.value(QStringLiteral("eid")).toString();
    // Every system this runs on delivers the notification the user tapped: open it at once.
    clickNotification();
}

void AppDelegate::clickNotification()
{
    // Before the launch there is no tab bar, so nothing opens, but m_eventId stays readable
    // through eventId().
    if (!m_tabs)
        return;
    m_tabs->setSelectedIndex(2);
    // value returns null when there is no third tab; the cast below is null when its root is the
    // placeholder.
    NavigationController *mine = m_tabs->viewControllers().value(2);
    if (!mine)
        return;
    mine->popToRoot(false);
    if (auto *events = qobject_cast<MyEventsController *>(mine->rootController()))
        events->enterFromNotificationWithEventId(m_eventId);
}

QVariantMap AppDelegate::parseQueryString(const QString &query)
{
    // Forwards to VELService::parseQueryString.
    return VELService::parseQueryString(query);
}

bool AppDelegate::openURL(const QUrl &url, const QString &sourceApplication)
{
    // Sign-on call-backs and activation links carry codes in their queries: those stay out.
    trace(Q_FUNC_INFO, __LINE__,
          QStringLiteral(":%1, url recieved: %2").arg(sourceApplication, VELRedaction::url(url)));
    // Whoever hands a URL over may name any source: only the sign-on's own call-back is Weibo's,
    // and only WeChat's scheme is WeChat's.
    if (isSinaweiboCallback(url))
        return m_authorization->handleOpenURL(url);
    // The Weibo call-back is checked before this filter because, as isSinaweiboCallback says, it
    // can arrive on a scheme this list also holds.
    if (!kHandledSchemes.contains(url.scheme(), Qt::CaseInsensitive))
        return false;
    // WeChat answers on the scheme of our WeChat application id.
    if (url.scheme() == ApplicationInfo::weixinAppId())
        return WeixinApi::sharedInstance().handleOpenURL(url, this);
    // Someone logged in keeps his session: a page cannot put the login form over it.
    if (url.host() == QLatin1String("activated") && !VELService::sharedInstance().isValid()) {
        // The query is passed in its fully encoded form; a missing alias gives an empty string to
        // the logout controller shown over the tabs.
        const QVariantMap query = parseQueryString(url.query(QUrl::FullyEncoded));
        EVControllerFactory::popLogoutControllerWithParentController(
                m_tabs, query.value(QStringLiteral("alias")).toString());
    }
    // True for any URL of our own scheme, even when its host is not "activated" or the user is
    // already logged in.
    return true;
}

bool AppDelegate::isSinaweiboCallback(const QUrl &url) const
{
    // The Weibo application answers a pending sign-on on the scheme WeChat answers on too, at the
    // call-back only that sign-on knows.
    return m_authorization && m_authorization->isSsoCallback(url);
}

void AppDelegate::onReq(const WeixinRequest &request)
{
    // The event screen offers to send its event back to WeChat while this holds, as long as
    // WeChat waits for the answer.
    AppContext::sharedInstance().setIsWeixinReqLaunch(true);
    // The timer itself ends the request: it may fire a little early, and the wall clock may be
    // set back meanwhile, so the clock is not asked again.
    Animator::after(WeixinApi::kRequestLifetimeSeconds * 1000, this,
                    [transaction = request.transaction] {
                        WeixinApi &api = WeixinApi::sharedInstance();
                        api.forgetRequest(transaction);
                        if (!api.hasPendingRequest())
                            AppContext::sharedInstance().setIsWeixinReqLaunch(false);
                    });
}

void AppDelegate::onResp(const WeixinResponse &)
{
    // Any answer clears the flag at once, whether or not other requests are still pending.
    AppContext::sharedInstance().setIsWeixinReqLaunch(false);
}

void AppDelegate::didReceiveMemoryWarning()
{
    trace(Q_FUNC_INFO, __LINE__, QStringLiteral("ReceiveMemoryWarnin"));
    // Before the launch there is no skin to notify.
    if (m_skin)
        m_skin->didReceiveMemoryWarning();
}

void AppDelegate::handleForwardedMessage(const QByteArray &message)
{
    const std::optional<ForwardedMessage> forwarded = ForwardedMessage::read(message);
    // A message that cannot be read is dropped without effect.
    if (!forwarded)
        return;
    // Push messages take the same path as a received notification, which also takes one off the
    // badge; anything else is opened as a URL with the source the message names.
    if (forwarded->isPush())
        didReceiveRemoteNotification(forwarded->pushPayload());
    else
        openURL(QUrl(forwarded->url()), forwarded->source());
}
