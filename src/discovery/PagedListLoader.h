#pragma once

#include "DataSource.h"

#include "api/VELHttpRequest.h"
#include "api/VELQuery.h"

#include <functional>
#include <optional>

class EVBaseViewController;
class PullRefreshDataSource;
class ScrollRefreshDataSource;

// The owning screen's side of paging, the same for every paged list: a load without a start
// index replaces the rows, one with a start index appends; the data source learns where the next
// page starts and whether there is one; errors go to the screen's error handler and put the
// empty-list tip into error mode; every load ends with the screen's updateUI, its loading
// indicator hidden and the data source's finishLoadData (a strip's stopLoadMoreLoading).
class PagedListLoader
{
public:
    using QueryBuilder = std::function<VELQuery(std::optional<qint64> start)>;
    using PageReader = std::function<std::optional<DataSource::PagedRecord>(const QString &text)>;
    // Runs after a page was taken, before the screen refreshes (snapshots, banners).
    using PageHandler = std::function<void(const QString &replyText,
                                           const DataSource::PagedRecord &page, bool appended)>;

    PagedListLoader(EVBaseViewController *screen, PullRefreshDataSource *dataSource,
                    QueryBuilder query, PageReader reader);
    PagedListLoader(EVBaseViewController *screen, ScrollRefreshDataSource *dataSource,
                    QueryBuilder query, PageReader reader);
    ~PagedListLoader();
    PagedListLoader(const PagedListLoader &) = delete;
    PagedListLoader &operator=(const PagedListLoader &) = delete;

    // A loader for pages of ArrayT (VELEventArray and its kin).
    template<typename ArrayT, typename SourceT>
    static std::unique_ptr<PagedListLoader> make(EVBaseViewController *screen, SourceT *dataSource,
                                                 QueryBuilder query)
    {
        return std::make_unique<PagedListLoader>(screen, dataSource, std::move(query),
                                                 &DataSource::PagedRecord::read<ArrayT>);
    }

    void setPageHandler(PageHandler handler) { m_pageHandler = std::move(handler); }
    // Runs after a failed load was reported, before the screen refreshes (stored rows).
    void setErrorHandler(std::function<void()> handler) { m_errorHandler = std::move(handler); }
    // Runs once a load is over, whatever its outcome, after the screen refreshed.
    void setFinishedHandler(std::function<void()> handler)
    {
        m_finishedHandler = std::move(handler);
    }

    void loadData() { loadDataWithStartIndex(std::nullopt); }
    // The page at the data source's nextStart; the first page while none has arrived.
    void loadMorePage();
    // A first page replaces a load on its way; a next page waits for a first page on its way (it
    // would go on from rows about to be replaced) and then ends with it.
    void loadDataWithStartIndex(std::optional<qint64> start);
    // Ends a load without a request (e.g. a location it needs is missing).
    void finishWithoutLoading();
    // Drops the request in flight and lets the list take pulls and drags again.
    void abandon();
    // Drops the request in flight; its reply never arrives.
    void cancel();
    bool isLoading() const { return m_request != nullptr; }
    VELHttpRequest::Ptr currentRequest() const { return m_request; }

private:
    PagedListLoader(EVBaseViewController *screen, DataSource *dataSource,
                    std::function<void()> endLoad, QueryBuilder query, PageReader reader);
    void replied(VELHttpRequest &request, std::optional<qint64> start);
    void finish();

    EVBaseViewController *m_screen;
    DataSource *m_dataSource;
    // The data source's side of a load that is over: drags and spinners back to rest.
    std::function<void()> m_endLoad;
    QueryBuilder m_query;
    PageReader m_reader;
    PageHandler m_pageHandler;
    std::function<void()> m_errorHandler;
    std::function<void()> m_finishedHandler;
    VELHttpRequest::Ptr m_request;
    bool m_loadingFirstPage = false;
};
