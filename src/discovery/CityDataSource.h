#pragma once

#include "PullRefreshDataSource.h"
#include "RecordListModel.h"

#include "api/VELLoc.h"

// The city chooser's rows: the current city first, then the last city chosen elsewhere, then the
// loaded cities without repeats; and the search results, shown by a second list. Selecting a city
// in either list makes it the chosen city.
class CityDataSource : public PullRefreshDataSource
{
    Q_OBJECT

public:
    static constexpr qreal kRowHeight = 40;
    static inline const QString kReuseIdentifier = QStringLiteral("CityListCell");

    // Reads the last city chosen elsewhere.
    explicit CityDataSource(ScrollViewControllerProtocol *controller, QObject *parent = nullptr);

    QList<VELLocPtr> displayingCities() const { return m_displayingCities; }
    QList<VELLocPtr> searchCities() const { return m_searchCities; }
    void setSearchCities(const QList<VELLocPtr> &cities);
    VELLocPtr cacheCity() const { return m_cacheCity; }
    // The results list and its rows.
    void setSearchResultsTable(VELTableView *table) { m_searchTable = table; }
    RecordListModel *searchResultsModel() { return &m_searchModel; }

    void setDataArray(const QList<VELObjectPtr> &rows) override;
    void appendObjects(const QList<VELObjectPtr> &rows) override;
    // Lays the rows out again (the current or chosen city changed).
    void reloadData();

    int numberOfRowsInSection(int section) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    qreal heightForRow(VELTableView *table, int row) override;
    void prepareCell(VELTableView *table, int row, QObject *cell) override;
    void didSelectRow(VELTableView *table, int row) override;

    void scrollViewWillBeginDragging(VELScrollView *view) override;
    void scrollViewDidScroll(VELScrollView *view) override;
    void scrollViewDidEndDragging(VELScrollView *view, bool willDecelerate) override;

private:
    VELLocPtr cityAt(VELTableView *table, int row) const;
    void computeDisplayingCities();
    void chooseCity(const VELLocPtr &city);

    QList<VELLocPtr> m_displayingCities;
    QList<VELLocPtr> m_searchCities;
    VELLocPtr m_cacheCity;
    VELTableView *m_searchTable = nullptr;
    RecordListModel m_searchModel;
};
