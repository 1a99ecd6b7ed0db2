/*
 * Runs the Weibo sign-in inside a web screen. loadData builds the authorization page's URL through
 * the shared SinaweiboAuthorization object and makes this screen's Listener its delegate. While
 * that holds, main-frame navigation and load results go to the authorization object, which answers
 * back through the Listener; otherwise the plain web screen behaviour applies. Three flags tie the
 * two together, so the loading indicator stays up only while the caught code is being exchanged
 * for a token.
 */
#include "AuthenController.h"

#include "api/VELHosts.h"
#include "platform/LocalizedStrings.h"
#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"
#include "sharing/SinaweiboAuthorization.h"
#include "shell/NotificationNames.h"

namespace {

QString ls(const char *key)
{
    return LocalizedStrings::text(key);
}

} // namespace

AuthenController::AuthenController(const QUrl &requestURL, QObject *parent)
    : WebViewController(requestURL, false, parent)
{
    setTitle(ls("lsAuthPage"));
    // Weibo's page asks for the user's Weibo password.
    setTakesCredentials(true);
}

// The shared object counts as this screen's only while its delegate is this screen's listener.
// After another screen takes it over, this one falls back to plain web view behaviour.
SharingAuthorization *AuthenController::authorization() const
{
    SinaweiboAuthorization *shared = SinaweiboAuthorization::shared();
    return shared && shared->delegate() == &m_listener ? shared : nullptr;
}

void AuthenController::loadData()
{
    // Reachability is checked first, so an offline user sees the connection error rather than a
    // failed page.
    if (!Reachability::sharedInstance().isReachable()) {
        showErrorWithStatus(ls("lsConnectionFailureError"));
        return;
    }
    SinaweiboAuthorization *shared = SinaweiboAuthorization::shared();
    const std::optional<QUrl> page = shared
            ? shared->requestWithRedirectUri(VELHosts::sinaRedirectUrl(),
                                             SinaweiboAuthorization::appSecret(),
                                             SharingAuthorization::CodeResponse, QString(), 1)
            : std::nullopt;
    // Covers both a missing shared object and a URL the authorization object could not build.
    if (!page) {
        showErrorWithStatus(ls("lsUnauthentified"));
        return;
    }
    shared->setDelegate(&m_listener, this);
    m_exchanging = false;
    loadPage(*page);
}

bool AuthenController::shouldStartLoadWithRequest(const QUrl &url, bool isMainFrame,
                                                  bool isFormSubmission)
{
    SharingAuthorization *watcher = authorization();
    if (!isMainFrame || !watcher)
        return WebViewController::shouldStartLoadWithRequest(url, isMainFrame, isFormSubmission);
    // Cleared so that the listener callbacks made during the call below can be told apart.
    m_pageAsked = false;
    m_answered = false;
    const bool load = watcher->shouldStartLoadWithRequest(url, QByteArray(), QByteArray());
    // Neither a page nor an answer yet: the redirect was caught and its code goes for a token.
    m_exchanging = !load && !m_pageAsked && !m_answered;
    if (m_exchanging)
        startLoading();
    return load;
}

void AuthenController::webViewDidFinishLoad()
{
    if (SharingAuthorization *watcher = authorization())
        watcher->webViewDidFinishLoad();
    else
        WebViewController::webViewDidFinishLoad();
}

void AuthenController::webViewDidFailLoad()
{
    if (SharingAuthorization *watcher = authorization())
        watcher->webViewDidFailLoad();
    else
        WebViewController::webViewDidFailLoad();
}

void AuthenController::Listener::authorizationWaitsForUserAuthorizing(SharingAuthorization *)
{
    m_screen.stopLoading();
}

// The exchange ended with a token: the screen goes back and listeners of the success notification
// are told.
void AuthenController::Listener::authorizationDidFinish(SharingAuthorization *)
{
    m_screen.m_answered = true;
    m_screen.m_exchanging = false;
    m_screen.stopLoading();
    m_screen.navigatationDidBack();
    NotificationCenter::defaultCenter().postNotification(kNotificationAuthenSuccessKey);
}

void AuthenController::Listener::authorizationDidFailWithError(SharingAuthorization *,
                                                               const std::optional<VELError> &error)
{
    m_screen.m_answered = true;
    m_screen.m_exchanging = false;
    // The user said no on Weibo's page: nothing went wrong, he only leaves.
    if (error && error->domain == Sharing::kOAuth2ErrorDomain
        && error->code == Sharing::kOAuth2AccessDeniedCode) {
        m_screen.stopLoading();
        m_screen.navigatationDidBack();
        return;
    }
    // Any other error, or a failure without one, goes to the screen's error handling.
    m_screen.handleError(error);
    m_screen.stopLoading();
}

std::optional<bool> AuthenController::Listener::webViewShouldStartLoad(const QUrl &url)
{
    m_screen.m_pageAsked = true;
    // Calling the base class here skips this screen's override and its flag handling, so the page
    // is judged by the plain web view rules.
    return m_screen.WebViewController::shouldStartLoadWithRequest(url, true);
}

void AuthenController::Listener::webViewDidFailLoad()
{
    // The caught redirect ends the page's load; the exchange that follows keeps the indicator.
    if (!m_screen.m_exchanging)
        m_screen.stopLoading();
}
