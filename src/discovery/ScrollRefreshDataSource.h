#pragma once

#include "DataSource.h"

#include "shell/VELBandView.h"

// A horizontal strip that loads its next page when dragged left past its end: x the horizontal
// offset, W the content width, V the visible width, excess = W - V. Its owner ends a page load
// with stopLoadMoreLoading().
class ScrollRefreshDataSource : public DataSource
{
    Q_OBJECT

public:
    static constexpr qreal kFooterWidth = 40;
    static constexpr qreal kFooterHeight = 48;
    static constexpr int kAnimationMilliseconds = 300;

    explicit ScrollRefreshDataSource(ScrollViewControllerProtocol *controller,
                                     QObject *parent = nullptr);

    VELBandView *loadMoreFooterView() const { return m_footer; }
    bool isLoadMoreLoading() const { return m_isLoadMoreLoading; }
    bool isDragging() const { return m_isDragging; }

    // Loads the next page; the strip shows only its own spinner, so the screen's indicator goes.
    void loadMore();
    void startLoadMoreLoading();
    void stopLoadMoreLoading();

    void scrollViewWillBeginDragging(VELScrollView *view) override;
    void scrollViewDidScroll(VELScrollView *view) override;
    void scrollViewDidEndDragging(VELScrollView *view, bool willDecelerate) override;

private:
    VELScrollView *ownerList() const;

    VELBandView *m_footer = nullptr;
    bool m_isLoadMoreLoading = false;
    bool m_isDragging = false;
};
