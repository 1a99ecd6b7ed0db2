/*
 * Serves one event's card to QML. Every text property reads the event afresh, and the event's
 * changed signal is passed on as the card's own, so all of them re-read together. Taps go to the
 * touch delegate when one is set.
 */
#include "EventSlideView.h"

#include "EventStatusStamp.h"
#include "VELDateUtils.h"

#include "platform/Clock.h"
#include "platform/LocalizedStrings.h"

EventSlideView::EventSlideView(const VELEventPtr &event, bool tall, QObject *parent)
    : VELView(parent), m_event(event), m_tall(tall)
{
    connect(m_event.get(), &VELObject::changed, this, &EventSlideView::changed);
}

const char *EventSlideView::badgeKey(const QDateTime &begin, const QDateTime &end)
{
    const QDateTime now = Clock::now();
    // Checks run in order and the first match wins: a one-day event today, next weekend, tomorrow,
    // running now, not yet begun, else finished. For example, an event begun yesterday and ending
    // next month gives lsCurrently when none of the first three match.
    if (VELDateUtils::isOneDayWithBeginTime(begin, end) && VELDateUtils::isToday(begin))
        return "lsIsToday";
    if (VELDateUtils::isNextWeekend(begin))
        return "lsIsWeekend";
    if (VELDateUtils::isTomorrow(begin))
        return "lsIsTomorrow";
    if (begin.isValid() && end.isValid() && begin < now && now < end)
        return "lsCurrently";
    if (begin.isValid() && now < begin)
        return "lsImmediately";
    return "lsIsFinished";
}

QString EventSlideView::badgeText() const
{
    return LocalizedStrings::text(badgeKey(m_event->beginTime(), m_event->endTime()));
}

QString EventSlideView::stampImageKey() const
{
    return eventStatusStampKey(*m_event);
}

QString EventSlideView::timeText() const
{
    return VELDateUtils::timeDisplayStringWithBeginTime(m_event->beginTime(), m_event->endTime());
}

QString EventSlideView::wishersText() const
{
    return QString::number(m_event->wisherCount()) + LocalizedStrings::text("lsEventsWishers");
}

QString EventSlideView::participantsText() const
{
    return QString::number(m_event->participantCount())
            + LocalizedStrings::text("lsEventsParticipants");
}

void EventSlideView::touched()
{
    if (m_touchDelegate)
        m_touchDelegate->viewDidTouch(this);
}
