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

// One event: the header, the strip of its photos, its description as rich text and the bar at the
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
    Q_PROPERTY(QString contentText READ contentText CONSTANT)
    Q_PROPERTY(qreal contentScale READ contentScale NOTIFY contentHeightChanged)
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
    // What a description's mail link may fill in: up to ten addresses, a subject and a body.
    static constexpr qsizetype kMaxMailLinkRecipient = 1024;
    static constexpr qsizetype kMaxMailLinkSubject = 256;
    static constexpr qsizetype kMaxMailLinkBody = 4096;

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

    // The description as rich text, drawn in its column.
    QString contentText() const;
    // Shown this much smaller than laid out: content wider than the column is scaled to fit.
    qreal contentScale() const { return m_contentScale; }
    qreal contentHeight() const { return m_contentHeight; }
    qreal pageHeight() const { return kContentTop + m_contentHeight + 20; }
    // The description's drawn height is this now.
    void setContentHeight(qreal height);
    // The description's text is laid out this large now.
    Q_INVOKABLE void setContentSize(qreal width, qreal height);
    // A link of the description was tapped: a web page opens in the in-app web screen, a mail
    // address in the mail composer; anything else is not followed.
    Q_INVOKABLE void openLink(const QString &link);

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
    void composeMail(const QString &receiver, const QString &subject, const QString &body);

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
    qreal m_contentScale = 1;
    qreal m_viewHeight = 0;
    qreal m_lastPosition = 0;
    bool m_barHidden = false;
    QPointer<VELAlert> m_shareActionSheet;
};
