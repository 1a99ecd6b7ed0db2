/*
 * Turns drags on a vertical list into a reload or a next-page load. A drag makes the header band
 * above the content and the footer band below it. Scroll events update the bands' label, picture
 * and insets, releasing the drag starts a load, and finishLoadData() stops whichever load runs.
 * Each loading flag stays set until its closing animation ends, and while either flag is set a
 * release starts nothing.
 */
#include "PullRefreshDataSource.h"

#include "platform/LocalizedStrings.h"
#include "shell/Animator.h"
#include "theme/VELSkinKeys.h"

namespace {

const QRectF kSpinnerFrame(150, 15, 20, 20);

QMarginsF withTop(QMarginsF inset, qreal top)
{
    inset.setTop(top);
    return inset;
}

QMarginsF withBottom(QMarginsF inset, qreal bottom)
{
    inset.setBottom(bottom);
    return inset;
}

} // namespace

PullRefreshDataSource::PullRefreshDataSource(ScrollViewControllerProtocol *controller,
                                             QObject *parent)
    : DataSource(controller, parent), m_textPull(LocalizedStrings::text("lsPullDownToRefresh")),
      m_textRelease(LocalizedStrings::text("lsReleaseToRefresh")),
      m_textLoading(LocalizedStrings::text("lsLoading"))
{ }

VELScrollView *PullRefreshDataSource::ownerList() const
{
    return controller() ? controller()->listView() : nullptr;
}

void PullRefreshDataSource::setController(ScrollViewControllerProtocol *controller)
{
    DataSource::setController(controller);
    VELScrollView *list = ownerList();
    if (!list)
        return;
    // Only bands already shown on some list follow the new owner; bands not yet made or shown are
    // added on the next drag.
    if (m_header && m_header->superview())
        list->addSubview(m_header);
    if (m_footer && m_footer->superview())
        list->addSubview(m_footer);
}

void PullRefreshDataSource::updateTableHeaderView()
{
    if (!m_header) {
        // Placed at y = -50, just above the content, so it is seen only when the list is pulled
        // down past its top.
        m_header = new VELBandView(
                QRectF(0, -kBandHeight, kBandWidth, kBandHeight),
                { kColorGreyRefreshLabelKey, kFontPullRefrehTipKey, QString(), kSpinnerFrame },
                this);
    }
    if (VELScrollView *list = ownerList(); list && m_header->superview() != list)
        list->addSubview(m_header);
}

void PullRefreshDataSource::updateTableFootView()
{
    if (!m_footer) {
        m_footer = new VELBandView(QRectF(0, 0, kBandWidth, kBandHeight),
                                   { QString(), QString(), kImageListViewFooterKey, kSpinnerFrame },
                                   this);
    }
    if (VELScrollView *list = ownerList(); list && m_footer->superview() != list)
        list->addSubview(m_footer);
}

void PullRefreshDataSource::scrollViewWillBeginDragging(VELScrollView *)
{
    updateTableHeaderView();
    updateTableFootView();
    // A drag begun while a load runs is not tracked, so its scrolls leave the label alone and its
    // release starts nothing.
    if (!m_isRefreshLoading && !m_isLoadMoreLoading)
        m_isDragging = true;
}

void PullRefreshDataSource::scrollViewDidScroll(VELScrollView *view)
{
    const qreal y = view->contentOffset().y();
    const qreal excess = view->contentSize().height() - view->frame().height();
    if (m_isRefreshLoading) {
        // While reloading, the top inset follows the pull: at y = -20 the inset is 20, and once
        // the content scrolls in (y > 0) it is 0. Beyond -50 it stays as it was.
        if (y > 0)
            view->setContentInset(withTop(view->contentInset(), 0));
        else if (y >= -kBandHeight)
            view->setContentInset(withTop(view->contentInset(), -y));
    } else if (m_isDragging && y < 0 && m_header) {
        m_header->setLabelHidden(false);
        // Past the band's height the label asks for a release: y = -60 shows the release text, and
        // y = -30 shows the pull text.
        m_header->setLabelText(y < -kBandHeight ? m_textRelease : m_textPull);
    }
    if (m_isLoadMoreLoading) {
        // Above the bottom the bottom inset is dropped; dragged a full band past it, the inset
        // holds the footer in view.
        if (y < excess)
            view->setContentInset(withBottom(view->contentInset(), 0));
        else if (y >= excess + kBandHeight)
            view->setContentInset(withBottom(view->contentInset(), kBandHeight));
    } else if (m_isDragging && y > excess && m_footer) {
        placeFooter(view);
        // The end-of-list picture shows only when there is no further page.
        m_footer->setImageHidden(hasNextPage());
    }
}

void PullRefreshDataSource::scrollViewDidEndDragging(VELScrollView *view, bool)
{
    if (m_isRefreshLoading || m_isLoadMoreLoading)
        return;
    m_isDragging = false;
    const qreal y = view->contentOffset().y();
    const qreal excess = view->contentSize().height() - view->frame().height();
    // With H = 800 and V = 500, excess is 300. A release at y = -50 or lower reloads, and one at y
    // = 350 or higher pages on. A list no taller than its view never pages.
    if (y <= -kBandHeight) {
        startRefreshLoading();
    } else if (excess > 0 && y >= excess + kBandHeight) {
        if (hasNextPage()) {
            startLoadMoreLoading();
        } else if (m_footer) {
            // Keeps the end-of-list picture in view until the next load ends.
            m_footer->setImageHidden(false);
            view->setContentInset(withBottom(view->contentInset(), kBandHeight),
                                  kAnimationMilliseconds);
            placeFooter(view);
        }
    }
}

void PullRefreshDataSource::placeFooter(VELScrollView *view)
{
    m_footer->setFrame(QRectF(0, view->contentSize().height(), kBandWidth, kBandHeight));
}

void PullRefreshDataSource::finishLoadData()
{
    if (m_isRefreshLoading)
        stopRefreshLoading();
    if (m_isLoadMoreLoading)
        stopLoadMoreLoading();
    // Hides the end-of-list picture that a release without a next page left showing.
    if (m_footer)
        m_footer->setImageHidden(true);
}

void PullRefreshDataSource::refresh()
{
    if (controller())
        controller()->loadData();
}

void PullRefreshDataSource::loadMore()
{
    if (controller())
        controller()->loadMorePage();
}

void PullRefreshDataSource::startRefreshLoading()
{
    // Makes the header if no drag has made it yet, so the header calls below never use a null
    // band.
    updateTableHeaderView();
    m_isRefreshLoading = true;
    if (VELScrollView *list = ownerList())
        list->setContentInset(withTop(list->contentInset(), kBandHeight), kAnimationMilliseconds);
    m_header->setLabelText(m_textLoading);
    m_header->setLabelHidden(true);
    m_header->startSpinner();
    refresh();
}

void PullRefreshDataSource::stopRefreshLoading()
{
    // Clears every inset, top and bottom. The flag is cleared only after the animation, so scrolls
    // during the collapse still follow the loading rules.
    if (VELScrollView *list = ownerList())
        list->setContentInset(QMarginsF(), kAnimationMilliseconds);
    Animator::after(kAnimationMilliseconds, this, [this] {
        m_isRefreshLoading = false;
        if (m_header) {
            m_header->setLabelText(m_textPull);
            m_header->stopSpinner();
        }
        if (VELScrollView *list = ownerList())
            list->setContentInset(QMarginsF(), kSettleMilliseconds);
    });
}

void PullRefreshDataSource::startLoadMoreLoading()
{
    updateTableFootView();
    m_isLoadMoreLoading = true;
    if (VELScrollView *list = ownerList())
        list->setContentInset(withBottom(list->contentInset(), kBandHeight),
                              kAnimationMilliseconds);
    m_footer->startSpinner();
    loadMore();
}

void PullRefreshDataSource::stopLoadMoreLoading()
{
    if (VELScrollView *list = ownerList())
        list->setContentInset(QMarginsF(), kAnimationMilliseconds);
    Animator::after(kAnimationMilliseconds, this, [this] {
        m_isLoadMoreLoading = false;
        if (m_footer)
            m_footer->stopSpinner();
    });
}
