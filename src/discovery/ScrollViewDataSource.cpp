/*
 * Places carousel pages in the scroll content and moves between them. Page k of n sits at width *
 * (k + 1), the last event's copy at 0 and the first event's copy at width * (n + 1). Scrolling
 * picks the page under the view's middle, jumps off a copy to the real page, and makes the current
 * page and its neighbours. A tap opens the current event's detail screen.
 */
#include "ScrollViewDataSource.h"

#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "stat/VELEventLogger.h"

#include <cmath>

ScrollViewDataSource::ScrollViewDataSource(ScrollViewPageOwner *controller, QObject *parent)
    : QObject(parent), m_controller(controller)
{ }

void ScrollViewDataSource::setDataArray(const QList<VELEventPtr> &events)
{
    m_dataArray = events;
    // Old pages leave their views and are deleted later; then one empty slot is made per new
    // event.
    for (SlideViewController *&page : m_viewsControllers)
        drop(page);
    m_viewsControllers = QList<SlideViewController *>(events.size(), nullptr);
    drop(m_firstCopy);
    drop(m_lastCopy);
}

void ScrollViewDataSource::drop(SlideViewController *&page)
{
    if (!page)
        return;
    page->view()->removeFromSuperview();
    page->deleteLater();
    page = nullptr;
}

SlideViewController *ScrollViewDataSource::makePage(const VELEventPtr &event)
{
    return new SlideViewController(event, this, true, this);
}

void ScrollViewDataSource::attach(SlideViewController *page, VELScrollView *scrollView, qreal x)
{
    // A page already on some view keeps its frame, so each page is placed only once.
    if (page->view()->superview())
        return;
    page->view()->setFrame(QRectF(x, 0, scrollView->frame().width(), scrollView->frame().height()));
    scrollView->addSubview(page->view());
}

void ScrollViewDataSource::loadScrollViewWithPage(int page, VELScrollView *scrollView)
{
    const int n = int(m_dataArray.size());
    if (n == 0 || !scrollView)
        return;
    const qreal width = scrollView->frame().width();
    // With n = 3 and width 320, the copies sit at 0 and 1280 and pages 0, 1 and 2 at 320, 640 and
    // 960. Any other page number, such as -2, makes nothing.
    if (page == -1) {
        if (!m_firstCopy)
            m_firstCopy = makePage(m_dataArray.at(n - 1));
        attach(m_firstCopy, scrollView, 0);
    } else if (page == n) {
        if (!m_lastCopy)
            m_lastCopy = makePage(m_dataArray.at(0));
        attach(m_lastCopy, scrollView, width * (n + 1));
    } else if (page >= 0 && page < m_viewsControllers.size()) {
        SlideViewController *&slot = m_viewsControllers[page];
        if (!slot)
            slot = makePage(m_dataArray.at(page));
        attach(slot, scrollView, width * (page + 1));
    }
}

void ScrollViewDataSource::reloadOnThePage(int page, VELScrollView *scrollView)
{
    m_controller->setCurrentPage(page);
    // Neighbours come first, then the page itself. For page 0 the left neighbour is the last
    // event's copy (-1); for page n - 1 the right one is the first event's copy (n).
    loadScrollViewWithPage(page - 1, scrollView);
    loadScrollViewWithPage(page + 1, scrollView);
    loadScrollViewWithPage(page, scrollView);
}

void ScrollViewDataSource::reloadScrollView(VELScrollView *scrollView)
{
    reloadOnThePage(m_controller->currentPage(), scrollView);
}

void ScrollViewDataSource::scrollViewDidScroll(VELScrollView *scrollView)
{
    const qreal width = scrollView->frame().width();
    if (width <= 0)
        return;
    const int n = int(m_dataArray.size());
    const qreal x = scrollView->contentOffset().x();
    // The page changes at the half page: with width 320, x = 470 is still page 0, x = 480 is page
    // 1 and x = 0 gives -1.
    int page = int(std::floor((x - width / 2) / width));
    if (page == m_controller->currentPage())
        return;
    // The offset jumps only when the view rests exactly on a copy, landing on the real page made
    // from the same event.
    if (page == -1 && x == 0) {
        scrollView->setContentOffset(QPointF(width * n, scrollView->contentOffset().y()));
        page = n - 1;
    } else if (page == n && x == width * (n + 1)) {
        scrollView->setContentOffset(QPointF(width, scrollView->contentOffset().y()));
        page = 0;
    }
    reloadOnThePage(page, scrollView);
    m_controller->setCurrentPage(page);
}

void ScrollViewDataSource::viewDidTouch(VELView *)
{
    const int page = m_controller->currentPage();
    if (page < 0 || page >= m_dataArray.size())
        return;
    EVBaseViewController *screen = m_controller->ownerScreen();
    NavigationController *navigation = screen ? screen->navigationController() : nullptr;
    EVBaseViewController *detail = navigation
            ? EVControllerFactory::sharedInstance().eventControllerWithEvent(m_dataArray.at(page))
            : nullptr;
    if (detail) {
        detail->setHidesBottomBarWhenPushed(true);
        navigation->push(detail, true);
    }
    // Logged for any valid page, whether or not a detail screen was pushed.
    VELEventLogger::event(QStringLiteral("HotEventsPage"), QStringLiteral("EnterDetail"));
}
