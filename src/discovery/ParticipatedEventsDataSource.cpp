/*
 * Lists the events the user took part in, re-sorted with sortedEvents on every set or append. A
 * second section of past events appears when any event's participate date falls before the start
 * of today. Section counts and each row's section come from pastCount, which treats the last
 * pastCount rows of the array as section 1. Cells in that section are marked expired.
 */
#include "ParticipatedEventsDataSource.h"

#include "EventListCell.h"
#include "VELDateUtils.h"

#include "platform/Clock.h"

#include <algorithm>

ParticipatedEventsDataSource::ParticipatedEventsDataSource(ScrollViewControllerProtocol *controller,
                                                           QObject *parent)
    : EventsDataSource(controller, parent)
{
    setHasCategoryLabel(true);
    setHasParticipateDate(true);
}

void ParticipatedEventsDataSource::setDataArray(const QList<VELObjectPtr> &rows)
{
    EventsDataSource::setDataArray(VELDateUtils::sortedEvents(rows));
}

void ParticipatedEventsDataSource::appendObjects(const QList<VELObjectPtr> &rows)
{
    // Appending goes through setDataArray so the whole list is sorted again.
    setDataArray(m_dataArray + rows);
}

int ParticipatedEventsDataSource::pastCount() const
{
    // Dates are compared with the start of today, so an event dated today still counts as current.
    const QDateTime today = VELDateUtils::beginOfDate(Clock::now());
    return int(
            std::count_if(m_dataArray.cbegin(), m_dataArray.cend(), [&](const VELObjectPtr &row) {
                // Rows that are not events, or that have no valid date, count as current.
                const auto *event = dynamic_cast<const VELEvent *>(row.get());
                const QDateTime day = event ? event->participateDate() : QDateTime();
                return day.isValid() && day < today;
            }));
}

int ParticipatedEventsDataSource::numberOfSections() const
{
    // The past section exists only when it has rows.
    return pastCount() > 0 ? 2 : 1;
}

int ParticipatedEventsDataSource::numberOfRowsInSection(int section) const
{
    const int past = pastCount();
    // Example: with 5 rows and 2 past, section 0 has 3 rows, section 1 has 2, and any other
    // section has 0.
    return section == 0 ? int(m_dataArray.size()) - past : section == 1 ? past : 0;
}

int ParticipatedEventsDataSource::sectionOfRow(int row) const
{
    // With 5 rows and 2 past, rows 3 and 4 fall in section 1.
    return row >= int(m_dataArray.size()) - pastCount() ? 1 : 0;
}

qreal ParticipatedEventsDataSource::heightForHeaderInSection(VELTableView *, int section)
{
    return section == 1 ? kPastHeaderHeight : 0;
}

QString ParticipatedEventsDataSource::titleForHeaderInSection(VELTableView *, int section)
{
    return section == 1 ? kPastHeaderTitle : QString();
}

void ParticipatedEventsDataSource::prepareCell(VELTableView *table, int row, QObject *cell)
{
    EventsDataSource::prepareCell(table, row, cell);
    // Only cells of the past section are marked expired.
    if (auto *eventCell = qobject_cast<EventListCell *>(cell))
        eventCell->setHasExpired(sectionOfRow(row) == 1);
}
