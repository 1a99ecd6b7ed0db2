/*
 * Turns the inherited row list into event rows of one fixed height and fills EventListCell views.
 * On selection it pushes the event's detail screen onto the navigation stack of hostScreen, which
 * subclasses can replace.
 */
#include "EventsDataSource.h"

#include "EventListCell.h"

#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"

EventsDataSource::EventsDataSource(ScrollViewControllerProtocol *controller, QObject *parent)
    : PullRefreshDataSource(controller, parent)
{ }

VELEventPtr EventsDataSource::eventAt(int row) const
{
    // A row outside the list, or an item that is not a VELEvent, gives null.
    return row >= 0 && row < m_dataArray.size()
            ? std::dynamic_pointer_cast<VELEvent>(m_dataArray.at(row))
            : nullptr;
}

qreal EventsDataSource::heightForRow(VELTableView *, int)
{
    return kRowHeight;
}

void EventsDataSource::prepareCell(VELTableView *, int row, QObject *cell)
{
    auto *eventCell = qobject_cast<EventListCell *>(cell);
    if (!eventCell)
        return;
    // A row view that has never shown an event is new.
    if (!eventCell->event()) {
        // The flags are applied only to fresh views, so changing them after views exist leaves
        // those views as they are.
        eventCell->setHasCategory(m_hasCategoryLabel);
        eventCell->setHasParticipateDate(m_hasParticipateDate);
    }
    eventCell->setEvent(eventAt(row));
}

void EventsDataSource::didSelectRow(VELTableView *table, int row)
{
    if (const VELEventPtr event = eventAt(row)) {
        EVBaseViewController *host = hostScreen();
        NavigationController *navigation = host ? host->navigationController() : nullptr;
        // The factory is asked only when a navigation stack exists.
        EVBaseViewController *detail = navigation
                ? EVControllerFactory::sharedInstance().eventControllerWithEvent(event)
                : nullptr;
        if (detail) {
            detail->setHidesBottomBarWhenPushed(true);
            navigation->push(detail, true);
        }
    }
    // The row is deselected whether or not a detail screen opened.
    table->deselectRow(row, true);
}

EVBaseViewController *EventsDataSource::hostScreen() const
{
    return dynamic_cast<EVBaseViewController *>(controller());
}
