/*
 * Implements the state every screen shares, which its QML view reads through properties and change
 * signals. The timed states, the overlay's success or error and the count banner, are ended by
 * Animator callbacks. Each callback checks a generation counter, so an older timer never hides a
 * newer state. handleError() maps error domains and codes to localized messages, or to the login
 * screen. The view's life runs loadViewIfNeeded() before the first appearance.
 */
#include "EVBaseViewController.h"

#include "Animator.h"
#include "EVControllerFactory.h"
#include "NavigationController.h"
#include "NoDataTipView.h"
#include "sharing/SinaweiboAuthorization.h"

#include "api/VELHosts.h"
#include "api/VELHttpRequest.h"
#include "platform/ApplicationInfo.h"
#include "platform/LocalizedStrings.h"
#include "storage/AppContext.h"

namespace {

// One theme for all screens; null until setSkin() is called.
VELSkin *g_skin = nullptr;

// Shorthand for the localized text of a key.
QString ls(const char *key)
{
    return LocalizedStrings::text(key);
}

} // namespace

EVBaseViewController::EVBaseViewController(const QUrl &viewSource, QObject *parent)
    : QObject(parent), m_viewSource(viewSource)
{ }

VELSkin *EVBaseViewController::skin()
{
    return g_skin;
}

void EVBaseViewController::setSkin(VELSkin *skin)
{
    g_skin = skin;
}

void EVBaseViewController::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged();
}

void EVBaseViewController::setOverlay(OverlayState state, const QString &text)
{
    m_overlayState = state;
    m_overlayText = text;
    // Every change bumps the generation. For example, an error shown at generation 4 followed by a
    // load at 5: the error's timer finds 5 and leaves the load on screen.
    ++m_overlayGeneration;
    emit overlayChanged();
    // Only success and error hide themselves, after kStatusMilliseconds; loading stays until
    // stopLoading() or another state.
    if (state == OverlayState::Success || state == OverlayState::Error) {
        const int generation = m_overlayGeneration;
        Animator::after(kStatusMilliseconds, this, [this, generation] {
            if (generation == m_overlayGeneration)
                setOverlay(OverlayState::Hidden, QString());
        });
    }
}

void EVBaseViewController::startLoading()
{
    setOverlay(OverlayState::Loading, ls("lsLoading"));
}

void EVBaseViewController::startLoadingWithStatus(const QString &text)
{
    setOverlay(OverlayState::Loading, text);
}

void EVBaseViewController::stopLoading()
{
    // An error or success shown since the load began stays for its own time: loads end with
    // stopLoading() after their error was handled.
    if (m_overlayState == OverlayState::Loading)
        setOverlay(OverlayState::Hidden, QString());
}

void EVBaseViewController::showErrorWithStatus(const QString &text)
{
    setOverlay(OverlayState::Error, text);
}

void EVBaseViewController::showSuccessWithStatus(const QString &text)
{
    setOverlay(OverlayState::Success, text);
}

bool EVBaseViewController::isSinaTokenGone(const VELError &error)
{
    return error.domain == kSinaErrorDomain
            && (error.code == 21315 || error.code == 21327 || error.code == 21332);
}

void EVBaseViewController::handleError(const std::optional<VELError> &error)
{
    if (!error)
        return;
    const QString &domain = error->domain;
    const int code = error->code;
    // Used for unknown domains and for codes no branch below matches.
    const char *message = "lsUnknowError";
    if (domain == kLocationErrorDomain) {
        message = code == 1 ? "lsCLErrorDenied"
                : code == 2 ? "lsCLErrorNetwork"
                            : "lsCLErrorUnknowLocation";
    } else if (domain == VELHttpRequest::kErrorDomain) {
        // HTTP code 3 opens the login screen in place of a message; the return ends the handler
        // there.
        if (code == 3)
            return showLoginControllerBackToHotWhenDismiss(false);
        message = code == 2 ? "lsRequestTimedOutError"
                : code == 1 ? "lsConnectionFailureError"
                            : "lsHttpError";
        // The insecure-transport flag replaces the timeout or connection message.
        if (error->details.value(VELHttpRequest::kInsecureTransportKey).toBool())
            message = "lsInsecureServiceError";
    } else if (domain == VELHttpRequest::kOAuthErrorDomain) {
        // These OAuth codes send the user to log in; the others map to their own texts or to the
        // generic OAuth one.
        switch (code) {
        case 103:
        case 106:
        case 108:
        case 109:
        case 119:
        case 123: return showLoginControllerBackToHotWhenDismiss(false);
        case 107: message = "lsOAuthErrorInvalidRequestUri"; break;
        case 120: message = "lsOAuthErrorUsernamePasswordMismatch"; break;
        case 121: message = "lsOAuthErrorInvalidUser"; break;
        case 122: message = "lsOAuthErrorUserHasBlocked"; break;
        default: message = "lsOAuthError";
        }
    } else if (domain == kSinaErrorDomain) {
        // The stored credential is invalidated before the message shows. Other Sina codes keep
        // lsUnknowError.
        if (isSinaTokenGone(*error)) {
            invalidateSinaCredential();
            message = "lsSinaweiboKeyExpired";
        }
    } else if (domain == VELHttpRequest::kVelariErrorDomain) {
        message = "lsOtherError";
    } else if (domain == kPassErrorDomain) {
        message = "lsPassInvalidError";
    }
    showErrorWithStatus(ls(message));
}

void EVBaseViewController::showLoginControllerBackToHotWhenDismiss(bool backToHot)
{
    EVControllerFactory::popLogoutControllerWithParentController(nullptr, backToHot);
}

void EVBaseViewController::invalidateSinaCredential()
{
    SinaweiboAuthorization::storedCredential().invalidate();
}

EVBaseViewController::SinaAuthorizationStart
EVBaseViewController::startSinaAuthorization(SharingAuthorizationDelegate *delegate)
{
    // The shared authorization is tried first; if it is absent or refuses to start, the pushed
    // page is the fallback.
    if (SinaweiboAuthorization *authorization = SinaweiboAuthorization::shared()) {
        // The delegate is set even when the start then fails.
        authorization->setDelegate(delegate, this);
        if (authorization->authorizationWithRediectUri(VELHosts::sinaRedirectUrl(),
                                                       ApplicationInfo::weixinAppId()
                                                               + QStringLiteral("://")))
            return SinaAuthorizationStart::HandedOver;
    }
    EVBaseViewController *page = EVControllerFactory::sharedInstance().authenController();
    NavigationController *navigation = navigationController();
    // Without both a page and a stack, the page is deleted here, because nothing else holds it.
    if (!page || !navigation) {
        delete page;
        showErrorWithStatus(ls("lsUnauthentified"));
        return SinaAuthorizationStart::Unavailable;
    }
    // Set before the push, so the stack sees it when the page arrives.
    page->setHidesBottomBarWhenPushed(true);
    navigation->push(page, true);
    return SinaAuthorizationStart::PagePushed;
}

bool EVBaseViewController::checkGPSAvailable()
{
    const AppContext &context = AppContext::sharedInstance();
    // A fix counts only when both values exceed 0.000001, so zero or a negative value in either
    // one fails the check.
    if (context.latitude() > 0.000001f && context.longitude() > 0.000001f)
        return true;
    showErrorWithStatus(ls("lsCLErrorDenied"));
    return false;
}

void EVBaseViewController::showLoadResultCount(int count, int yOffset)
{
    // A count of 12 gives "12 " followed by the localized lsEventCount text.
    m_bannerText = QStringLiteral("%1 %2").arg(count).arg(ls("lsEventCount"));
    m_bannerY = yOffset;
    m_bannerVisible = true;
    m_bannerFading = false;
    // A new banner bumps the generation, so older timers find a mismatch and leave the new banner
    // alone.
    const int generation = ++m_bannerGeneration;
    emit bannerChanged();
    // Shown for two seconds, then faded out and removed a moment later.
    Animator::after(kBannerShownMilliseconds, this, [this, generation] {
        if (generation != m_bannerGeneration)
            return;
        m_bannerFading = true;
        emit bannerChanged();
        Animator::after(kBannerRemovedMilliseconds, this, [this, generation] {
            if (generation != m_bannerGeneration)
                return;
            m_bannerVisible = false;
            m_bannerFading = false;
            emit bannerChanged();
        });
    });
}

NoDataTipView *EVBaseViewController::noDataTipView()
{
    // Frame and reload action are set only at creation; the signal tells the view the property is
    // no longer null.
    if (!m_noDataTip) {
        m_noDataTip = new NoDataTipView(this);
        m_noDataTip->setFrame(QRectF(40, 60, 240, 200));
        m_noDataTip->setReloadAction([this] { loadData(); });
        emit noDataTipChanged();
    }
    return m_noDataTip;
}

void EVBaseViewController::addNoDataTip()
{
    // Makes sure the tip exists before it is marked visible.
    noDataTipView();
    if (m_noDataTipVisible)
        return;
    m_noDataTipVisible = true;
    emit noDataTipChanged();
}

void EVBaseViewController::removeNoDataTip()
{
    if (!m_noDataTipVisible)
        return;
    m_noDataTipVisible = false;
    emit noDataTipChanged();
}

void EVBaseViewController::loadViewIfNeeded()
{
    if (m_viewLoaded)
        return;
    // Set before viewDidLoad(), so a reentrant call does not run it twice.
    m_viewLoaded = true;
    viewDidLoad();
}

void EVBaseViewController::setViewVisible(bool visible)
{
    if (visible == m_viewVisible)
        return;
    // Loading comes before the flag and the signal, so viewDidLoad() runs before the view sees the
    // screen visible and before viewDidAppear().
    if (visible)
        loadViewIfNeeded();
    m_viewVisible = visible;
    emit viewVisibleChanged();
    if (visible)
        viewDidAppear();
    else
        viewDidDisappear();
}

NavigationController *EVBaseViewController::navigationController() const
{
    // A screen pushed on a stack has that stack as its QObject parent; any other parent gives
    // null.
    return qobject_cast<NavigationController *>(parent());
}

void EVBaseViewController::addRightButtonWithTitle(const QString &title,
                                                   std::function<void()> action)
{
    m_rightTitle = title;
    // Title and image exclude each other, and the last call wins.
    m_rightImage.clear();
    m_rightAction = std::move(action);
    emit rightButtonChanged();
}

void EVBaseViewController::addRightButtonWithImage(const QString &imageKey,
                                                   std::function<void()> action)
{
    m_rightImage = imageKey;
    m_rightTitle.clear();
    m_rightAction = std::move(action);
    emit rightButtonChanged();
}

void EVBaseViewController::setRightButtonEnabled(bool enabled)
{
    if (enabled == m_rightEnabled)
        return;
    m_rightEnabled = enabled;
    emit rightButtonChanged();
}

void EVBaseViewController::triggerRightButton()
{
    // A disabled button keeps its action but does not run it.
    if (m_rightAction && m_rightEnabled)
        m_rightAction();
}

void EVBaseViewController::addLeftButtonWithImage(const QString &imageKey,
                                                  std::function<void()> action)
{
    m_leftImage = imageKey;
    m_leftAction = std::move(action);
    emit leftButtonChanged();
}

void EVBaseViewController::triggerLeftButton()
{
    // Has no enabled check, unlike the right button.
    if (m_leftAction)
        m_leftAction();
}
