/*
 * Runs the event screen. It builds the header, scroll view, photo strip and bottom bar from the
 * event record stored in the screen's context, and pages that event's photos through a loader into
 * the photos data source. Touches, description links and share menu picks are routed to other
 * screens, composers and WeChat. The photos data source also holds the participation request: the
 * loader's error handler and stopLoading both check it, so the loading indicator stays on while a
 * participation runs and a photo error is held until it ends. The bar's position on screen comes
 * from the view height and a hidden flag that scrolling toggles.
 */
#include "EventController.h"

#include "EventDescription.h"
#include "PhotoPostController.h"

#include "api/VELPhotoArray.h"
#include "api/VELService.h"
#include "api/VelariQueryPhoto.h"
#include "discovery/VELDateUtils.h"
#include "platform/LocalizedStrings.h"
#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"
#include "sharing/SinaweiboAuthorization.h"
#include "shell/EVControllerFactory.h"
#include "shell/MailComposerController.h"
#include "shell/NavigationController.h"
#include "shell/NotificationNames.h"
#include "shell/SMSComposerController.h"
#include "shell/SystemAppLauncher.h"
#include "shell/TabBarController.h"
#include "stat/VELEventLogger.h"
#include "storage/AppContext.h"
#include "theme/VELSkinKeys.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>

#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcEvent, "velari.event")

const QString kDetailPage = QStringLiteral("EventDetailPage");
const QString kSharePage = QStringLiteral("EventSharePage");

QString localized(const char *key)
{
    return LocalizedStrings::text(key);
}

} // namespace

// Delegates and data sources are wired here, before viewDidLoad hands the event to the parts.
EventController::EventController(QObject *parent)
    : EVBaseViewController(QUrl(QStringLiteral("qrc:/Velari/Event/EventView.qml")), parent)
{
    setCoverViewSource(QUrl(QStringLiteral("qrc:/Velari/Event/CalendarOverlay.qml")));
    m_eventHeaderView.setDelegate(this);
    m_scrollView.setDelegate(this, this);
    m_photoGallery.setDataSource(&m_dataSource);
    m_photoGallery.setTableDelegate(&m_dataSource, &m_dataSource);
    // The strip is as wide as the header and 64 high, the band that kContentTop reserves for it.
    m_photoGallery.setFrame(QRectF(0, 0, EventHeaderView::kWidth, 64));
    m_photoLoader = PagedListLoader::make<VELPhotoArray>(
            this, &m_dataSource, [this](std::optional<qint64> start) {
                const VELEventPtr shown = event();
                return VelariQueryPhoto::queryForPhotosByEventId(
                        shown ? shown->identifier() : QString(), start);
            });
    // Only the page's total is read here.
    m_photoLoader->setPageHandler([this](const QString &, const DataSource::PagedRecord &page,
                                         bool) { photosTaken(page); });
    // A participation keeps its indicator: the strip's error waits until it is over.
    m_photoLoader->setErrorHandler([this] {
        // Only an error shown while a participation is running is held; any other error stays on
        // screen as usual. The text is saved and the indicator restarted, so stopLoading can show
        // the text later.
        if (!m_dataSource.participateRequest() || overlayState() != OverlayState::Error)
            return;
        m_heldPhotoError = overlayText();
        EVBaseViewController::startLoading();
    });
}

EventController::~EventController()
{
    // Removes every observer this screen added, including a Sina success observer that never
    // fired, so no callback reaches a destroyed screen.
    NotificationCenter::defaultCenter().removeObserver(this);
}

VELEventPtr EventController::event() const
{
    // Looked up from the context on each call, so the result is whatever record is stored under
    // the event key at that moment, or null.
    return contextRecord<VELEvent>(kContextEventKey);
}

void EventController::viewDidLoad()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // A posted photo reloads the strip from the first page, so the new photo and the new total
    // show.
    center.addObserver(this, kNotificationPostPhotoKey, [this](const Notification &) {
        showSuccessWithStatus(localized("lsPostPhotoSuccess"));
        loadData();
    });
    center.addObserver(this, kNotificationPostShareKey, [this](const Notification &) {
        showSuccessWithStatus(localized("lsPostShareSuccess"));
    });
    // WeChat's request-launch flag decides which bar shows, so each change of it rebuilds the bar.
    connect(&AppContext::sharedInstance(), &AppContext::isWeixinReqLaunchChanged, this,
            &EventController::updateButtonBarView);

    setTitle(localized("lsEventDetailTitle"));
    addRightButtonWithImage(kImageNavbarShareButtonKey, [this] { showShareMenu(); });

    // One lookup feeds the header, bar and data source, so all three show the same record; with no
    // event they all get null and the picture address is empty.
    const VELEventPtr shown = event();
    m_eventHeaderView.setEvent(shown);
    m_buttonBarView.setController(this);
    m_buttonBarView.setHasArrow(true);
    m_buttonBarView.setEvent(shown);
    m_dataSource.setEvent(shown);
    m_dataSource.setPicURL(shown ? shown->imageLarge() : QString());

    // Until the description reports its height, the page is the content top plus the bottom
    // margin.
    m_scrollView.setContentSize(QSizeF(EventHeaderView::kWidth, pageHeight()));
    // For an event without an album this returns at once and the strip stays empty.
    loadData();
    updateButtonBarView();
}

// Description

QStringList EventController::texts()
{
    return { localized("lsEventPhoto"), localized("lsPhotoAbsenceTip"), localized("lsEventContent"),
             localized("lsShareToWeixin") };
}

QString EventController::contentText() const
{
    const VELEventPtr shown = event();
    return EventDescription::html(shown ? shown->content() : QString());
}

void EventController::setContentHeight(qreal height)
{
    if (height < 0 || qFuzzyCompare(height, m_contentHeight))
        return;
    // Negative heights and heights equal to the current one within qFuzzyCompare's tolerance are
    // dropped, so the scroll view is resized only on a real change.
    m_contentHeight = height;
    m_scrollView.setContentSize(QSizeF(EventHeaderView::kWidth, pageHeight()));
    emit contentHeightChanged();
}

void EventController::setContentSize(qreal width, qreal height)
{
    // A layout wider than the column is scaled down to the column's width. For a layout twice the
    // column's width the scale is 0.5, and a laid-out height of 1000 is stored as 500. Narrower
    // layouts keep a scale of 1.
    const qreal scale
            = width > EventDescription::kColumnWidth ? EventDescription::kColumnWidth / width : 1;
    // The scale change is signalled on its own, because setContentHeight stays silent when the
    // scaled height happens to be unchanged.
    if (!qFuzzyCompare(scale, m_contentScale)) {
        m_contentScale = scale;
        emit contentHeightChanged();
    }
    setContentHeight(height * scale);
}

void EventController::openLink(const QString &link)
{
    // Parsed strictly, so a malformed link is not repaired before the checks below.
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme();
    // Only web links with a host open the web screen; when the factory gives no screen, the tap
    // has no effect and is not logged.
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty()) {
        if (EVBaseViewController *web
            = EVControllerFactory::sharedInstance().webViewControllerWithURL(url, false)) {
            pushWithoutTabBar(web);
            VELEventLogger::event(kDetailPage, QStringLiteral("OpenWebLink"));
        }
        return;
    }
    // Addresses only, and fields of a size a reader would write; a link that hides more in them
    // is not followed.
    static const QRegularExpression addresses(
            QStringLiteral(R"(^[^\s@,<>"]+@[^\s@,<>"]+(,[^\s@,<>"]+@[^\s@,<>"]+){0,9}$)"));
    // The path is fully decoded before the checks, so escaped characters are tested as they will
    // be used.
    const QString recipient = url.path(QUrl::FullyDecoded);
    if (scheme == QLatin1String("mailto") && recipient.size() <= kMaxMailLinkRecipient
        && addresses.match(recipient).hasMatch()) {
        // Subject and body are cut to their limits instead of being refused; other query fields
        // are ignored.
        const QUrlQuery fields(url);
        composeMail(recipient,
                    fields.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded)
                            .left(kMaxMailLinkSubject),
                    fields.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded)
                            .left(kMaxMailLinkBody));
        return;
    }
    // Only the scheme is logged, never the whole link.
    qCInfo(lcEvent) << "A description link that is no web page or mail address is not followed:"
                    << (scheme.isEmpty() ? QStringLiteral("(no scheme)") : scheme);
}

// Bottom bar

bool EventController::isWeixinShareVisible() const
{
    return AppContext::sharedInstance().isWeixinReqLaunch();
}

void EventController::updateButtonBarView()
{
    // The bar is rebuilt before the signal, so the view reads fresh button state when it handles
    // it.
    m_buttonBarView.update();
    emit buttonBarChanged();
}

void EventController::viewResized(qreal width, qreal height)
{
    m_scrollView.resized(width, height);
    // Its size only: the screen places it (buttonBarY), as it slides.
    m_buttonBarView.setFrame(QRectF(0, 0, width, kBarHeight));
    // A change of width alone only resizes the bar; only a change of height puts it back at the
    // bottom.
    if (qFuzzyCompare(height, m_viewHeight))
        return;
    // A new layout places the bar at the bottom again.
    m_viewHeight = height;
    m_barHidden = false;
    emit buttonBarChanged();
}

void EventController::scrollViewDidScroll(VELScrollView *view)
{
    if (view != &m_scrollView)
        return;
    const qreal y = view->contentOffset().y();
    // Bouncing past either end says nothing about the direction.
    if (y < 0 || y > view->contentSize().height() - view->frame().height())
        return;
    // The distance is measured from the offset where the bar last toggled, not from the previous
    // scroll event, so slow scrolling adds up. From 0, scrolling down to 81 hides the bar and
    // moves the reference to 81; coming back to 1 changes nothing, and 0 shows the bar again.
    const qreal moved = y - m_lastPosition;
    bool hidden;
    if (moved < -kBarToggleDistance)
        hidden = false;
    else if (moved > kBarToggleDistance)
        hidden = true;
    else
        return;
    m_lastPosition = y;
    m_barHidden = hidden;
    emit buttonBarChanged();
}

// Photos

void EventController::loadData()
{
    // Restarts paging from the first page.
    loadDataWithStartIndex(std::nullopt);
}

void EventController::loadMorePage()
{
    // Continues from the index that the data source says comes next.
    loadDataWithStartIndex(m_dataSource.nextStart());
}

void EventController::loadDataWithStartIndex(std::optional<qint64> start)
{
    const VELEventPtr shown = event();
    // With no event or no album there is nothing to query, so the loader is not touched.
    if (!shown || shown->albumId().isEmpty())
        return;
    m_photoLoader->loadDataWithStartIndex(start);
}

void EventController::photosTaken(const DataSource::PagedRecord &page)
{
    // A total of 12 gives "(12)". The text is never empty once set, so the count stays visible
    // even at zero.
    m_photoCountText = QStringLiteral("(%1)").arg(page.total);
    // The no-photo tip shows only when the total is zero.
    m_noPhotoTipHidden = page.total != 0;
    m_dataSource.setTotalIndex(page.total);
}

void EventController::updateUI()
{
    updateButtonBarView();
    emit photosChanged();
    m_dataSource.reloadBigGallery();
}

void EventController::stopLoading()
{
    // While the participation request exists, this call is dropped entirely. A held photo error
    // shows on a later call, made once the request is gone.
    if (m_dataSource.participateRequest())
        return;
    EVBaseViewController::stopLoading();
    if (!m_heldPhotoError.isEmpty())
        showErrorWithStatus(std::exchange(m_heldPhotoError, QString()));
}

// Touches

void EventController::viewDidTouch(VELView *view)
{
    // Touches are told apart by comparing the view with the header's address button and poster;
    // any other view is ignored.
    if (view == m_eventHeaderView.addressButton()) {
        // When the factory gives no map screen, the tap does nothing.
        if (EVBaseViewController *map
            = EVControllerFactory::sharedInstance().mapControllerWithEvent(event()))
            pushWithoutTabBar(map);
    } else if (view == m_eventHeaderView.posterView()) {
        // Offline the poster's gallery would stay blank.
        if (Reachability::sharedInstance().isReachable())
            m_dataSource.displayPicGallery();
    }
}

void EventController::loginVelariSuccessForPostPhoto()
{
    const VELEventPtr shown = event();
    // Only a participant gets the picker; for anyone else the login leads nowhere.
    if (!shown || shown->status() != VELEvent::kParticipatedStatus)
        return;
    PhotoPostController::showImagePickerWithEvent(shown);
    VELEventLogger::event(PhotoPostController::kPage, QStringLiteral("StartPostPhoto"));
}

void EventController::pushWithoutTabBar(EVBaseViewController *screen)
{
    // The caller hands over the screen: it is either pushed or deleted here.
    NavigationController *navigation = navigationController();
    if (!navigation) {
        delete screen;
        return;
    }
    screen->setHidesBottomBarWhenPushed(true);
    navigation->push(screen, true);
}

// Sharing

QList<std::pair<const char *, EventController::Action>> EventController::shareMenu() const
{
    // The menu's order: Velari, Sina, WeChat when its app is installed, mail, then SMS when the
    // device can send texts.
    QList<std::pair<const char *, Action>> items{
        { "lsShareByVelari", &EventController::shareByVelari },
        { "lsShareBySina", &EventController::shareBySinaWeibo },
    };
    if (WeixinApi::isWXAppInstalled())
        items.append({ "lsShareByWeixin", &EventController::shareByWeixin });
    items.append({ "lsShareByMail", &EventController::shareByMail });
    if (SystemAppLauncher::canSendText())
        items.append({ "lsShareBySMS", &EventController::shareBySMS });
    return items;
}

QStringList EventController::shareMenuItems() const
{
    QStringList keys;
    for (const auto &item : shareMenu())
        keys << QString::fromLatin1(item.first);
    return keys;
}

void EventController::showShareMenu()
{
    TabBarController *tabs = EVControllerFactory::sharedInstance().tabBarController();
    // No menu opens without a tab bar to present it, and no second menu opens while one is up.
    if (!tabs || m_shareActionSheet)
        return;
    // The items as they were when the menu opened, so a press maps to what was shown.
    const auto items = shareMenu();
    QStringList titles;
    for (const auto &item : items)
        titles << localized(item.first);
    // The sheet can outlive the screen, so its callback holds a guarded pointer and does nothing
    // once the screen is gone.
    QPointer<EventController> self(this);
    m_shareActionSheet = VELAlert::actionSheet(localized("lsSharingTitle"), localized("lsCancel"),
                                               QString(), titles, [self, items](int index) {
                                                   if (!self)
                                                       return;
                                                   // Cleared before the action runs, so any press,
                                                   // cancel included, lets the menu open again.
                                                   self->m_shareActionSheet.clear();
                                                   // The cancel button comes after the items.
                                                   if (index >= 0 && index < items.size())
                                                       (self->*(items.at(index).second))();
                                               });
    tabs->presentAlert(m_shareActionSheet);
}

void EventController::openComposer(EVBaseViewController *composer)
{
    NavigationController *navigation = navigationController();
    // Takes ownership like pushWithoutTabBar: a null composer from the factory is tolerated, and a
    // composer with nowhere to go is deleted.
    if (!composer || !navigation) {
        delete composer;
        return;
    }
    composer->setHidesBottomBarWhenPushed(true);
    // Composers move in from the top instead of the usual push.
    navigation->push(composer, NavigationController::Transition::MoveInFromTop);
}

void EventController::shareByVelari()
{
    EVControllerFactory &factory = EVControllerFactory::sharedInstance();
    // With a valid service session the composer opens now; otherwise the same step is handed to
    // the login gate.
    if (VELService::sharedInstance().isValid()) {
        openComposer(factory.sharePostControllerWithEvent(event()));
        return;
    }
    m_shareLoginGate.open([this] {
        openComposer(EVControllerFactory::sharedInstance().sharePostControllerWithEvent(event()));
    });
}

void EventController::shareBySinaWeibo()
{
    // A stored valid credential skips authorization.
    if (SinaweiboAuthorization::storedCredential().isValid()) {
        openSinaComposer();
        return;
    }
    // The account is bound first; the composer follows.
    if (startSinaAuthorization(this) != SinaAuthorizationStart::PagePushed)
        return;
    // The screen waits for the success notification only when the authorization page was pushed;
    // any other start returns above without waiting.
    NotificationCenter::defaultCenter().addObserver(
            this, kNotificationAuthenSuccessKey, [this](const Notification &) {
                // The observer removes itself first, so a second success notification does not
                // open a second composer.
                NotificationCenter::defaultCenter().removeObserver(this,
                                                                   kNotificationAuthenSuccessKey);
                // After the authorization page has gone.
                QTimer::singleShot(kSinaComposerDelayMilliseconds, this,
                                   [this] { openSinaComposer(); });
            });
}

void EventController::openSinaComposer()
{
    openComposer(EVControllerFactory::sharedInstance().sinaSharePostControllerWithEvent(event()));
}

void EventController::authorizationDidFinish(SharingAuthorization *)
{
    // This path opens the composer at once, without the delay used after the authorization page.
    openSinaComposer();
}

void EventController::authorizationDidFailWithError(SharingAuthorization *,
                                                    const std::optional<VELError> &error)
{
    handleError(error);
}

WeixinMediaMessage EventController::weixinMessage() const
{
    const VELEventPtr shown = event();
    WeixinMediaMessage message;
    // With no event, an empty message is returned.
    if (!shown)
        return message;
    message.title = shown->title();
    // Three label–value pairs on one line, joined by slashes: start time, address and participant
    // count. The labels are localized, while the full-width colons and separators are fixed.
    message.description
            = QStringLiteral("%1：%2 / %3：%4 / %5：%6")
                      .arg(localized("lsStartTime"), shown->beginTimeStr(), localized("lsAddress"),
                           shown->address(), localized("lsParticipatedNumber"),
                           QString::number(shown->participantCount()));
    message.thumbnail = m_eventHeaderView.eventPic();
    message.webpageUrl = QUrl(shown->adaptUrl());
    return message;
}

void EventController::shareByWeixin()
{
    WeixinApi &weixin = WeixinApi::sharedInstance();
    // When WeChat launched the app with a request, the message answers that request; otherwise it
    // goes to a chat session as a new request.
    if (AppContext::sharedInstance().isWeixinReqLaunch()) {
        weixin.sendResp(weixinMessage());
        VELEventLogger::event(kSharePage, QStringLiteral("WeixinResp"));
    } else {
        weixin.sendReq(weixinMessage(), WeixinApi::SceneSession);
        VELEventLogger::event(kSharePage, QStringLiteral("WeixinReq"));
    }
}

QString EventController::mailSubject()
{
    // A fixed text, not taken from the localized strings like the rest of the screen.
    return QStringLiteral("活动邀请");
}

QString EventController::mailBody() const
{
    const VELEventPtr shown = event();
    if (!shown)
        return QString();
    // Title, time span, address and web address, each on its own line.
    return QStringLiteral("Lunaro：“%1”\n时间：%2\n地址：%3\n\n网址：%4\n\n一起去吧")
            .arg(shown->title(),
                 VELDateUtils::timeDisplayStringWithBeginTime(shown->beginTime(), shown->endTime()),
                 shown->address(), shown->adaptUrl());
}

QString EventController::smsBody() const
{
    const VELEventPtr shown = event();
    if (!shown)
        return QString();
    // Unlike the mail body, the text message leaves out the web address.
    return QStringLiteral("Lunaro：“%1”\n时间：%2\n地址：%3\n一起去吧")
            .arg(shown->title(),
                 VELDateUtils::timeDisplayStringWithBeginTime(shown->beginTime(), shown->endTime()),
                 shown->address());
}

void EventController::presentComposer(EVBaseViewController *composer)
{
    TabBarController *tabs = EVControllerFactory::sharedInstance().tabBarController();
    // Presented modally over the tab bar; without a tab bar the composer is deleted here.
    if (!tabs) {
        delete composer;
        return;
    }
    tabs->presentModal(composer);
}

void EventController::shareByMail()
{
    // Sharing by mail fills in no receiver; a description's mail link passes its own.
    composeMail(QString(), mailSubject(), mailBody());
}

void EventController::composeMail(const QString &receiver, const QString &subject,
                                  const QString &body)
{
    // The in-app composer comes first; without it the system mail app is launched, and an error
    // shows only when that fails as well.
    if (SystemAppLauncher::canSendMail())
        presentComposer(
                SystemAppLauncher::launchMailComposerWithReceiver(receiver, subject, body, this));
    else if (!SystemAppLauncher::launchMailAppWithReceiver(receiver, subject, body))
        showErrorWithStatus(localized("lsNoMailApplication"));
}

void EventController::shareBySMS()
{
    // Checked here as well, because this method can be invoked directly and not only from the
    // menu.
    if (SystemAppLauncher::canSendText())
        presentComposer(SystemAppLauncher::launchSMSComposerWithBody(smsBody(), this));
}

void EventController::composerDidFinish(ComposerController *composer, ComposeResult result)
{
    // Mail and text composers share this callback; the composer's type tells them apart for
    // logging.
    const bool mail = qobject_cast<MailComposerController *>(composer) != nullptr;
    switch (result) {
    case ComposeResult::Sent:
        showSuccessWithStatus(localized("lsSentSuccess"));
        VELEventLogger::event(kSharePage,
                              mail ? QStringLiteral("MailSuccess") : QStringLiteral("SMSSuccess"));
        break;
    case ComposeResult::Failed:
        // The composer stays, with the text, for another try; the message shows over it.
        composer->showErrorWithStatus(localized("lsSentFail"));
        VELEventLogger::event(kSharePage,
                              mail ? QStringLiteral("MailFail") : QStringLiteral("SMSFail"));
        return;
    case ComposeResult::Cancelled: break;
    }
    TabBarController *tabs = EVControllerFactory::sharedInstance().tabBarController();
    // Dismissed only when the modal on screen is rooted at this composer, so a modal that has
    // replaced it is left alone.
    if (tabs && tabs->modalController() && tabs->modalController()->rootController() == composer)
        tabs->dismissModal();
}
