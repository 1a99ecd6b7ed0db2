/*
 * Turns a horizontal drag past a strip's right end into a next-page load. The first drag makes the
 * footer band and puts it on the owner's list. Scrolls place the band beside the content and set
 * the right inset, and a far enough release starts the load. stopLoadMoreLoading() clears the load
 * after its animation.
 */
#include "ScrollRefreshDataSource.h"

#include "shell/Animator.h"

ScrollRefreshDataSource::ScrollRefreshDataSource(ScrollViewControllerProtocol *controller,
                                                 QObject *parent)
    : DataSource(controller, parent)
{ }

VELScrollView *ScrollRefreshDataSource::ownerList() const
{
    return controller() ? controller()->listView() : nullptr;
}

void ScrollRefreshDataSource::scrollViewWillBeginDragging(VELScrollView *)
{
    if (!m_footer)
        m_footer = new VELBandView(QRectF(0, 0, kFooterWidth, kFooterHeight),
                                   { QString(), QString(), QString(), QRectF(10, 14, 20, 20) },
                                   this);
    if (VELScrollView *list = ownerList(); list && m_footer->superview() != list)
        list->addSubview(m_footer);
    if (!m_isLoadMoreLoading)
        m_isDragging = true;
}

void ScrollRefreshDataSource::scrollViewDidScroll(VELScrollView *view)
{
    // Runs at each scroll event, not only when the strip comes to rest.
    view->flashScrollIndicators();
    const qreal x = view->contentOffset().x();
    const qreal excess = view->contentSize().width() - view->frame().width();
    if (m_isLoadMoreLoading) {
        if (x < excess) {
            // Back inside the content, every inset is cleared, not just the right one.
            view->setContentInset(QMarginsF());
        } else if (x >= excess + kFooterWidth) {
            QMarginsF inset = view->contentInset();
            inset.setRight(kFooterWidth);
            view->setContentInset(inset);
        }
    } else if (m_isDragging && x > excess && m_footer) {
        // The band goes just past the content's right edge, centred in height: with content 100
        // high, its top is (100 - 48) / 2 = 26.
        m_footer->setFrame(QRectF(view->contentSize().width(),
                                  (view->contentSize().height() - kFooterHeight) / 2, kFooterWidth,
                                  kFooterHeight));
    }
}

void ScrollRefreshDataSource::scrollViewDidEndDragging(VELScrollView *view, bool)
{
    if (m_isLoadMoreLoading)
        return;
    m_isDragging = false;
    const qreal x = view->contentOffset().x();
    const qreal excess = view->contentSize().width() - view->frame().width();
    // With W = 600 and V = 320, excess is 280, so a release at x = 320 or more pages on. Unlike
    // the vertical list, a strip exactly as wide as its view (excess 0) still can.
    if (x >= excess + kFooterWidth && excess >= 0) {
        if (hasNextPage())
            startLoadMoreLoading();
        else
            view->setContentInset(QMarginsF(), kAnimationMilliseconds);
    }
}

void ScrollRefreshDataSource::loadMore()
{
    if (!controller())
        return;
    controller()->loadMorePage();
    controller()->stopLoading();
}

void ScrollRefreshDataSource::startLoadMoreLoading()
{
    m_isLoadMoreLoading = true;
    if (VELScrollView *list = ownerList()) {
        QMarginsF inset = list->contentInset();
        inset.setRight(kFooterWidth);
        list->setContentInset(inset, kAnimationMilliseconds);
    }
    // The footer exists only once a drag has made it, hence the check.
    if (m_footer)
        m_footer->startSpinner();
    loadMore();
}

void ScrollRefreshDataSource::stopLoadMoreLoading()
{
    if (VELScrollView *list = ownerList())
        list->setContentInset(QMarginsF(), kAnimationMilliseconds);
    Animator::after(kAnimationMilliseconds, this, [this] {
        m_isLoadMoreLoading = false;
        if (m_footer)
            m_footer->stopSpinner();
    });
}
