#pragma once

#include "api/VELEvent.h"
#include "shell/MonthCalendarDataSource.h"

// The days of an event one can still go on: from today (or the first day, if later) to the
// event's last day. An event ending at midnight ends on the day before.
class EventCalendarDataSource : public MonthCalendarDataSource
{
public:
    VELEventPtr event() const { return m_event; }
    void setEvent(const VELEventPtr &event) { m_event = event; }

    // The first and the last day one can go on; invalid when the event has no beginning or end.
    QDate firstAvailableDay() const;
    QDate lastAvailableDay() const;
    bool isAvailableDay(QDate day) const;
    // Every available day, as the start of the day in the device's time zone.
    QList<QDateTime> markedDates() const;

    void loadDatesFromDate(QDate from, QDate to, const std::function<void()> &loaded) override;
    QList<QDateTime> markedDatesFromDate(QDate from, QDate to) const override;

private:
    VELEventPtr m_event;
};
