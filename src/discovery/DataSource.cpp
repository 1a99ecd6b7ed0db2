/*
 * Implements the list model over m_dataArray. A whole new list goes through a model reset, and
 * more rows go through a row insert at the end, so views attached to the model see each change.
 * applyPage picks one of the two and records where the next page starts and whether one remains.
 */
#include "DataSource.h"

DataSource::DataSource(ScrollViewControllerProtocol *controller, QObject *parent)
    : QAbstractListModel(parent), m_controller(controller)
{ }

void DataSource::setDataArray(const QList<VELObjectPtr> &rows)
{
    beginResetModel();
    m_dataArray = rows;
    endResetModel();
}

void DataSource::appendObjects(const QList<VELObjectPtr> &rows)
{
    // An empty list would give a last row before the first, so nothing is inserted and no signals
    // go out.
    if (rows.isEmpty())
        return;
    // The new rows take the indices from the old size onward: 10 old rows and 5 new give rows 10
    // to 14.
    beginInsertRows({}, int(m_dataArray.size()), int(m_dataArray.size() + rows.size() - 1));
    m_dataArray.append(rows);
    endInsertRows();
}

void DataSource::applyPage(const PagedRecord &page, bool append)
{
    // Example: start 20, count 20 and total 45 give a next start of 40 and a next page; with total
    // 40 the sum equals the total and hasNextPage goes false.
    m_nextStart = page.start + page.count;
    m_hasNextPage = page.start + page.count < page.total;
    if (append)
        appendObjects(page.items);
    else
        setDataArray(page.items);
}

int DataSource::numberOfRowsInSection(int section) const
{
    return section == 0 ? int(m_dataArray.size()) : 0;
}

int DataSource::sectionOfRow(int) const
{
    return 0;
}

int DataSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_dataArray.size());
}

QVariant DataSource::data(const QModelIndex &index, int role) const
{
    // Rejects indices out of range or with a parent, since the model is flat.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case RecordRole: return QVariant::fromValue(m_dataArray.at(index.row()));
    case SectionRole: return QString::number(sectionOfRow(index.row()));
    default: return {};
    }
}

QHash<int, QByteArray> DataSource::roleNames() const
{
    return { { RecordRole, "record" }, { SectionRole, "section" } };
}

void DataSource::didSelectRow(VELTableView *table, int row)
{
    // A tap on a row only takes the selection off it again.
    table->deselectRow(row, true);
}
