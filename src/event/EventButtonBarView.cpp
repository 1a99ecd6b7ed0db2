/*
 * Drives the event screen's wish and participate buttons and the requests behind them. update()
 * derives each button's look and enablement from the event's status and end time, then
 * applyLoadingStates() lays any request in flight over that. Wishing, unwishing and
 * unparticipating send the bar's own requests, whose handlers from replyHandler() write a
 * successful change into the event record and post the status notification, then clear the request
 * and refresh the bar if it still exists. Participating goes through the CalendarView, made on
 * first use, either with the first day at once or by showing the calendar; its postingChanged
 * signal refreshes the bar.
 */
#include "EventButtonBarView.h"

#include "api/VELService.h"
#include "api/VelariQueryEvent.h"
#include "discovery/VELDateUtils.h"
#include "platform/Clock.h"
#include "platform/LocalizedStrings.h"
#include "platform/NotificationCenter.h"
#include "shell/EVControllerFactory.h"
#include "shell/NotificationNames.h"
#include "shell/TabBarController.h"
#include "shell/Theme.h"
#include "stat/VELEventLogger.h"
#include "theme/VELSkinKeys.h"

namespace {

const QString kDetailPage = QStringLiteral("EventDetailPage");
constexpr qreal kDimmed = 0.5;

QString localized(const char *key)
{
    return LocalizedStrings::text(key);
}

void postStatusChange(const QString &oldStatus, const QString &newStatus)
{
    // A null old status is sent as an empty string.
    NotificationCenter::defaultCenter().postNotification(
            kNotificationChangeEventStatusKey,
            { { kOldEventStatusKey, oldStatus.isNull() ? QStringLiteral("") : oldStatus },
              { kNewEventStatusKey, newStatus } });
}

// A wish the service took (or took back), into the record and out to the other screens.
void applyWish(const VELEventPtr &event, const QString &newStatus)
{
    // The service keeps a participation over a wish.
    if (!newStatus.isEmpty() && event->status() == VELEvent::kParticipatedStatus)
        return;
    // Posted before the status changes, so it carries the old status.
    postStatusChange(event->status(), newStatus);
    if (!newStatus.isEmpty())
        event->setStatus(newStatus);
    else if (event->status() == VELEvent::kWishedStatus)
        event->setStatus(QString());
}

void applyUnparticipation(const VELEventPtr &event)
{
    // The notification goes out first, while the status is still the old one.
    postStatusChange(event->status(), QStringLiteral(""));
    event->setStatus(QString());
    event->setParticipateDateStr(QString());
}

} // namespace

EventButtonBarView::EventButtonBarView(QObject *parent) : VELView(parent)
{
    // Laid out again on every frame change, the setFrame just below included.
    connect(this, &VELView::frameChanged, this, &EventButtonBarView::layout);
    setFrame(QRectF(0, 0, 320, kHeight));
    // What the user wished or joined was his: after a logout the event shows neither.
    NotificationCenter::defaultCenter().addObserver(this, kNotificationLogoutFinishedKey,
                                                    [this](const auto &) {
                                                        if (!m_event)
                                                            return;
                                                        m_event->setStatus(QString());
                                                        m_event->setParticipateDateStr(QString());
                                                        update();
                                                    });
}

// A change on its way is not cancelled with the bar: the service may have made it already, and
// the event record (which the lists share) must hear of it.
EventButtonBarView::~EventButtonBarView() = default;

void EventButtonBarView::setEvent(const VELEventPtr &event)
{
    m_event = event;
    // The calendar exists only once asked for, so each setter passes its value on only then;
    // calendarView() copies all three values when it makes it.
    if (m_calendarView)
        m_calendarView->setEvent(event);
    update();
}

void EventButtonBarView::setController(EVBaseViewController *controller)
{
    m_controller = controller;
    if (m_calendarView)
        m_calendarView->setController(controller);
}

void EventButtonBarView::setHasArrow(bool hasArrow)
{
    m_hasArrow = hasArrow;
    if (m_calendarView)
        m_calendarView->setHasArrow(hasArrow);
}

CalendarView *EventButtonBarView::calendarView()
{
    if (!m_calendarView) {
        // Made once and owned by the bar as its parent.
        m_calendarView = new CalendarView(this);
        m_calendarView->setController(m_controller);
        m_calendarView->setHasArrow(m_hasArrow);
        m_calendarView->setEvent(m_event);
        // The bar shows a participation of the calendar's on its way, and its end.
        connect(m_calendarView, &CalendarView::postingChanged, this, &EventButtonBarView::update);
        emit calendarViewChanged();
    }
    return m_calendarView;
}

QStringList EventButtonBarView::labels()
{
    return { localized("lsWish"), localized("lsParticipate") };
}

void EventButtonBarView::layout()
{
    const qreal pictureHeight = Theme::pictureSize(kImageBGEventButtonKey).height();
    // 40 points when the picture's size is unknown.
    const qreal height = pictureHeight > 0 ? pictureHeight : 40;
    const qreal y = (frame().height() - height) / 2;
    m_wishButton.setFrame(QRectF(spacing(), y, kButtonWidth, height));
    // Wish sits one spacing in, participate three spacings plus a button in, leaving two spacings
    // between them.
    m_participateButton.setFrame(QRectF(3 * spacing() + kButtonWidth, y, kButtonWidth, height));
}

bool EventButtonBarView::isOver() const
{
    // An event without a valid end is never over.
    return m_event && m_event->endTime().isValid() && Clock::now() > m_event->endTime();
}

void EventButtonBarView::update()
{
    const QString status = m_event ? m_event->status() : QString();
    const bool wished = status == VELEvent::kWishedStatus;
    const bool participating = status == VELEvent::kParticipatedStatus;
    // No event counts as over, so both buttons are disabled.
    const bool over = !m_event || isOver();

    m_wishButton.setHidden(false);
    m_participateButton.setHidden(false);
    // Wishing is off once the user participates; participate stays on so the participation can be
    // managed.
    m_wishButton.setEnabled(!over && !participating);
    m_wishLabelOpacity = over || participating ? kDimmed : 1;
    m_participateButton.setEnabled(!over);
    m_participateLabelOpacity = over ? kDimmed : 1;

    m_wishButton.setImageKey(wished ? kImageWishIconKey : kImageWishActivatedIconKey);
    m_wishButton.setBackgroundKeys(wished ? kImageBGEventButtonKey : QString(), QString());
    if (participating) {
        const QDateTime day = m_event->participateDate();
        m_participateButton.setImageKey(QString());
        m_participateButton.setBackgroundKeys(kImageBGEventButtonKey, QString());
        // A participation without a valid day shows a localized title in place of the day.
        m_participateButton.setTitle(day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd"))
                                                   : localized("lsUnknownParicipateDate"));
    } else {
        m_participateButton.setImageKey(kImageParticipateActivatedIconKey);
        m_participateButton.setBackgroundKeys(QString(), QString());
        m_participateButton.setTitle(QString());
    }
    // Last, so a request in flight overrides what the status chose.
    applyLoadingStates();
    emit changed();
}

bool EventButtonBarView::isParticipateLoading() const
{
    // A participation on its way is the calendar's request; an unparticipation is the bar's own.
    return m_unparticipateRequest || (m_calendarView && m_calendarView->isPosting());
}

// A request on its way keeps its loading look through any refresh, so nothing is sent twice:
// a participation from the calendar too, once the calendar is closed.
void EventButtonBarView::applyLoadingStates()
{
    // A wish in flight hides the wish button and dims participate; it takes precedence over a
    // participation in flight, whose look is then skipped.
    if (m_wishRequest) {
        m_wishButton.setHidden(true);
        m_participateButton.setEnabled(false);
        m_participateLabelOpacity = kDimmed;
    } else if (isParticipateLoading()) {
        m_participateButton.setHidden(true);
        m_wishButton.setEnabled(false);
    }
}

bool EventButtonBarView::loggedIn() const
{
    // Without a valid session the login screen opens and the touch is refused.
    if (VELService::sharedInstance().isValid())
        return true;
    EVBaseViewController::showLoginControllerBackToHotWhenDismiss(false);
    return false;
}

void EventButtonBarView::touchWishButton()
{
    // A hidden or disabled button, as during a request, ignores the touch, so no second request
    // goes out.
    if (!m_event || !m_wishButton.isEnabled() || m_wishButton.isHidden() || !loggedIn())
        return;
    // A wished event's button takes the wish back.
    if (m_event->status() == VELEvent::kWishedStatus)
        unwish();
    else
        wish();
}

void EventButtonBarView::touchParticipateButton()
{
    if (!m_event || !m_participateButton.isEnabled() || m_participateButton.isHidden()
        || !loggedIn())
        return;
    if (m_event->status() == VELEvent::kParticipatedStatus)
        manageParticipation();
    else
        participate();
}

void EventButtonBarView::wish()
{
    VELEventLogger::event(kDetailPage, QStringLiteral("Wish"));
    // Kept in m_wishRequest until the reply clears it through the member pointer handed to
    // replyHandler().
    m_wishRequest = VELService::sharedInstance().post(
            VelariQueryEvent::queryForWishEventById(m_event->identifier()), QString(),
            replyHandler(&EventButtonBarView::m_wishRequest, [](const VELEventPtr &event) {
                applyWish(event, VELEvent::kWishedStatus);
            }));
    update();
}

void EventButtonBarView::unwish()
{
    VELEventLogger::event(kDetailPage, QStringLiteral("Unwish"));
    // The same query as the wish, deleted; a successful reply clears the wished status.
    m_wishRequest = VELService::sharedInstance().deleteResource(
            VelariQueryEvent::queryForWishEventById(m_event->identifier()),
            replyHandler(&EventButtonBarView::m_wishRequest,
                         [](const VELEventPtr &event) { applyWish(event, QStringLiteral("")); }));
    update();
}

VELHttpRequest::Callback
EventButtonBarView::replyHandler(VELHttpRequest::Ptr EventButtonBarView::*slot,
                                 std::function<void(const VELEventPtr &)> apply)
{
    // Captures the event rather than relying on the bar, so the record is written even after the
    // bar is destroyed; the member pointer lets one handler clear either request.
    return [self = QPointer<EventButtonBarView>(this), event = m_event, slot,
            apply = std::move(apply)](VELHttpRequest &request) {
        // Applied before the bar is checked, so a change the service made always reaches the
        // shared record.
        if (!request.velariError())
            apply(event);
        if (!self)
            return;
        (self.data()->*slot).reset();
        // Errors go to the screen; the record stays as it was.
        if (request.velariError())
            self->reportError(request);
        self->update();
    };
}

void EventButtonBarView::participate()
{
    VELEventLogger::event(kDetailPage, QStringLiteral("Participate"));
    // A one-day event needs no choice: its begin day is sent at once; any longer event opens the
    // calendar.
    if (VELDateUtils::isOneDayWithBeginTime(m_event->beginTime(), m_event->endTime())) {
        participatePostWithDate(m_event->beginTime().toString(QStringLiteral("yyyy-MM-dd")));
    } else {
        calendarView()->display();
    }
}

void EventButtonBarView::participatePostWithDate(const std::optional<QString> &day)
{
    calendarView()->participatePostWithDate(day);
    // Run after the calendar's request is held, so the bar shows it as loading.
    update();
}

void EventButtonBarView::manageParticipation()
{
    // For a one-day event there is no other day to move to, so managing means leaving.
    if (VELDateUtils::isOneDayWithBeginTime(m_event->beginTime(), m_event->endTime())) {
        unparticipate();
        return;
    }
    TabBarController *tabs = EVControllerFactory::sharedInstance().tabBarController();
    // Without a tab bar to present on, or while a sheet is already open, nothing happens.
    if (!tabs || m_manageSheet)
        return;
    QPointer<EventButtonBarView> self(this);
    m_manageSheet = VELAlert::actionSheet(
            QString(), localized("lsCancel"), localized("lsDeleteParticipate"),
            { localized("lsChangeDate") }, [self](int index) {
                // Answers after the bar is gone, or once the sheet was cleared, are ignored;
                // clearing it first lets only one answer act.
                if (!self || !self->m_manageSheet)
                    return;
                const VELAlert *sheet = self->m_manageSheet;
                self->m_manageSheet.clear();
                // The destructive button leaves the event; the only other button besides cancel
                // changes the day.
                if (index == sheet->destructiveButtonIndex()) {
                    self->unparticipate();
                    VELEventLogger::event(kDetailPage, QStringLiteral("Unparticipate"));
                } else if (index != sheet->cancelButtonIndex()) {
                    self->calendarView()->display();
                    VELEventLogger::event(kDetailPage, QStringLiteral("ModifyParticipateDate"));
                }
            });
    tabs->presentAlert(m_manageSheet);
}

void EventButtonBarView::unparticipate()
{
    // The participation query, deleted; a successful reply clears the status and the day.
    m_unparticipateRequest = VELService::sharedInstance().deleteResource(
            VelariQueryEvent::queryForParticipateEventById(m_event->identifier()),
            replyHandler(&EventButtonBarView::m_unparticipateRequest, &applyUnparticipation));
    update();
}

void EventButtonBarView::reportError(const VELHttpRequest &request)
{
    // Without a screen the error goes unshown.
    if (m_controller)
        m_controller->handleError(request.velariError());
}
