/*
 * Drives the settings screen: it shows the logged-in user's profile, either from the cached
 * snapshot or from the service, and turns row taps into pushed screens, the Sina unbinding alert
 * or a new authorization. The profile lives in the screen's context under kContextProfileKey.
 * updateUI hands it to the data source and emits tableChanged, so the view rereads every section.
 * Only one profile request is kept at a time, in m_request. m_needReload and the remembered
 * reminder type decide when viewDidAppear fetches the profile again. The observers added in
 * viewDidLoad are removed in the destructor.
 */
#include "SettingsController.h"

#include "FeedbackController.h"
#include "UserFiles.h"

#include "api/VELHosts.h"
#include "api/VELOAuthService.h"
#include "api/VELOAuthStore.h"
#include "api/VELService.h"
#include "api/VelariQueryPeople.h"
#include "platform/ApplicationInfo.h"
#include "platform/LocalizedStrings.h"
#include "platform/NotificationCenter.h"
#include "sharing/SinaweiboAuthorization.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/NotificationNames.h"
#include "shell/TabBarController.h"
#include "stat/VELEventLogger.h"
#include "storage/AppContext.h"
#include "storage/VELFileCache.h"
#include "storage/VELSettings.h"

namespace {

// The page name under which every event of this screen is logged.
const QString kPage = QStringLiteral("SettingsPage");

} // namespace

SettingsController::SettingsController(QObject *parent)
    : EVBaseViewController(QUrl(QStringLiteral("qrc:/Velari/Account/SettingsView.qml")), parent)
{ }

SettingsController::~SettingsController()
{
    // The observers capture this, so they are removed before the object goes; the pending request
    // is cancelled as well, since its callback captures this too.
    NotificationCenter::defaultCenter().removeObserver(this);
    if (m_request)
        m_request->cancel();
}

void SettingsController::viewDidLoad()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // A login marks the profile for reload and clears another account's profile; a new
    // authorization only redraws the table.
    center.addObserver(this, kNotificationLoginFinishedKey,
                       [this](const auto &) { loginFinished(); });
    center.addObserver(this, kNotificationAuthenSuccessKey, [this](const auto &) { updateUI(); });
    center.addObserver(this, FeedbackController::kNotificationPostFeedbackKey,
                       [this](const auto &) {
                           showSuccessWithStatus(LocalizedStrings::text("lsPostFeedbackSuccess"));
                       });
    setTitle(LocalizedStrings::text("lsSettingsTitle"));
    // Remembered before the profile is filled, so viewDidAppear can tell whether the reminder
    // screen changed the value since.
    m_shownNotificationType = VELSettings::sharedInstance().notificationType();
    // When the cached profile text belongs to the logged-in account it is shown at once, with no
    // request; an empty cache or another account's snapshot sends the screen to the service
    // instead.
    const QString snapshot = VELFileCache::myProfileFileStr();
    const VELUserPtr user = snapshot.isEmpty() ? nullptr : VELUser::objectWithString(snapshot);
    const bool ownSnapshot = user && isLoggedInUser(user);
    if (user && !ownSnapshot)
        UserFiles::forget(); // left by an account logged in before
    if (ownSnapshot) {
        QVariantMap context = this->context();
        context.insert(kContextProfileKey, record(user));
        setContext(context);
        updateUI();
    } else {
        loadProfile();
    }
}

// Compares the profile's identifier with the stored OAuth user id as text, so an id of 42 matches
// only the identifier "42".
bool SettingsController::isLoggedInUser(const VELUserPtr &user)
{
    return user->identifier() == QString::number(VELOAuthStore::sharedInstance().userId());
}

void SettingsController::loginFinished()
{
    // Set even when the shown profile already belongs to the new account, so the next appearance
    // fetches it afresh.
    m_needReload = true;
    const VELUserPtr shown = profile();
    if (!shown || isLoggedInUser(shown))
        return;
    // Another account logged in: nothing of the one before stays on screen while (or if) the
    // new one's profile cannot be read.
    QVariantMap context = this->context();
    context.remove(kContextProfileKey);
    setContext(context);
    UserFiles::forget();
    updateUI();
    // Before the view is loaded, viewDidLoad does its own loading, so only a loaded view asks for
    // the profile here.
    if (isViewLoaded())
        loadProfile();
}

void SettingsController::viewDidAppear()
{
    // Coming back from the reminder screen (or after registering for pushes) the rows change.
    emit tableChanged();
    // A reminder type that differs from the one the profile was read with, such as -1 after
    // UserFiles::forget and then a value chosen on the reminder screen, marks the profile for
    // reload.
    if (VELSettings::sharedInstance().notificationType() != m_shownNotificationType)
        m_needReload = true;
    // A request already in flight is not started twice; its successful reply clears m_needReload.
    if (m_needReload && !m_request)
        loadProfile();
}

QString SettingsController::versionText() const
{
    // The app name goes on the first line, and "V" with the short version on the second.
    return QStringLiteral("%1\nV%2").arg(LocalizedStrings::text("lsAppName"),
                                         ApplicationInfo::shortVersion());
}

QString SettingsController::logoutTitle() const
{
    return LocalizedStrings::text("lsLogout");
}

void SettingsController::loadProfile()
{
    startLoading();
    // Remembers the reminder type this request is made with, then drops any older request, so only
    // the newest reply reaches profileLoaded.
    m_shownNotificationType = VELSettings::sharedInstance().notificationType();
    if (m_request)
        m_request->cancel();
    m_request = VELService::sharedInstance().get(
            VelariQueryPeople::queryForUserById(QStringLiteral("~me")),
            [this](VELHttpRequest &reply) { profileLoaded(reply); });
}

void SettingsController::profileLoaded(VELHttpRequest &reply)
{
    // Cleared first, so viewDidAppear may start a new request even after a failure.
    m_request.reset();
    std::optional<VELError> error = reply.velariError();
    const QString text = reply.responseString();
    const VELUserPtr user = error ? nullptr : VELUser::objectWithString(text);
    // A reply without an error whose body does not parse, or has no identifier, is turned into a
    // service error carrying the HTTP status code; a 200 with an empty body becomes an error with
    // code 200.
    if (!error && (!user || user->identifier().isEmpty()))
        error = VELError{ VELHttpRequest::kVelariErrorDomain, reply.responseStatusCode(), {} };
    // On failure the previous profile stays and m_needReload stays set, so the next appearance
    // tries again.
    if (error) {
        handleError(error);
    } else {
        QVariantMap context = this->context();
        context.insert(kContextProfileKey, record(user));
        setContext(context);
        // The raw text is cached so that the next viewDidLoad can show this account without a
        // request.
        VELFileCache::saveMyProfileFileStr(text);
        AppContext::sharedInstance().updateContext();
        m_needReload = false;
    }
    // Runs in both cases, so the table becomes enabled even after a failed first load.
    updateUI();
    stopLoading();
}

void SettingsController::updateUI()
{
    // Hands the current profile, possibly null, to the data source; the view rebuilds every
    // section from it on tableChanged.
    m_dataSource.setUser(profile());
    m_tableEnabled = true;
    emit tableChanged();
}

void SettingsController::selectRow(int section, int row)
{
    // Taps that come before the first updateUI are ignored.
    if (!m_tableEnabled)
        return;
    const QList<QList<SettingsDataSource::Row>> table = m_dataSource.table();
    // Indices from the view are checked against the current table: the last section has two rows,
    // so section 3, row 2 does nothing.
    if (section < 0 || section >= table.size() || row < 0 || row >= table.at(section).size())
        return;
    // The reminder row says why it cannot be chosen while reminders are off.
    if (section == SettingsDataSource::NotificationSection || table.at(section).at(row).selectable)
        m_dataSource.didSelectRow(section, row);
}

void SettingsController::push(EVBaseViewController *screen, const char *statisticsLabel)
{
    // The tap is logged even when nothing gets pushed.
    VELEventLogger::event(kPage, QLatin1String(statisticsLabel));
    // A second tap while the screen comes in opens nothing more.
    NavigationController *navigation = navigationController();
    if (!navigation || !screen || navigation->topController() != this) {
        // A screen that is not pushed is deleted here, so the caller must not use it afterwards.
        delete screen;
        return;
    }
    // Hides the tab bar while the pushed screen is shown.
    screen->setHidesBottomBarWhenPushed(true);
    navigation->push(screen, true);
}

void SettingsController::openNotificationFrequency()
{
    // With reminders off, the row only logs the tap; the row's own text says why it does nothing.
    if (!SettingsDataSource::remindersEnabled()) {
        VELEventLogger::event(kPage, QStringLiteral("ChangeNotificationType"));
        return;
    }
    push(EVControllerFactory::sharedInstance().notificationFrequencyController(),
         "ChangeNotificationType");
}

void SettingsController::changeAuthentification()
{
    VELEventLogger::event(kPage, QStringLiteral("ChangeChangeAuthentificationStatus"));
    NavigationController *navigation = navigationController();
    // Ignored while another screen is on top or an unbinding alert is already open; a missing
    // navigation controller does not stop it.
    if ((navigation && navigation->topController() != this) || m_unbindAlert)
        return;
    // A valid credential is unbound after confirmation. An expired or absent one starts a new
    // authorization, whose result comes back to the delegate methods below.
    if (SinaweiboAuthorization::storedCredential().isValid()) {
        TabBarController *tabs = EVControllerFactory::sharedInstance().tabBarController();
        if (!tabs)
            return;
        // The alert may answer after this screen is gone, so the callback holds a guarded pointer.
        QPointer<SettingsController> self(this);
        m_unbindAlert = VELAlert::alert(LocalizedStrings::text("lsAppName"),
                                        LocalizedStrings::text("lsUnAuthentifyConfirm"),
                                        LocalizedStrings::text("lsCancel"),
                                        { LocalizedStrings::text("lsConfirm") }, [self](int index) {
                                            if (!self)
                                                return;
                                            // Cleared on any answer, so the next tap can open a
                                            // new alert.
                                            self->m_unbindAlert.clear();
                                            // Only index 1 invalidates the credential; any other
                                            // answer just closes the alert.
                                            if (index != 1)
                                                return;
                                            SinaweiboAuthorization::storedCredential().invalidate();
                                            // The table reads the credential live, so redrawing
                                            // shows the unbound badge.
                                            emit self->tableChanged();
                                        });
        tabs->presentAlert(m_unbindAlert);
        return;
    }
    startSinaAuthorization(this);
}

void SettingsController::authorizationDidFinish(SharingAuthorization *)
{
    // The table rereads the credential, so redrawing shows the new badge.
    updateUI();
}

void SettingsController::authorizationDidFailWithError(SharingAuthorization *,
                                                       const std::optional<VELError> &error)
{
    handleError(error);
}

void SettingsController::openFeedback()
{
    push(EVControllerFactory::sharedInstance().feedbackController(), "Feedback");
}

void SettingsController::openAbout()
{
    push(EVControllerFactory::sharedInstance().aboutController(), "AboutUs");
}

void SettingsController::logout()
{
    // A profile request still running is cancelled, and its loading indicator is stopped here
    // because m_request is dropped.
    if (m_request) {
        m_request->cancel();
        m_request.reset();
        stopLoading();
    }
    // The credentials and API host are reset first. Then this account's cached files, its settings
    // and the Sina credential are erased. Only after that does the stack return to its root and
    // the login screen come up.
    VELOAuthService::sharedInstance().logout();
    VELService::sharedInstance().setApiBaseUrlString(VELHosts::apiBaseUrlString(false));
    UserFiles::forget();
    VELSettings::sharedInstance().clear();
    invalidateSinaCredential();
    if (NavigationController *navigation = navigationController())
        navigation->popToRoot(false);
    showLoginControllerBackToHotWhenDismiss(true);
    // Observers hear of the logout only once the local state has been cleared.
    NotificationCenter::defaultCenter().postNotification(kNotificationLogoutFinishedKey);
    VELEventLogger::event(kPage, QStringLiteral("LogoutButton"));
    VELEventLogger::unbindUser();
}
