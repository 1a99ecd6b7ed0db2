/*
 * Runs the event keyword search screen. One data source feeds both the screen's table and the
 * search overlay's results table, and the overlay's begin and end signals hand that data source to
 * whichever list is showing. A paged loader builds each query from the bar's text or from the
 * saved keyword. Its page handler records which keyword the shown rows belong to. Loads start only
 * from the search button or from the data source's refresh and load-more calls.
 */
#include "EventSearchController.h"

#include "api/VELEventArray.h"
#include "api/VelariQueryEvent.h"
#include "platform/LocalizedStrings.h"
#include "stat/VELEventLogger.h"
#include "storage/AppContext.h"
#include "storage/VELFileCache.h"

#include <QTimer>

EventSearchController::EventSearchController(QObject *parent)
    : EVBaseViewController(QUrl(QStringLiteral("qrc:/Velari/Discovery/EventSearchView.qml")),
                           parent)
{
    m_dataSource.setHasCategoryLabel(true);
    // Both tables take the data source as their data source and as both delegate arguments, so
    // they show the same rows.
    for (VELTableView *table : { &m_tableView, m_searchController.resultsTable() }) {
        table->setDataSource(&m_dataSource);
        table->setTableDelegate(&m_dataSource, &m_dataSource);
    }
    // The bands for pull to refresh and load more go with the list that shows.
    connect(&m_searchController, &SearchOverlay::willBegin, this,
            [this] { m_dataSource.setController(&m_searchController); });
    connect(&m_searchController, &SearchOverlay::willEnd, this,
            [this] { m_dataSource.setController(this); });

    // A first page (no start) captures the bar's current text as the requested term, while later
    // pages reuse the saved term. So rows shown for "jazz" still get "jazz" pages after the bar is
    // changed to "rock".
    m_loader = PagedListLoader::make<VELEventArray>(
            this, &m_dataSource, [this](std::optional<qint64> start) {
                // A next page goes on with the keyword of the rows shown.
                if (!start)
                    m_requestedTerm = m_searchController.text();
                return VelariQueryEvent::queryForEventsByKey(
                        start ? m_savedSearchTerm : m_requestedTerm,
                        AppContext::sharedInstance().choosedCityId(), start);
            });
    m_loader->setPageHandler(
            [this](const QString &, const DataSource::PagedRecord &page, bool appended) {
                // Appended pages leave the saved term and the count alone.
                if (appended)
                    return;
                // The requested term becomes the saved one only when its first page arrives.
                m_savedSearchTerm = m_requestedTerm;
                // The count shows 10 points under the bar: with the bar at 0 that is 0 + 44 + 10 =
                // 54.
                if (!page.items.isEmpty())
                    showLoadResultCount(int(page.total), searchBarTop() + kSearchBarHeight + 10);
            });
}

EventSearchController::~EventSearchController() = default;

QString EventSearchController::searchPlaceholder()
{
    return LocalizedStrings::text("lsSearchBarEventText");
}

void EventSearchController::viewDidLoad()
{
    setTitle(LocalizedStrings::text("lsSearchEventTitle"));
    // The default browse events until something is searched for.
    if (const auto stored
        = DataSource::PagedRecord::read<VELEventArray>(VELFileCache::eventBrowsedFileStr())) {
        m_dataSource.applyPage(*stored, false);
        updateUI();
    }
    // Search mode comes 650 milliseconds after load, with the stored rows already in place.
    QTimer::singleShot(kSearchModeDelayMilliseconds, this, &EventSearchController::searchMode);
}

void EventSearchController::searchMode()
{
    m_searchController.setActive(true);
    emit searchFocusRequested();
}

void EventSearchController::searchButtonClicked()
{
    // The loader is started from the first page before the spinner shows.
    loadData();
    EVBaseViewController::startLoading();
    VELEventLogger::event(QStringLiteral("SearchEventsPage"), QStringLiteral("search"));
}

void EventSearchController::cancelSearch()
{
    // Clearing the text before deactivating leaves an empty bar for the next search.
    m_searchController.setText(QString());
    m_searchController.setActive(false);
    updateUI();
}

void EventSearchController::loadData()
{
    loadDataWithStartIndex(std::nullopt);
}

void EventSearchController::loadMorePage()
{
    loadDataWithStartIndex(m_dataSource.nextStart());
}

void EventSearchController::loadDataWithStartIndex(std::optional<qint64> start)
{
    m_loader->loadDataWithStartIndex(start);
}

qreal EventSearchController::searchBarTop() const
{
    // The bar stays at the top while searching; otherwise it moves with the list it heads, whose
    // offset is negative while pulled down.
    if (m_searchController.isActive())
        return 0;
    // Example: pulled down to an offset of -30 gives 30, and scrolled up to 100 gives max(0, -100)
    // = 0.
    return std::max<qreal>(0, -m_tableView.contentOffset().y());
}

void EventSearchController::updateUI()
{
    if (m_dataSource.rowCount() > 0)
        removeNoDataTip();
    else
        addNoDataTip();
}
