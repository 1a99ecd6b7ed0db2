/*
 * A table data source for bought tickets. Every row has the fixed height, and each cell is given
 * the ticket of its row. A tap pushes that ticket's screen onto the owning screen's navigation
 * stack.
 */
#include "TicketsDataSource.h"

#include "TicketListCell.h"

#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"

VELTicketPtr TicketsDataSource::ticketAt(int row) const
{
    // Null when the row's item is not a VELTicket.
    return std::dynamic_pointer_cast<VELTicket>(m_dataArray.value(row));
}

qreal TicketsDataSource::heightForRow(VELTableView *, int)
{
    return kRowHeight;
}

void TicketsDataSource::prepareCell(VELTableView *, int row, QObject *cell)
{
    if (auto *ticketCell = qobject_cast<TicketListCell *>(cell))
        ticketCell->setTicket(ticketAt(row));
}

void TicketsDataSource::didSelectRow(VELTableView *table, int row)
{
    // Nothing is pushed when the controller is not a screen with a navigation stack, or when the
    // factory makes no screen. The row is deselected in every case.
    auto *screen = dynamic_cast<EVBaseViewController *>(controller());
    NavigationController *navigation = screen ? screen->navigationController() : nullptr;
    if (const VELTicketPtr ticket = ticketAt(row); ticket && navigation) {
        if (EVBaseViewController *detail
            = EVControllerFactory::sharedInstance().ticketControllerWithTicket(ticket)) {
            detail->setHidesBottomBarWhenPushed(true);
            navigation->push(detail, true);
        }
    }
    table->deselectRow(row, true);
}
