/*
 * Puts the data source into the month calendar and reloads the calendar whenever the event
 * changes.
 */
#include "EventCalendarController.h"

EventCalendarController::EventCalendarController(QObject *parent) : QObject(parent)
{
    m_calendar.setDataSource(&m_dataSource);
}

void EventCalendarController::setEvent(const VELEventPtr &event)
{
    m_dataSource.setEvent(event);
    m_calendar.reloadData();
}
