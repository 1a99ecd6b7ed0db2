/*
 * Loads up to ten events of the chosen city for the selected segment and shows them as pages of a
 * carousel. loadData cancels any request still pending, builds the query from the segment index
 * and stores the new request. replied clears that request and applies the events or falls back to
 * a cached snapshot. It ends in updateUI, which sizes the carousel and the city button. A logout
 * notice or a city change cancels the pending load and sets m_isNeedReload; viewDidAppear reloads
 * when it is set, and a successful reply clears it.
 */
#include "HotEventsController.h"

#include "api/VELService.h"
#include "api/VelariQueryEvent.h"
#include "platform/LocalizedStrings.h"
#include "platform/NotificationCenter.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "stat/VELEventLogger.h"
#include "storage/AppContext.h"
#include "storage/VELFileCache.h"
#include "theme/VELSkin.h"
#include "theme/VELSkinKeys.h"

#include <QFontMetricsF>

namespace {

const QString kPage = QStringLiteral("HotEventsPage");
const QString kLogoutFinished = QStringLiteral("NotificationLogoutFinishedKey");
// The screen's view under the navigation bar, and the carousel in it.
constexpr qreal kCarouselY = 10;
// 443 points high: 568 - 93 - 10 - 22.
constexpr qreal kCarouselHeight = HotEventsController::kScreenHeight - 93 - 10 - 22;
// At this width the button spans x 235 to 310, ten points from the right edge of a 320-wide bar.
constexpr qreal kCityButtonMaxWidth = 75;

} // namespace

HotEventsController::HotEventsController(QObject *parent)
    : EVBaseViewController(viewUrl(), parent), m_segmentedTitles{
          LocalizedStrings::text("lsHotStr"), LocalizedStrings::text("lsWeekendStr"),
          LocalizedStrings::text("lsGuessStr")
      }
{
    setTitleViewSource(titleViewUrl());
    m_segmentedControl = new VELSegmentedControl(3, QSizeF(70, 30), kImageSegmentedDiverKey, 1,
                                                 kSegmentedTag, this, this);
    m_segmentedControl->setFrame(QRectF(QPointF(10, 7), m_segmentedControl->frame().size()));
    // Each carousel page is the full 320 by 443 frame.
    m_scrollView.setFrame(QRectF(0, kCarouselY, 320, kCarouselHeight));
    m_scrollView.setDelegate(&m_dataSource, &m_dataSource);
    m_chooseCityButton.setFontKey(kFontNavButtonTextKey);
    m_chooseCityButton.setTitleColor(EVBaseViewController::skin()
                                             ? EVBaseViewController::skin()
                                                       ->colorWithKey(kColorButtonTextKey)
                                                       .value_or(Qt::white)
                                             : QColor(Qt::white));
    m_chooseCityButton.setBackgroundKeys(kImageBGNavbarCityButtonKey, kImageBGNavbarCityButtonKey);
    // The button stays disabled until the first updateUI, which comes after the first reply.
    m_chooseCityButton.setEnabled(false);
    m_chooseCityButton.setFrame(QRectF(320 - 10 - kCityButtonMaxWidth, 7, kCityButtonMaxWidth, 30));
}

HotEventsController::~HotEventsController()
{
    // A load still on its way is cancelled along with the screen.
    if (m_currentRequest)
        m_currentRequest->cancel();
}

VELButton *HotEventsController::buttonFor(VELSegmentedControl *, int index)
{
    // An index past the three titles gets an empty title.
    return VELSegmentedControl::navigationBarButton(index, 3, m_segmentedTitles.value(index),
                                                    QSizeF(70, 30));
}

void HotEventsController::viewDidLoad()
{
    // A logout, or a new city (with the button retitled first), marks the shown events stale.
    NotificationCenter::defaultCenter().addObserver(this, kLogoutFinished,
                                                    [this](const auto &) { needReload(); });
    connect(&AppContext::sharedInstance(), &AppContext::choosedCityChanged, this, [this] {
        updateCityButton();
        needReload();
    });
    // The first load runs here, so the flag starts cleared.
    m_isNeedReload = false;
    reloadData();
}

void HotEventsController::viewDidAppear()
{
    // An appearance loads only when something has marked the events stale since the last good
    // reply.
    if (m_isNeedReload)
        reloadData();
}

void HotEventsController::needReload()
{
    m_isNeedReload = true;
    // Only the cancel happens now; the load waits for the next appearance.
    if (m_currentRequest) {
        std::exchange(m_currentRequest, nullptr)->cancel();
        stopLoading();
    }
}

void HotEventsController::moveToFirstPage()
{
    // The content is count + 2 pages wide, and the first card sits one page in, at x 320 for the
    // 320-wide frame.
    m_scrollView.setContentOffset(QPointF(m_scrollView.frame().width(), 0));
}

void HotEventsController::reloadData()
{
    moveToFirstPage();
    loadData();
    VELEventLogger::event(kPage, QStringLiteral("Refresh"));
}

void HotEventsController::loadData()
{
    // Only the newest load may reach the screen: an older one is for another city or segment.
    if (m_currentRequest)
        std::exchange(m_currentRequest, nullptr)->cancel();
    startLoading();
    const VELLocPtr city = AppContext::sharedInstance().choosedCity();
    const QString location = city ? city->identifier() : QString();
    // Index 0 asks for the city's events with an empty filter, index 1 with the weekend filter,
    // and any other index for guessed events. With no chosen city, the location sent is empty.
    const VELQuery query = m_selectedIndex == 0
            ? VelariQueryEvent::queryForEventsByLocation(location, QString(), std::nullopt)
            : m_selectedIndex == 1
            ? VelariQueryEvent::queryForEventsByLocation(location, QStringLiteral("weekend"),
                                                         std::nullopt)
            : VelariQueryEvent::queryForGuessedEventsByLocation(location, std::nullopt);
    // Kept so that loadData, needReload and the destructor can cancel it.
    m_currentRequest = VELService::sharedInstance().get(
            query, [this](VELHttpRequest &request) { replied(request); });
}

void HotEventsController::replied(VELHttpRequest &request)
{
    // Cleared first, so a later load cannot cancel a request that has already finished.
    m_currentRequest.reset();
    if (const std::optional<VELError> error = request.velariError()) {
        handleError(error);
        // The cached snapshot stands in only when nothing is shown yet. m_isNeedReload stays as it
        // was, so a stale screen retries on its next appearance.
        if (m_dataSource.dataArray().isEmpty())
            showSnapshotOfChosenCity();
        noDataTipView()->setIsErrorMode(true);
    } else if (const VELEventArrayPtr events
               = VELEventArray::objectWithString(request.responseString())) {
        updateData(*events);
        // Empty lists are shown but not stored, so the last non-empty snapshot survives.
        if (!events->objectArray().isEmpty())
            VELFileCache::saveHotEventsFileStr(request.responseString());
        m_isNeedReload = false;
        noDataTipView()->setIsErrorMode(false);
    } else {
        // A reply that is not an event list changes nothing but the tip's mode.
        noDataTipView()->setIsErrorMode(true);
    }
    stopLoading();
    updateUI();
}

void HotEventsController::showSnapshotOfChosenCity()
{
    const VELEventArrayPtr stored
            = VELEventArray::objectWithString(VELFileCache::hotEventsFileStr());
    const VELLocPtr city = AppContext::sharedInstance().choosedCity();
    // A missing snapshot, no chosen city or an empty list leaves the screen as it is.
    if (!stored || !city || stored->objectArray().isEmpty())
        return;
    // Another city's events would show under this city's name.
    for (const VELEventPtr &event : stored->objectArray()) {
        // One event of another city discards the whole snapshot: with three cached events and one
        // foreign locId, none show.
        if (event->locId() != city->identifier())
            return;
    }
    updateData(*stored);
}

void HotEventsController::updateData(const VELEventArray &events)
{
    // Example: 14 events keep the first 10, and 4 events keep all 4.
    m_dataSource.setDataArray(events.objectArray().mid(0, kMaxCards));
}

void HotEventsController::updateCityButton()
{
    const VELLocPtr city = AppContext::sharedInstance().choosedCity();
    const QString name = city ? city->name() : QString();
    const QFont font
            = skin() ? skin()->fontWithKey(kFontNavButtonTextKey).value_or(QFont()) : QFont();
    // The width is the name's width plus 30, capped at 75: a 40-point name gives 70 and a 60-point
    // one gives 75. The right edge stays at x 310.
    const qreal width = qMin(QFontMetricsF(font).horizontalAdvance(name) + 30, kCityButtonMaxWidth);
    m_chooseCityButton.setTitle(name);
    m_chooseCityButton.setFrame(QRectF(320 - 10 - width, 7, width, 30));
}

void HotEventsController::updateUI()
{
    updateCityButton();
    m_chooseCityButton.setEnabled(true);
    if (!m_dataSource.dataArray().isEmpty()) {
        removeNoDataTip();
        // The flag is only raised here and nothing in this file lowers it, so the signal fires
        // once.
        if (!m_carouselVisible) {
            m_carouselVisible = true;
            emit carouselVisibleChanged();
        }
    } else {
        // Only an empty guessed list asks for a few marks first.
        if (m_selectedIndex == 2)
            noDataTipView()->setText(LocalizedStrings::text("lsNoGuessData"));
        addNoDataTip();
    }
    reloadScrollView();
}

void HotEventsController::reloadScrollView()
{
    const int count = int(m_dataSource.dataArray().size());
    const QSizeF page = m_scrollView.frame().size();
    // Example: 10 cards give 12 pages, 3840 points wide for a 320-point frame, while the page
    // control counts only the 10.
    m_scrollView.setContentSize(QSizeF(page.width() * (count + 2), page.height()));
    m_pageControl.setNumberOfPages(count);
    m_dataSource.reloadScrollView(&m_scrollView);
}

void HotEventsController::touchDownAtSegmentIndex(VELSegmentedControl *control, int index)
{
    // A tap on the selected segment does nothing.
    if (index == m_selectedIndex)
        return;
    if (index == 2 && !VELService::sharedInstance().isValid()) {
        showLoginControllerBackToHotWhenDismiss(false);
        // Guessed events need a valid session. The login screen opens, and the buttons are dimmed
        // back to the current selection, which stays unchanged.
        control->dimAllButtonsExcept(control->buttons().value(m_selectedIndex));
        return;
    }
    // The index is set before loadData, which reads it to build the query.
    moveToFirstPage();
    m_selectedIndex = index;
    loadData();
    // Indexed by the segment; the control is built with three buttons, so the index runs from 0 to
    // 2.
    static const char *labels[] = { "HotClick", "WeekendClick", "GuessClick" };
    VELEventLogger::event(kPage, QString::fromLatin1(labels[index]));
}

void HotEventsController::gotoChooseCityController()
{
    EVBaseViewController *chooser = EVControllerFactory::sharedInstance().chooseCityController();
    NavigationController *navigation = navigationController();
    if (chooser && navigation) {
        chooser->setHidesBottomBarWhenPushed(true);
        navigation->push(chooser, true);
    }
    // Logged even when no chooser was pushed.
    VELEventLogger::event(kPage, QStringLiteral("ChooseCityButton"));
}

void HotEventsController::locationUpdate(const VELLocationFix &fix)
{
    AppContext &context = AppContext::sharedInstance();
    context.setLatitude(fix.latitude, fix.longitude);
    if (context.latitude() >= 0.000001f && context.longitude() >= 0.000001f)
        VELLocationUtil::startedReverseGeocoderWithLatitude(context.latitude(),
                                                            context.longitude());
}

void HotEventsController::locationError(const VELError &error)
{
    // Location failures get the screen's usual error handling.
    handleError(error);
}
