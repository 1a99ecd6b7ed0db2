#pragma once

#include "shell/EVBaseViewController.h"

#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>

// Any web page inside the application (the registration page, help pages). Only http and https
// pages are ever loaded, and a form is sent only over https; a link of the application's own
// scheme goes to the application, every other scheme is refused. The view asks this screen before
// it follows anything.
class WebViewController : public EVBaseViewController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are made by the screen factory")
    Q_PROPERTY(QUrl requestURL READ requestURL CONSTANT)
    Q_PROPERTY(bool isPopMoveDownType READ isPopMoveDownType CONSTANT)
    // The page the view was last asked to load (empty until loading is allowed).
    Q_PROPERTY(QUrl pageURL READ pageURL NOTIFY loadRequested)
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY pageTitleChanged)
    Q_PROPERTY(qreal zoomFactor READ zoomFactor NOTIFY zoomFactorChanged)

public:
    // Takes a link of the application's own scheme; false when it is not one.
    using ApplicationLinkHandler = std::function<bool(const QUrl &url)>;

    static constexpr qreal kMinimumZoomFactor = 0.25;

    // The kinds of navigation the web engine reports, by the engine's own numbers.
    enum class NavigationType {
        LinkClicked,
        Typed,
        FormSubmitted,
        BackForward,
        Reload,
        Other,
        Redirect,
    };
    Q_ENUM(NavigationType)

    WebViewController(const QUrl &requestURL, bool isPopMoveDownType, QObject *parent = nullptr);

    static bool isWebURL(const QUrl &url);

    // A page that takes a credential (a password, a network's authorization) is loaded only over
    // https, and so is every page it leads to.
    void setTakesCredentials(bool takes) { m_takesCredentials = takes; }
    bool takesCredentials() const { return m_takesCredentials; }
    // Set once by the application.
    static void setApplicationLinkHandler(ApplicationLinkHandler handler);

    QUrl requestURL() const { return m_requestURL; }
    bool isPopMoveDownType() const { return m_popMoveDown; }
    QUrl pageURL() const { return m_pageURL; }
    QString pageTitle() const { return m_pageTitle; }
    qreal zoomFactor() const { return m_zoomFactor; }

    // Loads requestURL when there is a network and it is a web page; otherwise says why not.
    void loadData() override;
    // The back arrow.
    Q_INVOKABLE void navigatationDidBack();

    // The view asks before it loads anything: what the user typed, links, forms, redirects and
    // the frames inside a page.
    Q_INVOKABLE virtual bool shouldStartLoadWithRequest(const QUrl &url, bool isMainFrame,
                                                        bool isFormSubmission = false);
    // The view's navigation hook: a redirect of a form's navigation carries the form on (a 307
    // or 308 sends its fields again), so it is asked about as the form itself.
    Q_INVOKABLE bool webViewNavigationRequested(const QUrl &url, bool isMainFrame,
                                                int navigationType);
    // A link or form meant for another window: the engine does not say which, and a form's
    // fields may be in the URL, so it is asked about as a form.
    Q_INVOKABLE bool webViewNewWindowRequested(const QUrl &url);
    Q_INVOKABLE void webViewDidStartLoad();
    Q_INVOKABLE virtual void webViewDidFinishLoad();
    Q_INVOKABLE virtual void webViewDidFailLoad();
    // A page whose certificate did not verify: only the configured stand-in's own goes through.
    // The error is the web engine's own value, read and answered through its meta-object so
    // that the application does not link the engine; its chain (PEM, leaf first) comes apart,
    // as QML does not see it.
    Q_INVOKABLE void webViewCertificateError(const QVariant &error, const QStringList &chain);
    Q_INVOKABLE void webViewTitleChanged(const QString &title);
    // The page's own width at the original size, measured once it has loaded: a wider page is
    // scaled down to fit the view.
    Q_INVOKABLE void webViewMeasuredPage(qreal pageWidth, qreal viewWidth);

signals:
    // The view loads this URL now (again, when it is the same).
    void loadRequested(const QUrl &url);
    void pageTitleChanged();
    void zoomFactorChanged();

protected:
    void viewDidLoad() override;
    // Has the view load the page now, unless it may not travel that way.
    void loadPage(const QUrl &url);

private:
    // Over https, or a page that neither takes a credential nor sends a form.
    bool isSecureEnough(const QUrl &url, bool isFormSubmission) const;
    void refuseInsecure(const QUrl &url);
    void setZoomFactor(qreal factor);

    QUrl m_requestURL;
    bool m_popMoveDown = false;
    bool m_takesCredentials = false;
    // The main frame's navigation in flight began as a form.
    bool m_formInFlight = false;
    QUrl m_pageURL;
    QString m_pageTitle;
    qreal m_zoomFactor = 1;
};
