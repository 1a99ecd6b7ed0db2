/*
 * Drives the overlay where the user picks, or changes, the day he goes to an event, and sends that
 * choice to the service. Setting the event reloads the calendar controller and picks the day shown
 * first; display() sets the mode from the event's status before showing. Abandon and confirm each
 * send one participation through participatePostWithDate(), which holds the request so no second
 * one goes out while it runs. The reply writes a successful participation into the event record
 * even if the overlay is gone, then, if it still exists, clears the request, reports any error,
 * reloads and hides.
 */
#include "CalendarView.h"

#include "api/VELService.h"
#include "api/VelariQueryEvent.h"
#include "platform/Clock.h"
#include "platform/LocalizedStrings.h"
#include "platform/NotificationCenter.h"
#include "shell/NotificationNames.h"
#include "shell/Theme.h"
#include "stat/VELEventLogger.h"
#include "theme/VELSkinKeys.h"

namespace {

const QString kCalendarPage = QStringLiteral("Calendar");
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

CalendarView::CalendarView(QObject *parent) : QObject(parent) { }

// A participation on its way is not cancelled with the view: the event record must hear of it.
CalendarView::~CalendarView() = default;

void CalendarView::setEvent(const VELEventPtr &event)
{
    m_event = event;
    m_calendarController.setEvent(event);
    update();
}

void CalendarView::setHasArrow(bool hasArrow)
{
    m_hasArrow = hasArrow;
    emit changed();
}

void CalendarView::setIsChangeDateMode(bool changeDateMode)
{
    m_changeDateMode = changeDateMode;
    updateChangeDataMode();
    emit changed();
}

void CalendarView::updateChangeDataMode()
{
    if (!m_event)
        return;
    const QDateTime now = Clock::now();
    QDate day;
    // The day shown first: in change mode the day already chosen, otherwise the event's beginning
    // if it is still ahead, otherwise today in the clock's time zone.
    if (m_changeDateMode && m_event->participateDate().isValid())
        day = m_event->participateDate().date();
    else if (m_event->beginTime().isValid() && m_event->beginTime() >= now)
        day = m_event->beginTime().date();
    else
        day = now.toTimeZone(Clock::timeZone()).date();
    m_calendarController.setSelectedDate(day);
}

void CalendarView::update()
{
    m_calendarController.reloadData();
    updateChangeDataMode();
    emit changed();
}

void CalendarView::display()
{
    // Without a screen to report to, or without an event, the overlay does not show.
    if (!m_controller || !m_event)
        return;
    // Change mode holds exactly when the user already participates.
    setIsChangeDateMode(m_event->status() == VELEvent::kParticipatedStatus);
    m_calendarController.reloadData();
    if (!m_shown) {
        m_shown = true;
        emit shownChanged();
    }
}

void CalendarView::hide()
{
    if (!m_controller || !m_shown)
        return;
    m_shown = false;
    emit shownChanged();
}

QString CalendarView::title() const
{
    return LocalizedStrings::text(m_changeDateMode ? "lsCalendarChangeDate"
                                                   : "lsCalendarChooseDate");
}

QStringList CalendarView::buttonTitles()
{
    return { LocalizedStrings::text("lsAbandon"), LocalizedStrings::text("lsConfirm") };
}

qreal CalendarView::buttonHeight()
{
    const qreal height = Theme::pictureSize(kImageBGButtonSCKey).height();
    // 36 points when the picture's size is unknown (not positive).
    return height > 0 ? height : 36;
}

QRectF CalendarView::abandonFrame()
{
    return QRectF(100.0 / 3, 310, 100, buttonHeight());
}

QRectF CalendarView::confirmFrame() const
{
    // In change mode abandon is hidden, so confirm widens to 200 and takes the pair's place, from
    // 50 to 250; otherwise it sits at 500/3 beside abandon at 100/3.
    return m_changeDateMode ? QRectF(50, 310, 200, buttonHeight())
                            : QRectF(500.0 / 3, 310, 100, buttonHeight());
}

void CalendarView::setLoading(bool abandon, bool confirm)
{
    m_abandonLoading = abandon;
    m_confirmLoading = confirm;
    emit changed();
}

void CalendarView::cancel()
{
    hide();
    VELEventLogger::event(kCalendarPage, QStringLiteral("Cancel"));
}

void CalendarView::abandon()
{
    if (isPosting())
        return;
    // No day goes with it, and the record then keeps none.
    participatePostWithDate(std::nullopt);
    setLoading(true, false);
    VELEventLogger::event(kCalendarPage, QStringLiteral("Abandon"));
}

void CalendarView::confirm()
{
    if (isPosting() || !m_event)
        return;
    const QDate day = m_calendarController.selectedDate();
    // A day the data source doesn't offer is refused with an error on the screen, and nothing is
    // sent.
    if (!m_calendarController.dataSource()->isAvailableDay(day)) {
        if (m_controller)
            m_controller->showErrorWithStatus(LocalizedStrings::text("lsEventDateNoAvailable"));
        return;
    }
    const QString text = day.toString(kDayFormat);
    // The day the user already goes on: nothing to tell the service.
    if (m_event->status() == VELEvent::kParticipatedStatus
        && day == m_event->participateDate().date()) {
        hide();
        return;
    }
    participatePostWithDate(text);
    setLoading(false, true);
    VELEventLogger::event(kCalendarPage, QStringLiteral("Confirm"));
}

void CalendarView::applyParticipation(const VELEventPtr &event, const std::optional<QString> &day)
{
    // The service keeps the day given, or none.
    event->setParticipateDateStr(day.value_or(QString()));
    // Read before the status is overwritten at the end, so the notification carries the change; a
    // null status goes out as an empty string.
    const QString old = event->status();
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.postNotification(kNotificationChangeEventStatusKey,
                            { { kOldEventStatusKey, old.isNull() ? QStringLiteral("") : old },
                              { kNewEventStatusKey, VELEvent::kParticipatedStatus } });
    center.postNotification(
            kNotificationChangeEventParticipateDateKey,
            { { EVBaseViewController::kContextEventKey, EVBaseViewController::record(event) } });
    event->setStatus(VELEvent::kParticipatedStatus);
}

void CalendarView::participatePostWithDate(const std::optional<QString> &day)
{
    if (!m_event || isPosting())
        return;
    // The reply handler keeps its own event pointer and day, so the record is written even after
    // the view is gone; the view itself is reached only through the guarded pointer.
    m_request = VELService::sharedInstance().post(
            VelariQueryEvent::queryForParticipateEventById(m_event->identifier(),
                                                           day.value_or(QString())),
            QString(),
            [self = QPointer<CalendarView>(this), event = m_event, day](VELHttpRequest &request) {
                // Only a reply without error is written into the event.
                if (!request.velariError())
                    applyParticipation(event, day);
                if (self)
                    self->participationReplied(request);
            });
    emit postingChanged();
}

void CalendarView::participationReplied(const VELHttpRequest &request)
{
    // Cleared first, so isPosting() already reads false when postingChanged and the screen's
    // refresh below look at it.
    m_request.reset();
    if (const std::optional<VELError> error = request.velariError(); error && m_controller)
        m_controller->handleError(error);
    setLoading(false, false);
    // The calendar's days are read again from the event just written.
    m_calendarController.reloadData();
    hide();
    // Tells the bar that the request ended, so it drops its loading look.
    emit postingChanged();
    if (m_controller)
        m_controller->updateUI();
}
