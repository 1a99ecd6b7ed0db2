#pragma once

#include "EventsDataSource.h"

// The participated events, kept in participation-day order: upcoming and undated ones first,
// then, in a second section under an "expired" header, the past ones.
class ParticipatedEventsDataSource : public EventsDataSource
{
    Q_OBJECT

public:
    static constexpr qreal kPastHeaderHeight = 30;
    static inline const QString kPastHeaderTitle = QStringLiteral("已过期");

    explicit ParticipatedEventsDataSource(ScrollViewControllerProtocol *controller,
                                          QObject *parent = nullptr);

    void setDataArray(const QList<VELObjectPtr> &rows) override;
    // The order may change, so the rows are laid out again.
    void appendObjects(const QList<VELObjectPtr> &rows) override;

    int pastCount() const;
    int numberOfSections() const override;
    int numberOfRowsInSection(int section) const override;
    int sectionOfRow(int row) const override;

    qreal heightForHeaderInSection(VELTableView *table, int section) override;
    QString titleForHeaderInSection(VELTableView *table, int section) override;
    void prepareCell(VELTableView *table, int row, QObject *cell) override;
};
