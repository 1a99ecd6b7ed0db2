#pragma once

#include "EventButtonBarView.h"
#include "EventHeaderView.h"
#include "EventPhotosDataSource.h"

#include "api/VELHttpRequest.h"
#include "discovery/PagedListLoader.h"
#include "discovery/ScrollViewControllerProtocol.h"
#include "platform/WeixinApi.h"
#include "sharing/SharingAuthorization.h"
#include "shell/ComposerDelegate.h"
#include "shell/EVBaseViewController.h"
#include "shell/LoginGate.h"
#include "shell/VELAlert.h"
#include "shell/VELScrollView.h"
#include "shell/VELTableView.h"

#include <QPointer>

#include <optional>

// One event: the header, the strip of its photos, its description as HTML and the bar at the
// bottom; from here the map, the description's links, the photos and sharing. The event is the
// record the list already had: the screen fetches only the photos.
class EventController : public EVBaseViewController,
                        public ScrollViewControllerProtocol,
                        public VELTouchDelegate,
                        public VELScrollViewDelegate,
                        public ComposerDelegate,
                        public SharingAuthorizationDelegate
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are made by the screen factory")
    Q_PROPERTY(EventHeaderView *eventHeaderView READ eventHeaderView CONSTANT)
    Q_PROPERTY(EventButtonBarView *buttonBarView READ buttonBarView CONSTANT)
    Q_PROPERTY(VELScrollView *scrollView READ scrollView CONSTANT)
    Q_PROPERTY(VELTableView *photoGallery READ photoGallery CONSTANT)
    Q_PROPERTY(QString photoCountText READ photoCountText NOTIFY photosChanged)
    Q_PROPERTY(bool photoCountHidden READ isPhotoCountHidden NOTIFY photosChanged)
    Q_PROPERTY(bool noPhotoTipHidden READ isNoPhotoTipHidden NOTIFY photosChanged)
    Q_PROPERTY(QStringList texts READ texts CONSTANT)
    Q_PROPERTY(qreal contentHeight READ contentHeight NOTIFY contentHeightChanged)
    Q_PROPERTY(qreal pageHeight READ pageHeight NOTIFY contentHeightChanged)
    Q_PROPERTY(qreal buttonBarY READ buttonBarY NOTIFY buttonBarChanged)
    Q_PROPERTY(bool weixinShareVisible READ isWeixinShareVisible NOTIFY buttonBarChanged)

public:
    static constexpr qreal kBarHeight = 46;
    // Scrolling further than this in one direction hides or shows the bar.
    static constexpr qreal kBarToggleDistance = 80;
    static constexpr int kBarAnimationMilliseconds = 500;
    // Where the description starts: below the header, the photo band and its title.
    static constexpr qreal kContentTop = EventHeaderView::kHeight + 40 + 64 + 40;
    static constexpr int kSinaComposerDelayMilliseconds = 800;

    explicit EventController(QObject *parent = nullptr);
    ~EventController() override;

    VELEventPtr event() const;
    EventHeaderView *eventHeaderView() { return &m_eventHeaderView; }
    EventButtonBarView *buttonBarView() { return &m_buttonBarView; }
    VELScrollView *scrollView() { return &m_scrollView; }
    VELTableView *photoGallery() { return &m_photoGallery; }
    EventPhotosDataSource *dataSource() { return &m_dataSource; }

    QString photoCountText() const { return m_photoCountText; }
    bool isPhotoCountHidden() const { return m_photoCountText.isEmpty(); }
    bool isNoPhotoTipHidden() const { return m_noPhotoTipHidden; }
    VELHttpRequest::Ptr photoRequest() const { return m_photoLoader->currentRequest(); }

    // The screen's fixed texts: photo title, no-photo tip, description title, WeChat button.
    static QStringList texts();

    // The description as a page.
    QString contentHtml() const;
    static QString htmlOfContent(const QString &content);
    // Pages are laid out this wide and scaled to fit their view, as for a page with no viewport of
    // its own on a phone.
    static constexpr qreal kPageLayoutWidth = 980;
    // The page as the web view shows it `width` wide (unscaled for no width). The scale is the
    // page's own zoom, so that its first layout is the one shown and it is drawn at the size shown.
    Q_INVOKABLE QString contentHtmlFittedTo(qreal width) const;
    qreal contentHeight() const { return m_contentHeight; }
    qreal pageHeight() const { return kContentTop + m_contentHeight + 20; }
    // The web view's content has this height now.
    Q_INVOKABLE void setContentHeight(qreal height);
    // Asked before the description's web view follows a request: only its own page loads; a link
    // the user followed opens in the in-app web screen.
    Q_INVOKABLE bool shouldStartLoad(const QUrl &url, bool linkClicked, bool mainFrame);

    // The bottom bar: the wish and participate bar, or the WeChat bar while WeChat waits for an
    // answer; it slides away while the page scrolls down and back when it scrolls up.
    qreal buttonBarY() const { return m_barHidden ? m_viewHeight : m_viewHeight - kBarHeight; }
    bool isBarHidden() const { return m_barHidden; }
    qreal lastPosition() const { return m_lastPosition; }
    bool isWeixinShareVisible() const;
    void updateButtonBarView();
    // The screen's view has this size now.
    Q_INVOKABLE void viewResized(qreal width, qreal height);

    // Paging of the photos.
    void loadData() override;
    void loadMorePage() override;
    void loadDataWithStartIndex(std::optional<qint64> start);
    VELScrollView *listView() override { return &m_photoGallery; }
    void updateUI() override;
    // The indicator stays on while a participation before an upload runs, whatever the photos
    // do meanwhile; a photo error from that time shows after it.
    void stopLoading() override;

    void viewDidTouch(VELView *view) override;
    // The login asked for by an upload went through: the picker opens for a participant.
    void loginVelariSuccessForPostPhoto();
    void scrollViewDidScroll(VELScrollView *view) override;

    // Sharing.
    Q_INVOKABLE void showShareMenu();
    VELAlert *shareActionSheet() const { return m_shareActionSheet; }
    // The menu's items (text keys) in their order.
    QStringList shareMenuItems() const;
    Q_INVOKABLE void shareByVelari();
    Q_INVOKABLE void shareBySinaWeibo();
    Q_INVOKABLE void shareByWeixin();
    Q_INVOKABLE void shareByMail();
    Q_INVOKABLE void shareBySMS();
    WeixinMediaMessage weixinMessage() const;
    static QString mailSubject();
    QString mailBody() const;
    QString smsBody() const;
    void composerDidFinish(ComposerController *composer, ComposeResult result) override;
    // The Weibo application bound the account.
    void authorizationDidFinish(SharingAuthorization *authorization) override;
    void authorizationDidFailWithError(SharingAuthorization *authorization,
                                       const std::optional<VELError> &error) override;

signals:
    void photosChanged();
    void contentHeightChanged();
    void buttonBarChanged();

protected:
    void viewDidLoad() override;

private:
    using Action = void (EventController::*)();
    QList<std::pair<const char *, Action>> shareMenu() const;
    void photosTaken(const DataSource::PagedRecord &page);
    void openComposer(EVBaseViewController *composer);
    void openSinaComposer();
    void presentComposer(EVBaseViewController *composer);
    void pushWithoutTabBar(EVBaseViewController *screen);

    EventHeaderView m_eventHeaderView;
    EventButtonBarView m_buttonBarView;
    VELScrollView m_scrollView;
    VELTableView m_photoGallery;
    EventPhotosDataSource m_dataSource{ this };
    // The strip's error that came while a participation ran, shown once it is over.
    QString m_heldPhotoError;
    QString m_photoCountText;
    bool m_noPhotoTipHidden = true;
    std::unique_ptr<PagedListLoader> m_photoLoader;
    LoginGate m_shareLoginGate;
    qreal m_contentHeight = 0;
    bool m_descriptionStarted = false;
    qreal m_viewHeight = 0;
    qreal m_lastPosition = 0;
    bool m_barHidden = false;
    QPointer<VELAlert> m_shareActionSheet;
};
