#include "AuthenController.h"

#include "api/VELHosts.h"
#include "platform/LocalizedStrings.h"
#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"
#include "sharing/SinaweiboAuthorization.h"
#include "shell/NavigationController.h"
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
}

void AuthenController::loadData()
{
    if (!Reachability::sharedInstance().isReachable()) {
        showErrorWithStatus(ls("lsConnectionFailureError"));
        return;
    }
    SinaweiboAuthorization *authorization = SinaweiboAuthorization::shared();
    const std::optional<QUrl> page = authorization
            ? authorization->requestWithRedirectUri(
                    VELHosts::sinaRedirectUrl(), SinaweiboAuthorization::appSecret(),
                    SharingAuthorization::CodeResponse, QString(), 1)
            : std::nullopt;
    if (!page) {
        showErrorWithStatus(ls("lsUnauthentified"));
        return;
    }
    authorization->setDelegate(this, this);
    m_exchanging = false;
    loadPage(*page);
}

bool AuthenController::shouldStartLoadWithRequest(const QUrl &url, bool isMainFrame)
{
    SinaweiboAuthorization *authorization = SinaweiboAuthorization::shared();
    if (!isMainFrame || !authorization)
        return WebViewController::shouldStartLoadWithRequest(url, isMainFrame);
    m_pageAsked = false;
    m_answered = false;
    const bool load = authorization->shouldStartLoadWithRequest(url, QByteArray(), QByteArray());
    // Neither a page nor an answer yet: the redirect was caught and its code goes for a token.
    m_exchanging = !load && !m_pageAsked && !m_answered;
    if (m_exchanging)
        startLoading();
    return load;
}

std::optional<bool> AuthenController::webViewShouldStartLoad(const QUrl &url)
{
    m_pageAsked = true;
    return WebViewController::shouldStartLoadWithRequest(url, true);
}

void AuthenController::webViewDidFailLoad()
{
    // The caught redirect ends the page's load; the exchange that follows keeps the indicator.
    if (!m_exchanging)
        stopLoading();
}

void AuthenController::authorizationDidFinish(SharingAuthorization *)
{
    m_answered = true;
    m_exchanging = false;
    stopLoading();
    navigatationDidBack();
    NotificationCenter::defaultCenter().postNotification(kNotificationAuthenSuccessKey);
}

void AuthenController::authorizationDidFailWithError(SharingAuthorization *,
                                                     const std::optional<VELError> &error)
{
    m_answered = true;
    m_exchanging = false;
    // The user said no on Weibo's page: nothing went wrong, he only leaves.
    if (error && error->domain == Sharing::kOAuth2ErrorDomain
        && error->code == Sharing::kOAuth2AccessDeniedCode) {
        stopLoading();
        navigatationDidBack();
        return;
    }
    handleError(error);
    stopLoading();
}
