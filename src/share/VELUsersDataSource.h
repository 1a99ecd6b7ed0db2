#pragma once

#include "discovery/PullRefreshDataSource.h"

// The accounts of a users list: rows without a follow button; a tapped row opens the same list
// for that account.
class VELUsersDataSource : public PullRefreshDataSource
{
    Q_OBJECT

public:
    using PullRefreshDataSource::PullRefreshDataSource;

    // A page of the service's account list (a bare array): the rows, where the next page starts
    // (pages count from 1, none meaning the first) and whether one may follow (a full page).
    static std::optional<PagedRecord> readPage(const QString &text, std::optional<qint64> page);
    static constexpr int kPageSize = 20;

    qreal heightForRow(VELTableView *table, int row) override;
    void prepareCell(VELTableView *table, int row, QObject *cell) override;
    void didSelectRow(VELTableView *table, int row) override;
};
