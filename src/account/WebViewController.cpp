/*
 * Backs the in-app web view. The view asks this controller before every navigation, and the answer
 * depends on the URL's scheme, the frame and whether form data goes along; plain http is refused
 * whenever a form or a credential-taking page is involved. Loading starts by emitting
 * loadRequested with the approved URL. The view then reports start, finish, failure, title, page
 * width and certificate errors back through the invokable methods, which drive the loading
 * overlay, pageTitle and zoomFactor. m_formInFlight carries a form's flag onto the main frame's
 * redirects until the load ends.
 */
#include "WebViewController.h"

#include "api/VELHosts.h"
#include "platform/LocalizedStrings.h"
#include "platform/Reachability.h"
#include "shell/NavigationController.h"
#include "theme/VELSkinKeys.h"

#include <QLoggingCategory>
#include <QMetaEnum>
#include <QSslCertificate>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcWebView, "velari.webview")

namespace {

// One handler shared by every web screen; while it is empty, links of other schemes are refused.
WebViewController::ApplicationLinkHandler g_applicationLinks;

QString ls(const char *key)
{
    return LocalizedStrings::text(key);
}

} // namespace

WebViewController::WebViewController(const QUrl &requestURL, bool isPopMoveDownType,
                                     QObject *parent)
    : EVBaseViewController(QUrl(QStringLiteral("qrc:/Velari/Account/WebView.qml")), parent),
      m_requestURL(requestURL), m_popMoveDown(isPopMoveDownType)
{
    // Whoever opens the page may name it better before it is shown.
    setTitle(ls("lsWebExternPage"));
    // The refresh button reloads requestURL, not any page the user has navigated to since.
    addRightButtonWithImage(kImageNavbarRefreshButtonKey, [this] { loadData(); });
    // The standard back arrow, with this screen's own way back.
    addLeftButtonWithImage(kImageNavbarBackButtonKey, [this] { navigatationDidBack(); });
}

bool WebViewController::isWebURL(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty()
            && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

void WebViewController::setApplicationLinkHandler(ApplicationLinkHandler handler)
{
    g_applicationLinks = std::move(handler);
}

void WebViewController::viewDidLoad()
{
    loadData();
}

void WebViewController::loadData()
{
    // Checked before the URL, so when offline the connection error is shown even for an
    // unsupported link.
    if (!Reachability::sharedInstance().isReachable()) {
        showErrorWithStatus(ls("lsConnectionFailureError"));
        return;
    }
    if (!isWebURL(m_requestURL)) {
        qCWarning(lcWebView) << "Refused to open a page of scheme" << m_requestURL.scheme();
        showErrorWithStatus(ls("lsUnsupportedLinkError"));
        return;
    }
    loadPage(m_requestURL);
}

bool WebViewController::isSecureEnough(const QUrl &url, bool isFormSubmission) const
{
    // https always passes. Plain http passes only when this screen takes no credential and nothing
    // is being submitted: an http link on a help page loads, while the same link on a credential
    // page, or any http form, does not.
    return url.scheme() == QLatin1String("https") || (!m_takesCredentials && !isFormSubmission);
}

void WebViewController::refuseInsecure(const QUrl &url)
{
    qCWarning(lcWebView) << "Refused to send a page over plain http:" << url.host();
    showErrorWithStatus(ls("lsInsecurePageError"));
}

void WebViewController::loadPage(const QUrl &url)
{
    if (!isSecureEnough(url, false)) {
        refuseInsecure(url);
        return;
    }
    // pageURL changes only for a page that is allowed to load, and loadRequested is emitted even
    // when the URL is unchanged, which is how refresh reloads the page.
    m_pageURL = url;
    // Shown from the request on: the engine reports its start a moment later.
    startLoading();
    emit loadRequested(m_pageURL);
}

void WebViewController::navigatationDidBack()
{
    NavigationController *navigation = navigationController();
    // Pops only while this screen is on top, so a late tap cannot pop another screen.
    if (!navigation || navigation->topController() != this)
        return;
    navigation->pop(m_popMoveDown ? NavigationController::Transition::RevealFromBottom
                                  : NavigationController::Transition::Standard);
}

bool WebViewController::shouldStartLoadWithRequest(const QUrl &url, bool isMainFrame,
                                                   bool isFormSubmission)
{
    // What a form holds (a password) never travels in the clear, nor anything of a page that
    // takes a credential.
    if (isWebURL(url) && !isSecureEnough(url, isFormSubmission)) {
        if (isMainFrame)
            refuseInsecure(url);
        return false;
    }
    if (isWebURL(url))
        return true;
    // Non-web subframes are refused without calling the link handler and without showing an error.
    if (!isMainFrame) {
        qCWarning(lcWebView) << "Refused a frame of scheme" << url.scheme();
        return false;
    }
    // The page hands something back to the application (a new account to log in with): the
    // application takes it, and this screen makes way.
    if (g_applicationLinks && g_applicationLinks(url)) {
        navigatationDidBack();
        return false;
    }
    qCWarning(lcWebView) << "Refused a page of scheme" << url.scheme();
    showErrorWithStatus(ls("lsUnsupportedLinkError"));
    return false;
}

bool WebViewController::webViewNavigationRequested(const QUrl &url, bool isMainFrame,
                                                   int navigationType)
{
    const auto type = NavigationType(navigationType);
    bool isForm = type == NavigationType::FormSubmitted;
    // Only main-frame navigations update the flag: a redirect inherits it, and anything else
    // replaces it. So an https form answered by a 307 to an http URL arrives as a Redirect with
    // the flag still true, and is refused.
    if (isMainFrame) {
        if (type == NavigationType::Redirect)
            isForm = m_formInFlight;
        else
            m_formInFlight = isForm;
    }
    return shouldStartLoadWithRequest(url, isMainFrame, isForm);
}

bool WebViewController::webViewNewWindowRequested(const QUrl &url)
{
    // Treated as a main-frame form, so a plain http target is refused with an error.
    return shouldStartLoadWithRequest(url, true, true);
}

void WebViewController::webViewDidStartLoad()
{
    // Each page is measured afresh at its own size.
    setZoomFactor(1);
    // A refused navigation still reports its start: the error it showed stays for its time.
    if (overlayState() != OverlayState::Error)
        startLoading();
}

void WebViewController::webViewDidFinishLoad()
{
    // Cleared when the load ends, so a later redirect of a plain link is not taken for a form.
    m_formInFlight = false;
    stopLoading();
}

void WebViewController::webViewDidFailLoad()
{
    m_formInFlight = false;
    stopLoading();
}

void WebViewController::webViewCertificateError(const QVariant &error, const QStringList &chain)
{
    // Copied because the answer calls a method on the gadget's mutable data.
    QVariant answer = error; // a handle on the engine's pending decision
    const QMetaObject *meta = answer.metaType().metaObject();
    // A value without a meta-object can be neither read nor answered, so nothing is answered.
    if (!meta) {
        qCWarning(lcWebView) << "A certificate error that cannot be answered:" << error;
        return;
    }
    const auto property = [&](const char *name) {
        // Reads a gadget property by name from the copy.
        return meta->property(meta->indexOfProperty(name)).readOnGadget(answer.constData());
    };
    const QUrl url = property("url").toUrl();
    const QMetaEnum types = meta->enumerator(meta->indexOfEnumerator("Type"));
    const QByteArray type = types.valueToKey(property("type").toInt());
    QList<QSslCertificate> certificates;
    // Each PEM string may hold zero or more certificates; all of them are appended in order, which
    // keeps the leaf first.
    for (const QString &pem : chain)
        certificates << QSslCertificate::fromData(pem.toLatin1(), QSsl::Pem);
    // Only an unknown-authority error whose chain VELHosts recognises for that URL is accepted;
    // expiry, a name mismatch and every other type are rejected.
    const bool trusted = type == "CertificateAuthorityInvalid"
            && VELHosts::isTrustedServiceChain(url, certificates);
    if (!trusted)
        qCWarning(lcWebView) << "Refused a page whose certificate did not verify:" << type
                             << url.host();
    const char *decision = trusted ? "acceptCertificate()" : "rejectCertificate()";
    // Calls acceptCertificate() or rejectCertificate() on the copy; a method that cannot be
    // invoked is logged.
    if (!meta->method(meta->indexOfMethod(decision)).invokeOnGadget(answer.data()))
        qCWarning(lcWebView) << "A certificate error that cannot be answered:" << meta->className();
}

void WebViewController::webViewTitleChanged(const QString &title)
{
    // A title equal to the current one emits nothing.
    if (title == m_pageTitle)
        return;
    m_pageTitle = title;
    emit pageTitleChanged();
}

void WebViewController::webViewMeasuredPage(qreal pageWidth, qreal viewWidth)
{
    // Non-finite, zero or negative widths are ignored, and the zoom stays as it is.
    if (!std::isfinite(pageWidth) || !std::isfinite(viewWidth) || pageWidth <= 0 || viewWidth <= 0)
        return;
    // The view-to-page ratio is clamped to kMinimumZoomFactor..1. A page of 800 in a view of 400
    // gives 0.5, and a page of 2000 in a view of 320 gives 0.16, raised to 0.25. A page of 300 in
    // a view of 400 gives 1.33, held at 1, so narrow pages are never enlarged.
    setZoomFactor(std::clamp(viewWidth / pageWidth, kMinimumZoomFactor, qreal(1)));
}

void WebViewController::setZoomFactor(qreal factor)
{
    // Near-equal factors emit nothing, such as the reset to 1 at every load start when the zoom is
    // already 1.
    if (qFuzzyCompare(factor, m_zoomFactor))
        return;
    m_zoomFactor = factor;
    emit zoomFactorChanged();
}
