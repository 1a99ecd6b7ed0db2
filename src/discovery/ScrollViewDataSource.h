#pragma once

#include "SlideViewController.h"

#include "api/VELEvent.h"
#include "shell/VELScrollView.h"
#include "shell/VELTouchDelegate.h"

#include <QList>
#include <QObject>

class EVBaseViewController;

// The screen that owns a carousel: it keeps the current page (clamped to the real pages by its
// page indicator) and shows what a page opens.
class ScrollViewPageOwner
{
public:
    virtual ~ScrollViewPageOwner() = default;
    virtual int currentPage() const = 0;
    virtual void setCurrentPage(int page) = 0;
    virtual EVBaseViewController *ownerScreen() = 0;
};

// The wrap-around carousel of event pages. With n events and pages of the carousel's size P x Q,
// the content is n + 2 pages wide: a copy of the last event, the events, a copy of the first.
// Pages are made only around the current one and live until the events change; coming to rest
// on a copy jumps to the real page of the same event.
class ScrollViewDataSource : public QObject, public VELScrollViewDelegate, public VELTouchDelegate
{
    Q_OBJECT

public:
    explicit ScrollViewDataSource(ScrollViewPageOwner *controller, QObject *parent = nullptr);

    QList<VELEventPtr> dataArray() const { return m_dataArray; }
    void setDataArray(const QList<VELEventPtr> &events);
    // The slots: a page object, or none where no page was made yet.
    QList<SlideViewController *> viewsControllers() const { return m_viewsControllers; }
    SlideViewController *firstCopy() const { return m_firstCopy; }
    SlideViewController *lastCopy() const { return m_lastCopy; }

    void loadScrollViewWithPage(int page, VELScrollView *scrollView);
    void reloadOnThePage(int page, VELScrollView *scrollView);
    void reloadScrollView(VELScrollView *scrollView);

    void scrollViewDidScroll(VELScrollView *scrollView) override;
    void viewDidTouch(VELView *view) override;

private:
    SlideViewController *makePage(const VELEventPtr &event);
    static void attach(SlideViewController *page, VELScrollView *scrollView, qreal x);
    static void drop(SlideViewController *&page);

    ScrollViewPageOwner *m_controller = nullptr;
    QList<VELEventPtr> m_dataArray;
    QList<SlideViewController *> m_viewsControllers;
    SlideViewController *m_firstCopy = nullptr;
    SlideViewController *m_lastCopy = nullptr;
};
