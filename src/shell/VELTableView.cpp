/*
 * Forwards QML's questions about row heights, headers, cells and taps to the table delegate,
 * falling back to 44-point rows and no headers without one. The delegate is registered as the
 * scroll delegate too, so it is dropped once its object is destroyed.
 */
#include "VELTableView.h"

VELTableView::VELTableView(QObject *parent) : VELScrollView(parent) { }

void VELTableView::setDataSource(QAbstractItemModel *model)
{
    if (m_dataSource == model)
        return;
    m_dataSource = model;
    emit dataSourceChanged();
}

void VELTableView::setTableDelegate(VELTableViewDelegate *delegate, QObject *object)
{
    m_tableDelegate = delegate;
    setDelegate(delegate, object);
}

// Only the selected row can be deselected; the animation flag is ignored.
void VELTableView::deselectRow(int row, bool)
{
    if (m_selectedRow != row)
        return;
    m_selectedRow = -1;
    emit selectedRowChanged();
}

qreal VELTableView::heightForRow(int row)
{
    return tableDelegate() ? tableDelegate()->heightForRow(this, row) : 44;
}

qreal VELTableView::heightForHeaderInSection(int section)
{
    return tableDelegate() ? tableDelegate()->heightForHeaderInSection(this, section) : 0;
}

QString VELTableView::titleForHeaderInSection(int section)
{
    return tableDelegate() ? tableDelegate()->titleForHeaderInSection(this, section) : QString();
}

void VELTableView::prepareCell(QObject *cell, int row)
{
    if (tableDelegate() && cell)
        tableDelegate()->prepareCell(this, row, cell);
}

void VELTableView::selectRow(int row)
{
    // Emits even when the row is already selected.
    m_selectedRow = row;
    emit selectedRowChanged();
    if (tableDelegate())
        tableDelegate()->didSelectRow(this, row);
}
