#pragma once

#include "discovery/PullRefreshDataSource.h"

#include "api/VELTicket.h"

// The bought tickets, a row of 80 points each; a selected row opens its ticket screen.
class TicketsDataSource : public PullRefreshDataSource
{
    Q_OBJECT

public:
    static constexpr qreal kRowHeight = 80;

    using PullRefreshDataSource::PullRefreshDataSource;

    VELTicketPtr ticketAt(int row) const;

    qreal heightForRow(VELTableView *table, int row) override;
    void prepareCell(VELTableView *table, int row, QObject *cell) override;
    void didSelectRow(VELTableView *table, int row) override;
};
