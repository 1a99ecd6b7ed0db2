#pragma once

#include "NoDataTipView.h"

#include "api/VELObject.h"
#include "foundation/VELError.h"

#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class NavigationController;
class SharingAuthorizationDelegate;
class VELSkin;

Q_DECLARE_METATYPE(std::shared_ptr<VELObject>)

// What every screen has: its inputs (the context), its title and right button, the loading
// overlay, the count banner, the empty-list tip, the location check and the one error handler.
// The QML view named by `viewSource` draws this state.
class EVBaseViewController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are made by the screen factory")
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QUrl viewSource READ viewSource CONSTANT)
    Q_PROPERTY(QUrl titleViewSource READ titleViewSource CONSTANT)
    Q_PROPERTY(QUrl coverViewSource READ coverViewSource CONSTANT)
    Q_PROPERTY(OverlayState overlayState READ overlayState NOTIFY overlayChanged)
    Q_PROPERTY(bool viewVisible READ isViewVisible NOTIFY viewVisibleChanged)
    Q_PROPERTY(QString overlayText READ overlayText NOTIFY overlayChanged)
    Q_PROPERTY(bool bannerVisible READ bannerVisible NOTIFY bannerChanged)
    Q_PROPERTY(bool bannerFading READ bannerFading NOTIFY bannerChanged)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY bannerChanged)
    Q_PROPERTY(int bannerY READ bannerY NOTIFY bannerChanged)
    Q_PROPERTY(bool noDataTipVisible READ noDataTipVisible NOTIFY noDataTipChanged)
    Q_PROPERTY(NoDataTipView *noDataTip READ madeNoDataTipView NOTIFY noDataTipChanged)
    Q_PROPERTY(bool hidesBottomBarWhenPushed READ hidesBottomBarWhenPushed CONSTANT)
    Q_PROPERTY(QString rightButtonTitle READ rightButtonTitle NOTIFY rightButtonChanged)
    Q_PROPERTY(QString rightButtonImage READ rightButtonImage NOTIFY rightButtonChanged)
    Q_PROPERTY(bool rightButtonEnabled READ rightButtonEnabled NOTIFY rightButtonChanged)
    Q_PROPERTY(QString leftButtonImage READ leftButtonImage NOTIFY leftButtonChanged)

public:
    enum class OverlayState { Hidden, Loading, Success, Error };
    Q_ENUM(OverlayState)

    static inline const QString kContextEventKey = QStringLiteral("ContextEventKey");
    static inline const QString kContextTicketKey = QStringLiteral("ContextTicketKey");
    static inline const QString kContextUserIdKey = QStringLiteral("ContextUserIdKey");
    static inline const QString kContextInvitedPersonsKey
            = QStringLiteral("kContextInvitedPersonsKey");
    // The platform's location errors.
    static inline const QString kLocationErrorDomain = QStringLiteral("kCLErrorDomain");
    // A pass package that does not read or verify.
    static inline const QString kPassErrorDomain = QStringLiteral("PassKitErrorDomain");
    static inline const QString kSinaErrorDomain
            = QStringLiteral("SinaweiboSharingRequestErrorDomain");

    // How long the overlay's success and error states stay, and the banner's timings.
    static constexpr int kStatusMilliseconds = 1500;
    static constexpr int kBannerShownMilliseconds = 2000;
    static constexpr int kBannerRemovedMilliseconds = 1500;

    explicit EVBaseViewController(const QUrl &viewSource
                                  = QUrl(QStringLiteral("qrc:/Velari/Shell/BaseScreenView.qml")),
                                  QObject *parent = nullptr);

    QVariantMap context() const { return m_context; }
    void setContext(const QVariantMap &context) { m_context = context; }
    template<typename T>
    std::shared_ptr<T> contextRecord(const QString &key) const
    {
        return std::dynamic_pointer_cast<T>(
                m_context.value(key).value<std::shared_ptr<VELObject>>());
    }
    static QVariant record(const std::shared_ptr<VELObject> &object)
    {
        return QVariant::fromValue(object);
    }

    // The theme every screen draws with (set once by the application).
    static VELSkin *skin();
    static void setSkin(VELSkin *skin);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QUrl viewSource() const { return m_viewSource; }

    void startLoading();
    void startLoadingWithStatus(const QString &text);
    void stopLoading();
    void showErrorWithStatus(const QString &text);
    void showSuccessWithStatus(const QString &text);
    OverlayState overlayState() const { return m_overlayState; }
    QString overlayText() const { return m_overlayText; }

    // The one place where errors become messages, or the login screen.
    void handleError(const std::optional<VELError> &error);
    static void showLoginControllerBackToHotWhenDismiss(bool backToHot);
    // Forgets the stored Sina Weibo credential (Sina says it is no longer valid, or a logout).
    static void invalidateSinaCredential();
    // Weibo says the token is expired or invalid: the bound account is gone.
    static bool isSinaTokenGone(const VELError &error);
    // Binds a Sina Weibo account: the Weibo application's sign-on when the desktop has one (its
    // answer goes to the delegate), else Weibo's page pushed over this screen without the tab bar
    // (it announces a bound account by notification). Unavailable shows "lsUnauthentified".
    enum class SinaAuthorizationStart { HandedOver, PagePushed, Unavailable };
    SinaAuthorizationStart startSinaAuthorization(SharingAuthorizationDelegate *delegate);

    bool checkGPSAvailable();

    void showLoadResultCount(int count, int yOffset);
    bool bannerVisible() const { return m_bannerVisible; }
    bool bannerFading() const { return m_bannerFading; }
    QString bannerText() const { return m_bannerText; }
    int bannerY() const { return m_bannerY; }

    // The empty-list tip, made on first use; its retry button runs loadData().
    NoDataTipView *noDataTipView();
    // The tip if it was made, for the view (reading must not make it).
    NoDataTipView *madeNoDataTipView() const { return m_noDataTip; }
    // Puts the tip on the screen or takes it off.
    void addNoDataTip();
    void removeNoDataTip();
    bool noDataTipVisible() const { return m_noDataTipVisible; }

    // The navigation stack that holds the screen, if any.
    NavigationController *navigationController() const;
    // Whether the tab bar hides while this screen is on top; set before it is pushed.
    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBar; }
    void setHidesBottomBarWhenPushed(bool hides) { m_hidesBottomBar = hides; }

    void addRightButtonWithTitle(const QString &title, std::function<void()> action);
    void addRightButtonWithImage(const QString &imageKey, std::function<void()> action);
    QString rightButtonTitle() const { return m_rightTitle; }
    QString rightButtonImage() const { return m_rightImage; }
    bool rightButtonEnabled() const { return m_rightEnabled; }
    void setRightButtonEnabled(bool enabled);
    Q_INVOKABLE void triggerRightButton();
    // A left button in place of the back button (the cancel of a modal screen).
    void addLeftButtonWithImage(const QString &imageKey, std::function<void()> action);
    QString leftButtonImage() const { return m_leftImage; }
    Q_INVOKABLE void triggerLeftButton();

    virtual void loadData() { }
    virtual void updateUI() { }
    virtual void scrollingToTop() { }

    // The view's life: set up once before it is first shown, then shown and hidden as the
    // window's navigation changes.
    void loadViewIfNeeded();
    bool isViewLoaded() const { return m_viewLoaded; }
    bool isViewVisible() const { return m_viewVisible; }
    void setViewVisible(bool visible);

    // A view of the screen's own in the navigation bar in place of the title (none by default).
    QUrl titleViewSource() const { return m_titleViewSource; }
    void setTitleViewSource(const QUrl &source) { m_titleViewSource = source; }
    // A view of the screen's own over all of it, navigation bar included, under the loading
    // overlay (none by default); it decides itself when it shows.
    QUrl coverViewSource() const { return m_coverViewSource; }
    void setCoverViewSource(const QUrl &source) { m_coverViewSource = source; }

protected:
    virtual void viewDidLoad() { }
    virtual void viewDidAppear() { }
    virtual void viewDidDisappear() { }

signals:
    void titleChanged();
    void viewVisibleChanged();
    void overlayChanged();
    void bannerChanged();
    void noDataTipChanged();
    void rightButtonChanged();
    void leftButtonChanged();

private:
    void setOverlay(OverlayState state, const QString &text);

    QVariantMap m_context;
    QString m_title;
    QUrl m_viewSource;
    QUrl m_titleViewSource;
    QUrl m_coverViewSource;
    bool m_viewLoaded = false;
    bool m_viewVisible = false;
    OverlayState m_overlayState = OverlayState::Hidden;
    QString m_overlayText;
    int m_overlayGeneration = 0;
    bool m_bannerVisible = false;
    bool m_bannerFading = false;
    QString m_bannerText;
    int m_bannerY = 0;
    int m_bannerGeneration = 0;
    bool m_noDataTipVisible = false;
    NoDataTipView *m_noDataTip = nullptr;
    bool m_hidesBottomBar = false;
    QString m_rightTitle;
    QString m_rightImage;
    std::function<void()> m_rightAction;
    bool m_rightEnabled = true;
    QString m_leftImage;
    std::function<void()> m_leftAction;
};
