/*
 * Runs the city chooser screen. The constructor wires both tables to one data source: the main
 * list reads rows from the data source itself, and the results list reads them from its search
 * model. A paged loader fetches city pages into that data source. On first load, a stored list
 * that has cities fills the screen without any request. Each change of the search text cancels any
 * search in flight and sends a new one, whose answer becomes the search cities.
 */
#include "ChooseCityController.h"

#include "api/VELLocArray.h"
#include "api/VELService.h"
#include "api/VelariQueryCity.h"
#include "platform/LocalizedStrings.h"
#include "stat/VELEventLogger.h"
#include "storage/VELFileCache.h"

ChooseCityController::ChooseCityController(QObject *parent)
    : EVBaseViewController(QUrl(QStringLiteral("qrc:/Velari/Discovery/ChooseCityView.qml")), parent)
{
    m_table.setDataSource(&m_dataSource);
    m_table.setTableDelegate(&m_dataSource, &m_dataSource);
    m_searchTable.setDataSource(m_dataSource.searchResultsModel());
    m_searchTable.setTableDelegate(&m_dataSource, &m_dataSource);
    // Lets the data source tell the results table from the main one when it picks rows, marks
    // cells and passes scroll callbacks on.
    m_dataSource.setSearchResultsTable(&m_searchTable);
    // Each page reads the search text at the time it is requested: empty text pages through all
    // cities, otherwise the search query is sent.
    m_loader = PagedListLoader::make<VELLocArray>(
            this, &m_dataSource, [this](std::optional<qint64> start) {
                VELEventLogger::event(QStringLiteral("ChooseCityPage"), QStringLiteral("search"));
                return m_searchText.isEmpty()
                        ? VelariQueryCity::queryForCitiesWithStartIndex(start)
                        : VelariQueryCity::queryForSearchCitiesWithKey(m_searchText, start);
            });
    m_loader->setPageHandler(
            [this](const QString &text, const DataSource::PagedRecord &page, bool appended) {
                // Only a first, unfiltered page with at least one city replaces the stored list,
                // so searches, later pages and empty answers never overwrite it.
                if (!appended && m_searchText.isEmpty() && !page.items.isEmpty())
                    VELFileCache::saveMyCitiesFileStr(text);
            });
}

ChooseCityController::~ChooseCityController()
{
    // The pending search's reply handler uses this controller, so the search goes with it.
    if (m_searchRequest)
        m_searchRequest->cancel();
}

void ChooseCityController::viewDidLoad()
{
    setTitle(LocalizedStrings::text("lsChooseCityTitle"));
    const std::optional<DataSource::PagedRecord> stored
            = DataSource::PagedRecord::read<VELLocArray>(VELFileCache::myCitiesFileStr());
    if (stored && !stored->items.isEmpty()) {
        m_dataSource.setDataArray(stored->items);
        // Paging resumes after the stored rows; a stored start of 0 with a count of 20 makes the
        // next page begin at 20.
        m_dataSource.setNextStart(stored->start + stored->count);
        return;
    }
    startLoading();
    loadData();
}

void ChooseCityController::viewDidAppear()
{
    // Nothing to restore before the screen has first been hidden.
    if (!m_savedSearchTerm)
        return;
    setSearchActive(m_searchWasActive);
    // When the text is still the same, setSearchText returns early, so coming back sends no second
    // search.
    setSearchText(*m_savedSearchTerm);
    m_savedSearchTerm.reset();
}

void ChooseCityController::viewDidDisappear()
{
    m_searchWasActive = m_searchActive;
    m_savedSearchTerm = m_searchText;
}

void ChooseCityController::loadData()
{
    m_loader->loadData();
}

void ChooseCityController::loadMorePage()
{
    m_loader->loadMorePage();
}

void ChooseCityController::updateUI()
{
    m_dataSource.reloadData();
}

QString ChooseCityController::searchPlaceholder() const
{
    return LocalizedStrings::text("lsSearchBarCityText");
}

QString ChooseCityController::searchCancelTitle()
{
    return LocalizedStrings::text("lsCancel");
}

void ChooseCityController::setSearchText(const QString &text)
{
    // Same text: no signal and no repeated request.
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchChanged();
    loadSearchDataForTable(&m_searchTable);
}

void ChooseCityController::setSearchActive(bool active)
{
    if (active == m_searchActive)
        return;
    m_searchActive = active;
    emit searchChanged();
}

void ChooseCityController::cancelSearch()
{
    // Clearing the text first cancels any search in flight and, the text being empty, sends no new
    // one.
    setSearchText(QString());
    setSearchActive(false);
    m_dataSource.reloadData();
}

void ChooseCityController::loadSearchDataForTable(VELTableView *)
{
    if (m_searchRequest) {
        // Only the latest text's answer may reach the results; typing "Pa" then "Par" cancels the
        // "Pa" request.
        m_searchRequest->cancel();
        m_searchRequest.reset();
    }
    // Empty text leaves the previous search cities as they were; the results are simply not
    // visible.
    if (m_searchText.isEmpty())
        return;
    m_searchRequest = VELService::sharedInstance().get(
            VelariQueryCity::queryForSearchCitiesWithKey(m_searchText, std::nullopt),
            [this](VELHttpRequest &request) {
                // Cleared first, so the handler never leaves a finished request behind.
                m_searchRequest.reset();
                if (const std::optional<VELError> error = request.velariError())
                    return handleError(error);
                const VELLocArrayPtr cities
                        = VELLocArray::objectWithString(request.responseString());
                // An answer that does not parse counts as an error with code 0, and the search
                // cities stay unchanged.
                if (!cities)
                    return handleError(VELError{ VELHttpRequest::kVelariErrorDomain, 0, {} });
                m_dataSource.setSearchCities(cities->objectArray());
            });
}
