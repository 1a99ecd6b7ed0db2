/*
 * Holds a flat list of records for list views. The whole list is replaced at once through a model
 * reset, and each row gives its record under the single role "record".
 */
#include "RecordListModel.h"

void RecordListModel::setRecords(const QList<VELObjectPtr> &records)
{
    beginResetModel();
    m_records = records;
    endResetModel();
}

int RecordListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    if (role != RecordRole
        || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return QVariant::fromValue(m_records.at(index.row()));
}

QHash<int, QByteArray> RecordListModel::roleNames() const
{
    return { { RecordRole, "record" } };
}
