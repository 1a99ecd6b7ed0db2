/*
 * Drives the modal login form: the view edits the account and password, accountEdited feeds the
 * domain suggestions, and login hands a password grant to the shared OAuth service with this
 * screen as its delegate. The grant in flight is held in m_request, and its presence is the
 * loggingIn state; success or failure comes back through the two delegate methods. Ways out go
 * through dismiss or the destructor, which cancel the grant, release the OAuth delegate and,
 * guarded by m_ended, post at most one of the finished or cancelled notifications.
 */
#include "LoginController.h"
#include "UserFiles.h"
#include "WebViewController.h"

#include "api/VELHosts.h"
#include "api/VELOAuthStore.h"
#include "api/VELService.h"
#include "platform/LocalizedStrings.h"
#include "platform/NotificationCenter.h"
#include "platform/PushNotifications.h"
#include "platform/Reachability.h"
#include "shell/Animator.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/NotificationNames.h"
#include "shell/TabBarController.h"
#include "stat/VELEventLogger.h"
#include "storage/AppContext.h"
#include "storage/VELSettings.h"
#include "theme/VELSkinKeys.h"

#include <QCoreApplication>
#include <QLocale>
#include <QUrl>

#include <utility>

namespace {

QString ls(const char *key)
{
    return LocalizedStrings::text(key);
}

} // namespace

const QStringList &LoginController::elementsArray()
{
    // The four most used first, the service's own last.
    static const QStringList domains = {
        "163.com",     "qq.com",      "126.com",      "sina.com", "sina.cn",      "vip.163.com",
        "vip.126.com", "vip.qq.com",  "vip.sina.com", "sohu.com", "vip.sohu.com", "yeah.net",
        "139.com",     "189.cn",      "wo.cn",        "21cn.com", "tom.com",      "aliyun.com",
        "foxmail.com", "sina.com.cn", "188.com",      "263.net",  "hotmail.com",  "outlook.com",
        "gmail.com",   "yahoo.com",   "yahoo.com.cn", "yahoo.cn", "live.com",     "live.cn",
        "msn.com",     "icloud.com",  "me.com",       "aol.com",  "mail.com",     "velari.com",
    };
    // searchDomains offers the first four of these when nothing follows the '@'.
    return domains;
}

QString LoginController::registrationUrl()
{
    // The page takes a password: it comes over https only.
    return QUrl(VELHosts::secureWebBaseUrlString()
                + QStringLiteral("/accounts/app/main?schema=velarilocation&app_name=Lunaro"))
            .toString(QUrl::FullyEncoded);
}

bool LoginController::isValidAccount(const QString &account)
{
    if (account.isEmpty())
        return false;
    bool number = false;
    // Any text the current locale reads as a number counts as a phone number, whatever its length.
    QLocale().toDouble(account, &number);
    if (number)
        return true; // a phone number
    const qsizetype at = account.indexOf(QLatin1Char('@'));
    // Otherwise the first '@' needs something before and after it: "a@b" gives at = 1 < 2 and
    // passes, while "@b" and "a@" fail.
    return at > 0 && at < account.size() - 1;
}

LoginController *LoginController::showModal(TabBarController *parent, const QString &loginName,
                                            bool backToHot)
{
    // One login screen at a time: a second request (another failed request, an activation link)
    // goes to the one on screen.
    NavigationController *modal = parent ? parent->modalController() : nullptr;
    if (auto *shown = modal ? qobject_cast<LoginController *>(modal->rootController()) : nullptr) {
        // The reused screen keeps its form, and it returns to the first tab on cancel if either
        // request asked for that.
        shown->m_backToHot = shown->m_backToHot || backToHot;
        if (!loginName.isEmpty())
            shown->setAccount(loginName);
        return shown;
    }
    // Made without a QObject parent; with no tab bar it is returned without being shown.
    auto *login = new LoginController;
    login->m_parent = parent;
    login->m_backToHot = backToHot;
    // The name the user is about to log in with: the saved one, or the account just activated.
    login->setAccount(loginName);
    if (parent)
        parent->presentModal(login);
    return login;
}

LoginController *LoginController::showModal(TabBarController *parent, bool backToHot)
{
    return showModal(parent, VELSettings::sharedInstance().username(), backToHot);
}

LoginController::LoginController(QObject *parent)
    : EVBaseViewController(QUrl(QStringLiteral("qrc:/Velari/Account/LoginView.qml")), parent)
{
    addLeftButtonWithImage(kImageNavbarCancelButtonKey, [this] { dismissLoginController(); });
}

LoginController::~LoginController()
{
    // Its delegates are cleared so a late reply does not reach this screen as it is destroyed.
    if (m_request)
        m_request->clearDelegatesAndCancel();
    VELOAuthService &oauth = VELOAuthService::sharedInstance();
    // The shared OAuth service is released only if it still answers to this screen, not to a newer
    // one.
    if (oauth.delegate() == this)
        oauth.setDelegate(nullptr);
    // Dismissed by another screen, or gone with the window.
    endWithoutLogin();
}

void LoginController::setAccount(const QString &account)
{
    if (account == m_account)
        return;
    m_account = account;
    emit accountChanged();
}

void LoginController::setPassword(const QString &password)
{
    if (password == m_password)
        return;
    m_password = password;
    emit passwordChanged();
}

QString LoginController::registerTitle() const
{
    return QStringLiteral("还没有Velari账号？立即注册 >");
}

QStringList LoginController::suggestions() const
{
    const QString name = m_account.section(QLatin1Char('@'), 0, 0);
    QStringList rows;
    for (const QString &domain : m_autoComplete)
        rows.append(name + QLatin1Char('@') + domain);
    return rows;
}

int LoginController::suggestionRows() const
{
    return int(std::clamp<qsizetype>(m_autoComplete.size(), 1, 3));
}

void LoginController::setSuggestionsVisible(bool visible)
{
    m_suggestionsVisible = visible;
    // Emitted even when visibility stays the same: the list and the row count share this signal
    // and change with every search.
    emit suggestionsChanged();
}

void LoginController::setRequest(VELHttpRequest::Ptr request)
{
    const bool was = isLoggingIn();
    m_request = std::move(request);
    // The signal follows only a change between idle and logging in.
    if (isLoggingIn() != was)
        emit loggingInChanged();
}

void LoginController::setFocusedField(Field field)
{
    if (field == m_focused)
        return;
    m_focused = field;
    emit focusedFieldChanged();
}

void LoginController::accountEdited(const QString &text)
{
    setAccount(text);
    const QStringList pieces = text.split(QLatin1Char('@'));
    // The piece after the first '@' (up to any second one) is searched; text with no '@' leaves
    // the suggestions as they were.
    if (pieces.size() >= 2)
        searchDomains(pieces.at(1));
}

void LoginController::searchDomains(const QString &piece)
{
    m_autoComplete.clear();
    if (piece.isEmpty()) {
        m_autoComplete = elementsArray().mid(0, 4);
    } else {
        for (const QString &domain : elementsArray()) {
            // The piece is matched as a substring in either case: "QQ" matches "qq.com" and
            // "vip.qq.com" through its lower-case form.
            if (domain.contains(piece.toLower()) || domain.contains(piece.toUpper()))
                m_autoComplete.append(domain);
        }
    }
    // A typed address that is already one of the entries needs no help: the entry is not
    // offered, and the list gets out of the way.
    const bool typedAnEntry = m_account.count(QLatin1Char('@')) == 1
            && m_autoComplete.removeIf([&piece](const QString &domain) {
                   return domain.compare(piece, Qt::CaseInsensitive) == 0;
               }) > 0;
    setSuggestionsVisible(!typedAnEntry && !m_autoComplete.isEmpty());
}

void LoginController::chooseSuggestion(int row)
{
    const QStringList rows = suggestions();
    // Rows are rebuilt from the current account, so an index that is out of range for the current
    // list is ignored.
    if (row < 0 || row >= rows.size())
        return;
    setAccount(rows.at(row));
    setFocusedField(Field::Password);
    setSuggestionsVisible(false);
}

void LoginController::accountReturned()
{
    setSuggestionsVisible(false);
    setFocusedField(Field::Password);
}

void LoginController::backgroundTouched()
{
    setFocusedField(Field::None);
    setSuggestionsVisible(false);
}

void LoginController::fieldFocused(Field field)
{
    if (field != Field::Account && m_suggestionsVisible)
        setSuggestionsVisible(false);
    setFocusedField(field);
}

void LoginController::hideSuggestions()
{
    if (m_suggestionsVisible)
        setSuggestionsVisible(false);
}

std::optional<QString> LoginController::validLoginInputFormatData() const
{
    if (!isValidAccount(m_account))
        return QStringLiteral("lsLocaleErrorLoginNeedEmailOrPhone");
    if (m_password.isEmpty())
        return QStringLiteral("lsLocaleErrorLoginNoPassword");
    // At least four UTF-16 units. The checks run in this order, and only the key of the first one
    // that fails is returned.
    if (m_password.size() < 4)
        return QStringLiteral("lsLocaleErrorLoginPasswordInvalid");
    return std::nullopt;
}

void LoginController::login()
{
    // One grant at a time: quick repeated taps wait for the first answer.
    if (isLoggingIn())
        return;
    if (const auto refusal = validLoginInputFormatData()) {
        // The key goes back through LocalizedStrings::text, which takes a C string. The alert
        // needs the tab bar and is skipped without one.
        if (m_parent)
            m_parent->presentAlert(
                    VELAlert::alert(ls("lsLocaleErrorLoginFailTitle"),
                                    LocalizedStrings::text(refusal->toLatin1().constData()),
                                    QString(), { ls("lsConfirm") }, {}));
        return;
    }
    // Checked before the loading indicator starts, so an offline tap shows only the error.
    if (!Reachability::sharedInstance().isReachable()) {
        showErrorWithStatus(ls("lsConnectionFailureError"));
        return;
    }
    startLoadingWithStatus(ls("lsLocalePromptLogining"));
    const VELService &service = VELService::sharedInstance();
    VELOAuthService &oauth = VELOAuthService::sharedInstance();
    // The OAuth service is shared, so the client, delegate and URLs are set again on every attempt
    // before the grant is sent.
    oauth.setClientId(service.clientId());
    oauth.setClientSecret(service.clientSecret());
    oauth.setDelegate(this);
    oauth.setAuthorizationURL(VELHosts::tokenURL());
    oauth.setCallbackURL(VELHosts::callbackURL());
    setRequest(oauth.validateUsername(m_account, m_password));
}

void LoginController::OAuthClientDidAcquireSuccessDictionary(VELOAuthService *, const QJsonObject &)
{
    // Cleared first so the dismiss below has no grant to cancel.
    setRequest(nullptr);
    stopLoading();
    VELService &service = VELService::sharedInstance();
    service.setApiBaseUrlString(VELHosts::apiBaseUrlString(true));
    VELSettings::sharedInstance().setUsername(m_account);
    // Nothing kept of an account logged in here before is shown to another one.
    if (AppContext::sharedInstance().userId() != VELOAuthStore::sharedInstance().userId())
        UserFiles::forget();
    // Every list of the user's asks by this id, whether or not its screen has heard of logins yet.
    AppContext::sharedInstance().updateContext();
    // The event logger learns the user only when the service reports itself valid.
    if (service.isValid()) {
        VELOAuthStore &store = VELOAuthStore::sharedInstance();
        VELEventLogger::setUserID(QString::number(store.userId()), store.accessToken());
    }
    PushNotifications::instance().requestRegistration();
    dismiss(true);
}

void LoginController::OAuthClientDidFailWithError(VELOAuthService *, const VELError &error)
{
    setRequest(nullptr);
    // The screen stays open with its form for another try.
    handleError(error);
}

void LoginController::dismissLoginController()
{
    // Index 0 is the first tab; it is chosen only when a caller asked to go back to it.
    if (m_backToHot && m_parent)
        m_parent->setSelectedIndex(0);
    dismiss(false);
}

void LoginController::endWithoutLogin()
{
    // std::exchange sets the flag and returns its old value, so the notification goes out once
    // however many times this runs.
    if (std::exchange(m_ended, true))
        return;
    NotificationCenter::defaultCenter().postNotification(kNotificationLoginCancelledKey);
}

void LoginController::dismiss(bool loggedIn)
{
    // A reply that comes after the user gave up must not log him in behind his back.
    if (VELHttpRequest::Ptr request = m_request) {
        // Cleared through setRequest so that loggingIn changes before the grant is cancelled.
        setRequest(nullptr);
        request->clearDelegatesAndCancel();
    }
    VELOAuthService &oauth = VELOAuthService::sharedInstance();
    if (oauth.delegate() == this)
        oauth.setDelegate(nullptr);
    TabBarController *parent = m_parent;
    // Only a screen at the root of the modal stack takes the stack down; otherwise nothing is
    // dismissed here.
    if (parent && parent->modalController() && parent->modalController()->rootController() == this)
        parent->dismissModal(); // this screen goes with its stack
    if (!loggedIn) {
        endWithoutLogin();
    } else if (!std::exchange(m_ended, true)) {
        // Whoever waited hears of it once the screen is gone.
        Animator::after(kDismissMilliseconds, parent ? static_cast<QObject *>(parent) : qApp, [] {
            // Posted 300 ms later on a timer tied to the tab bar, or to the application when there
            // is none; m_ended is already set, so the destructor posts no cancellation.
            NotificationCenter::defaultCenter().postNotification(kNotificationLoginFinishedKey);
        });
    }
}

void LoginController::userRegister()
{
    // A second tap while the page comes in opens nothing more.
    NavigationController *navigation = navigationController();
    EVBaseViewController *page = navigation && navigation->topController() == this
            ? EVControllerFactory::sharedInstance().webViewControllerWithURL(
                    QUrl(registrationUrl()), true)
            : nullptr;
    // Nothing opens when this screen is not on top or the factory gives no page.
    if (!page)
        return;
    // Only a web view page can be told to take credentials.
    if (auto *web = qobject_cast<WebViewController *>(page))
        web->setTakesCredentials(true);
    page->setTitle(ls("lsRegister"));
    // The page comes down over the login form and goes back down when closed.
    navigation->push(page, NavigationController::Transition::MoveInFromTop);
}

void LoginController::touchLogo()
{
    NavigationController *navigation = navigationController();
    EVBaseViewController *about = navigation && navigation->topController() == this
            ? EVControllerFactory::sharedInstance().aboutController()
            : nullptr;
    // Same guard as for registration: the about screen opens only from the top of the stack.
    if (!about)
        return;
    about->setHidesBottomBarWhenPushed(true);
    navigation->push(about, true);
}
