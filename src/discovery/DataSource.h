#pragma once

#include "ScrollViewControllerProtocol.h"

#include "api/VELObject.h"
#include "shell/VELTableView.h"

#include <QAbstractListModel>
#include <QList>

#include <optional>

// The rows of a list and where the next page starts. It answers the list's questions (sections,
// rows, heights, row views, selection) and never loads anything itself: it asks its owner.
class DataSource : public QAbstractListModel, public VELTableViewDelegate
{
    Q_OBJECT

public:
    enum Role { RecordRole = Qt::UserRole + 1, SectionRole };

    // One page of a paged reply: its place in the whole list and its rows.
    struct PagedRecord
    {
        qint64 start = 0;
        qint64 count = 0;
        qint64 total = 0;
        QList<VELObjectPtr> items;

        // The reply text read as a page of ArrayT (VELEventArray and its kin); none when it
        // does not read.
        template<typename ArrayT>
        static std::optional<PagedRecord> read(const QString &text)
        {
            const std::shared_ptr<ArrayT> array = ArrayT::objectWithString(text);
            if (!array)
                return std::nullopt;
            PagedRecord page{ array->start(), array->count(), array->total(), {} };
            for (const auto &item : array->objectArray())
                page.items.append(item);
            return page;
        }
    };

    explicit DataSource(ScrollViewControllerProtocol *controller, QObject *parent = nullptr);

    ScrollViewControllerProtocol *controller() const { return m_controller; }
    virtual void setController(ScrollViewControllerProtocol *controller)
    {
        m_controller = controller;
    }

    QList<VELObjectPtr> dataArray() const { return m_dataArray; }
    virtual void setDataArray(const QList<VELObjectPtr> &rows);
    virtual void appendObjects(const QList<VELObjectPtr> &rows);
    std::optional<qint64> nextStart() const { return m_nextStart; }
    void setNextStart(std::optional<qint64> start) { m_nextStart = start; }
    bool hasNextPage() const { return m_hasNextPage; }
    void setHasNextPage(bool hasNext) { m_hasNextPage = hasNext; }
    // Takes a page: the rows (appended, or in place of the old ones) and where the next starts.
    void applyPage(const PagedRecord &page, bool append);

    virtual int numberOfSections() const { return 1; }
    virtual int numberOfRowsInSection(int section) const;
    // The section of a row of dataArray.
    virtual int sectionOfRow(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void didSelectRow(VELTableView *table, int row) override;

protected:
    QList<VELObjectPtr> m_dataArray;

private:
    ScrollViewControllerProtocol *m_controller = nullptr;
    std::optional<qint64> m_nextStart;
    bool m_hasNextPage = true;
};
