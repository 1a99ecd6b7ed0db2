/*
 * Works out an event's available days in the device's time zone from the shared clock, and hands
 * them to the month calendar as day starts. Everything comes from the event itself, so loading
 * finishes at once.
 */
#include "EventCalendarDataSource.h"

#include "platform/Clock.h"

#include <algorithm>

QDate EventCalendarDataSource::firstAvailableDay() const
{
    if (!m_event || !m_event->beginTime().isValid() || !m_event->endTime().isValid())
        return {};
    // The later of now and the beginning, converted to local time before its date is taken.
    return std::max(Clock::now(), m_event->beginTime()).toTimeZone(Clock::timeZone()).date();
}

QDate EventCalendarDataSource::lastAvailableDay() const
{
    if (!m_event || !m_event->beginTime().isValid() || !m_event->endTime().isValid())
        return {};
    // Going back one second puts an end at exactly midnight on the previous day: an end at 00:00
    // on the 5th gives the 4th, while 00:01 gives the 5th.
    return m_event->endTime().addSecs(-1).toTimeZone(Clock::timeZone()).date();
}

bool EventCalendarDataSource::isAvailableDay(QDate day) const
{
    const QDate first = firstAvailableDay();
    return first.isValid() && day >= first && day <= lastAvailableDay();
}

QList<QDateTime> EventCalendarDataSource::markedDates() const
{
    const QDate first = firstAvailableDay();
    return first.isValid() ? markedDatesFromDate(first, lastAvailableDay()) : QList<QDateTime>();
}

void EventCalendarDataSource::loadDatesFromDate(QDate, QDate, const std::function<void()> &loaded)
{
    // Nothing is fetched, so the callback runs straight away.
    loaded();
}

QList<QDateTime> EventCalendarDataSource::markedDatesFromDate(QDate from, QDate to) const
{
    QList<QDateTime> days;
    const QDate first = firstAvailableDay();
    if (!first.isValid())
        return days;
    const QDate last = std::min(to, lastAvailableDay());
    const QTimeZone zone = Clock::timeZone();
    // The requested range is clamped to the available one; when from is after the last day, the
    // list comes back empty.
    for (QDate day = std::max(from, first); day <= last; day = day.addDays(1))
        days << day.startOfDay(zone);
    return days;
}
