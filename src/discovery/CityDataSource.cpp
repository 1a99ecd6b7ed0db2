/*
 * Supplies the city chooser's rows to two tables. The main list is rebuilt on each data change
 * from three sources, with repeats dropped: the current city, the last city chosen that was not
 * the current one (kept in the file cache), and the loaded rows. The results list shows the search
 * cities through a separate record model. Selecting a row in either list makes that city the
 * chosen city and pops the screen. Scroll callbacks from the results list are not passed on.
 */
#include "CityDataSource.h"

#include "CityListCell.h"

#include "platform/LocalizedStrings.h"
#include "platform/Reachability.h"
#include "shell/NavigationController.h"
#include "stat/VELEventLogger.h"
#include "storage/AppContext.h"
#include "storage/VELFileCache.h"

namespace {

// Compares the cities' values, not the pointers; a null on either side never matches.
bool sameCity(const VELLocPtr &a, const VELLocPtr &b)
{
    return a && b && *a == *b;
}

} // namespace

CityDataSource::CityDataSource(ScrollViewControllerProtocol *controller, QObject *parent)
    : PullRefreshDataSource(controller, parent),
      m_cacheCity(VELLoc::objectWithString(VELFileCache::cacheCityFileStr()))
{
    computeDisplayingCities();
}

void CityDataSource::setSearchCities(const QList<VELLocPtr> &cities)
{
    m_searchCities = cities;
    m_searchModel.setRecords({ cities.cbegin(), cities.cend() });
}

void CityDataSource::setDataArray(const QList<VELObjectPtr> &rows)
{
    // Rebuilt between the reset's begin and end, so views never read a half-changed list.
    beginResetModel();
    m_dataArray = rows;
    computeDisplayingCities();
    endResetModel();
}

void CityDataSource::appendObjects(const QList<VELObjectPtr> &rows)
{
    // Appended pages also go through a full reset and rebuild.
    setDataArray(m_dataArray + rows);
}

void CityDataSource::reloadData()
{
    // Same rows laid out again, which picks up a changed current, cached or chosen city.
    setDataArray(m_dataArray);
}

void CityDataSource::computeDisplayingCities()
{
    QList<VELLocPtr> cities;
    // Skips nulls and any city equal to one already added, so the first occurrence wins. For
    // example, a cached city equal to the current city shows once, on top.
    auto add = [&cities](const VELLocPtr &city) {
        if (city && std::none_of(cities.cbegin(), cities.cend(), [&city](const VELLocPtr &shown) {
                return sameCity(shown, city);
            }))
            cities.append(city);
    };
    add(AppContext::sharedInstance().currentCity());
    add(m_cacheCity);
    for (const VELObjectPtr &row : std::as_const(m_dataArray))
        add(std::dynamic_pointer_cast<VELLoc>(row));
    m_displayingCities = cities;
}

int CityDataSource::numberOfRowsInSection(int section) const
{
    return section == 0 ? int(m_displayingCities.size()) : 0;
}

int CityDataSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_displayingCities.size());
}

QVariant CityDataSource::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Answers from the deduplicated list, not the raw rows, so row numbers match what the table
    // shows.
    if (role == RecordRole)
        return QVariant::fromValue(VELObjectPtr(m_displayingCities.at(index.row())));
    return DataSource::data(index, role);
}

VELLocPtr CityDataSource::cityAt(VELTableView *table, int row) const
{
    const QList<VELLocPtr> &cities
            = table && table == m_searchTable ? m_searchCities : m_displayingCities;
    return row >= 0 && row < cities.size() ? cities.at(row) : nullptr;
}

qreal CityDataSource::heightForRow(VELTableView *, int)
{
    return kRowHeight;
}

void CityDataSource::prepareCell(VELTableView *table, int row, QObject *cell)
{
    auto *cityCell = qobject_cast<CityListCell *>(cell);
    const VELLocPtr city = cityAt(table, row);
    if (!cityCell || !city)
        return;
    const AppContext &context = AppContext::sharedInstance();
    // The suffix goes only on the main list's first row, and only when that row is the current
    // city, which the rebuild always puts first when it exists.
    const bool gps = table != m_searchTable && row == 0 && sameCity(city, context.currentCity());
    cityCell->setTitleText(gps ? QStringLiteral("%1 (GPS)").arg(city->name()) : city->name());
    cityCell->setHasCheckImage(sameCity(city, context.choosedCity()));
}

void CityDataSource::didSelectRow(VELTableView *table, int row)
{
    auto *screen = dynamic_cast<EVBaseViewController *>(controller());
    // Offline, the error is shown but the choice still goes through.
    if (!Reachability::sharedInstance().isReachable() && screen)
        screen->showErrorWithStatus(LocalizedStrings::text("lsConnectionFailureError"));
    const VELLocPtr city = cityAt(table, row);
    if (!city)
        return table->deselectRow(row, true);
    // Picking the already chosen city skips storing and logging but still leaves the screen.
    if (!sameCity(city, AppContext::sharedInstance().choosedCity())) {
        chooseCity(city);
        if (!city->name().isEmpty())
            VELEventLogger::event(QStringLiteral("ChooseCityPage"), city->name());
    }
    // The chosen city again is a choice too: the user is done here (offline, the only way out
    // may be this row).
    if (NavigationController *navigation = screen ? screen->navigationController() : nullptr)
        navigation->pop(true);
    table->deselectRow(row, true);
}

void CityDataSource::chooseCity(const VELLocPtr &city)
{
    AppContext &context = AppContext::sharedInstance();
    // The current city is never stored as the cache city, so the cache keeps only a choice that
    // differs from it.
    if (!sameCity(city, context.currentCity())) {
        m_cacheCity = city;
        VELFileCache::saveCacheCityFileStr(city->string());
    }
    context.setChoosedCity(city);
    // The new cache city joins the rows and the check mark moves.
    reloadData();
}

// Paging gestures belong to the main list only.
void CityDataSource::scrollViewWillBeginDragging(VELScrollView *view)
{
    if (view != m_searchTable)
        PullRefreshDataSource::scrollViewWillBeginDragging(view);
}

void CityDataSource::scrollViewDidScroll(VELScrollView *view)
{
    if (view != m_searchTable)
        PullRefreshDataSource::scrollViewDidScroll(view);
}

void CityDataSource::scrollViewDidEndDragging(VELScrollView *view, bool willDecelerate)
{
    if (view != m_searchTable)
        PullRefreshDataSource::scrollViewDidEndDragging(view, willDecelerate);
}
