#pragma once

#include "api/VELObject.h"

#include <QAbstractListModel>

// A plain list of records for a list view (for example search results).
class RecordListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { RecordRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;

    QList<VELObjectPtr> records() const { return m_records; }
    void setRecords(const QList<VELObjectPtr> &records);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<VELObjectPtr> m_records;
};
