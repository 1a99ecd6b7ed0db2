#pragma once

#include "VELScrollView.h"

#include <QAbstractItemModel>
#include <QPointer>

class VELTableView;

// What a table list asks of whoever feeds it, beyond its model's rows.
class VELTableViewDelegate : public VELScrollViewDelegate
{
public:
    virtual qreal heightForRow(VELTableView *, int /*row*/) { return 44; }
    virtual qreal heightForHeaderInSection(VELTableView *, int /*section*/) { return 0; }
    virtual QString titleForHeaderInSection(VELTableView *, int /*section*/) { return {}; }
    // A row view is about to show the row: a new one, or a reused one given another row.
    virtual void prepareCell(VELTableView *, int /*row*/, QObject * /*cell*/) { }
    virtual void didSelectRow(VELTableView *, int /*row*/) { }
};

// A vertical list of rows: a scroll view whose rows come from a model (the data source) and
// whose row views QML makes, asking the delegate for heights and filling each row view through it.
class VELTableView : public VELScrollView
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Lists are made by their screens")
    Q_PROPERTY(QAbstractItemModel *dataSource READ dataSource NOTIFY dataSourceChanged)
    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY selectedRowChanged)

public:
    explicit VELTableView(QObject *parent = nullptr);

    QAbstractItemModel *dataSource() const { return m_dataSource; }
    void setDataSource(QAbstractItemModel *model);
    VELTableViewDelegate *tableDelegate() const { return delegate() ? m_tableDelegate : nullptr; }
    // The delegate also watches the scrolling; it is forgotten when its object goes.
    void setTableDelegate(VELTableViewDelegate *delegate, QObject *object);

    int selectedRow() const { return m_selectedRow; }
    void deselectRow(int row, bool animated = true);

    Q_INVOKABLE qreal heightForRow(int row);
    Q_INVOKABLE qreal heightForHeaderInSection(int section);
    Q_INVOKABLE QString titleForHeaderInSection(int section);
    Q_INVOKABLE void prepareCell(QObject *cell, int row);
    // A tap on a row.
    Q_INVOKABLE void selectRow(int row);

signals:
    void dataSourceChanged();
    void selectedRowChanged();

private:
    QPointer<QAbstractItemModel> m_dataSource;
    VELTableViewDelegate *m_tableDelegate = nullptr;
    int m_selectedRow = -1;
};
