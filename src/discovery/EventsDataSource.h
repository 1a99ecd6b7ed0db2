#pragma once

#include "PullRefreshDataSource.h"

#include "api/VELEvent.h"

// Event rows of 156 points; a selected row opens its event's detail screen.
class EventsDataSource : public PullRefreshDataSource
{
    Q_OBJECT

public:
    static constexpr qreal kRowHeight = 156;

    explicit EventsDataSource(ScrollViewControllerProtocol *controller, QObject *parent = nullptr);

    // Set by the owner before the first rows show.
    bool hasCategoryLabel() const { return m_hasCategoryLabel; }
    void setHasCategoryLabel(bool has) { m_hasCategoryLabel = has; }
    bool hasParticipateDate() const { return m_hasParticipateDate; }
    void setHasParticipateDate(bool has) { m_hasParticipateDate = has; }

    VELEventPtr eventAt(int row) const;

    qreal heightForRow(VELTableView *table, int row) override;
    // Fills an EventListCell; a new one first gets the category and participation-day flags.
    void prepareCell(VELTableView *table, int row, QObject *cell) override;
    void didSelectRow(VELTableView *table, int row) override;

protected:
    // The screen whose navigation stack shows the event.
    virtual EVBaseViewController *hostScreen() const;

private:
    bool m_hasCategoryLabel = false;
    bool m_hasParticipateDate = false;
};
