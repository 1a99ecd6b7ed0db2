/*
 * Owns an event day data source and a month calendar side by side, and points the calendar at the
 * data source. Both are members, so the calendar's source lives exactly as long as the controller;
 * callers reach either one directly or through the date helpers that pass through to the calendar.
 */
#pragma once

#include "EventCalendarDataSource.h"

#include "shell/MonthCalendarView.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The month calendar of an event's days: its data source marks the days one can go on.
class EventCalendarController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the calendar overlay")
    Q_PROPERTY(MonthCalendarView *calendar READ calendar CONSTANT)

public:
    explicit EventCalendarController(QObject *parent = nullptr);

    VELEventPtr event() const { return m_dataSource.event(); }
    void setEvent(const VELEventPtr &event);
    MonthCalendarView *calendar() { return &m_calendar; }
    EventCalendarDataSource *dataSource() { return &m_dataSource; }

    QDate selectedDate() const { return m_calendar.selectedDate(); }
    void setSelectedDate(QDate day) { m_calendar.setSelectedDate(day); }
    void reloadData() { m_calendar.reloadData(); }

private:
    // Declared before the calendar, so it is built before the calendar that points to it and
    // destroyed after it.
    EventCalendarDataSource m_dataSource;
    MonthCalendarView m_calendar;
};
