/*
 * Fetches one page through the shared service, reads the reply text into a page, and hands it to
 * the data source before settling the screen. Only one request is held at a time, in m_request.
 * The two public constructors differ only in which data-source call ends a load, and both delegate
 * to the private one. Control runs from loadDataWithStartIndex to the service's get, then to
 * replied, then to applyPage or the error path, and always ends in finish.
 */
#include "PagedListLoader.h"

#include "PullRefreshDataSource.h"
#include "ScrollRefreshDataSource.h"
#include "ScrollViewControllerProtocol.h"

#include "api/VELService.h"
#include "shell/EVBaseViewController.h"
#include "shell/NoDataTipView.h"

PagedListLoader::PagedListLoader(EVBaseViewController *screen, PullRefreshDataSource *dataSource,
                                 QueryBuilder query, PageReader reader)
    : PagedListLoader(
            screen, dataSource, [dataSource] { dataSource->finishLoadData(); }, std::move(query),
            std::move(reader))
{ }

PagedListLoader::PagedListLoader(EVBaseViewController *screen, ScrollRefreshDataSource *dataSource,
                                 QueryBuilder query, PageReader reader)
    : PagedListLoader(
            screen, dataSource, [dataSource] { dataSource->stopLoadMoreLoading(); },
            std::move(query), std::move(reader))
{ }

PagedListLoader::PagedListLoader(EVBaseViewController *screen, DataSource *dataSource,
                                 std::function<void()> endLoad, QueryBuilder query,
                                 PageReader reader)
    : m_screen(screen), m_dataSource(dataSource), m_endLoad(std::move(endLoad)),
      m_query(std::move(query)), m_reader(std::move(reader))
{ }

PagedListLoader::~PagedListLoader()
{
    // The reply callback captures this, so the request in flight is dropped before the loader
    // goes.
    cancel();
}

void PagedListLoader::loadMorePage()
{
    loadDataWithStartIndex(m_dataSource->nextStart());
}

void PagedListLoader::loadDataWithStartIndex(std::optional<qint64> start)
{
    // A next page asked for while a first page is on its way is dropped; in every other case the
    // older request is cancelled.
    if (start && m_request && m_loadingFirstPage)
        return;
    // The newest load wins; an older reply would put stale rows in.
    cancel();
    m_loadingFirstPage = !start;
    m_request = VELService::sharedInstance().get(
            m_query(start), [this, start](VELHttpRequest &request) { replied(request, start); });
}

void PagedListLoader::replied(VELHttpRequest &request, std::optional<qint64> start)
{
    // m_request is emptied first, so isLoading is false inside the handlers, and a load they start
    // is not cancelled by the cancel in loadDataWithStartIndex.
    m_request.reset();
    std::optional<VELError> error = request.velariError();
    std::optional<DataSource::PagedRecord> page;
    const QString text = request.responseString();
    if (!error) {
        page = m_reader(text);
        // A reply without an error that still cannot be read becomes an error with code 0 in the
        // service's domain, so it takes the error path.
        if (!page)
            error = VELError{ VELHttpRequest::kVelariErrorDomain,
                              0,
                              { { QStringLiteral("reason"),
                                  QStringLiteral("unreadable reply") } } };
    }
    if (error) {
        m_screen->handleError(error);
        if (m_errorHandler)
            m_errorHandler();
        m_screen->noDataTipView()->setIsErrorMode(true);
    } else {
        // The appended flag is whether a start was given: a first page replaces the rows and a
        // later page adds to them.
        m_dataSource->applyPage(*page, start.has_value());
        if (m_pageHandler)
            m_pageHandler(text, *page, start.has_value());
        m_screen->noDataTipView()->setIsErrorMode(false);
    }
    finish();
}

void PagedListLoader::finishWithoutLoading()
{
    cancel();
    finish();
}

void PagedListLoader::finish()
{
    m_screen->updateUI();
    // The screen's own rule for its indicator, when it has one (other work may keep it on).
    if (auto *owner = dynamic_cast<ScrollViewControllerProtocol *>(m_screen))
        owner->stopLoading();
    else
        m_screen->stopLoading();
    m_endLoad();
    if (m_finishedHandler)
        m_finishedHandler();
}

void PagedListLoader::abandon()
{
    // Unlike finishWithoutLoading, this neither refreshes the screen nor runs the finished
    // handler; it only ends the data source's side, and only when a request was in flight.
    if (!m_request)
        return;
    cancel();
    m_endLoad();
}

void PagedListLoader::cancel()
{
    if (!m_request)
        return;
    // m_request is already empty while cancel runs, so isLoading reports false from then on.
    VELHttpRequest::Ptr request = std::move(m_request);
    request->cancel();
}
