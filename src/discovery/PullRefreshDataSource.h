#pragma once

#include "DataSource.h"

#include "shell/VELBandView.h"

// A vertical list that reloads when pulled down past its top and loads the next page when dragged
// up past its bottom. Both gestures work on the list's numbers: y the vertical offset (negative
// when pulled down), H the content height, V the visible height, excess = H - V. The header and
// footer bands are made on the first drag and live on the owner's list.
class PullRefreshDataSource : public DataSource
{
    Q_OBJECT

public:
    static constexpr qreal kBandHeight = 50;
    static constexpr qreal kBandWidth = 320;
    static constexpr int kAnimationMilliseconds = 300;
    static constexpr int kSettleMilliseconds = 200;

    explicit PullRefreshDataSource(ScrollViewControllerProtocol *controller,
                                   QObject *parent = nullptr);

    // Moves the header and footer to the new owner's list.
    void setController(ScrollViewControllerProtocol *controller) override;

    VELBandView *refreshHeaderView() const { return m_header; }
    VELBandView *loadMoreFooterView() const { return m_footer; }
    bool isRefreshLoading() const { return m_isRefreshLoading; }
    bool isLoadMoreLoading() const { return m_isLoadMoreLoading; }
    bool isDragging() const { return m_isDragging; }
    QString textPull() const { return m_textPull; }
    QString textRelease() const { return m_textRelease; }
    QString textLoading() const { return m_textLoading; }

    // The owner's load is over, whatever its outcome; until then drags change nothing.
    void finishLoadData();
    void refresh();
    void loadMore();
    void startRefreshLoading();
    void stopRefreshLoading();
    void startLoadMoreLoading();
    void stopLoadMoreLoading();
    void updateTableHeaderView();
    void updateTableFootView();

    void scrollViewWillBeginDragging(VELScrollView *view) override;
    void scrollViewDidScroll(VELScrollView *view) override;
    void scrollViewDidEndDragging(VELScrollView *view, bool willDecelerate) override;

private:
    VELScrollView *ownerList() const;
    void placeFooter(VELScrollView *view);

    VELBandView *m_header = nullptr;
    VELBandView *m_footer = nullptr;
    bool m_isRefreshLoading = false;
    bool m_isLoadMoreLoading = false;
    bool m_isDragging = false;
    const QString m_textPull;
    const QString m_textRelease;
    const QString m_textLoading;
};
