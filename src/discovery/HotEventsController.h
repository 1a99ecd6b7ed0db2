#pragma once

#include "ScrollViewDataSource.h"
#include "VELLocationUtil.h"
#include "VELSegmentedControl.h"

#include "api/VELEventArray.h"
#include "api/VELHttpRequest.h"
#include "shell/EVBaseViewController.h"
#include "shell/VELButton.h"
#include "shell/VELPageControl.h"
#include "shell/VELScrollView.h"

// The first tab: up to ten events of the chosen city as cards in a wrap-around carousel, under a
// switch between hot, this weekend's and guessed events, with the city button that opens the
// city chooser. It also hears of the first position after each activation.
class HotEventsController : public EVBaseViewController,
                            public VELSegmentedControlDelegate,
                            public VELLocatopnUtilDelegate,
                            public ScrollViewPageOwner
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are made by the screen factory")
    Q_PROPERTY(VELScrollView *scrollView READ scrollView CONSTANT)
    Q_PROPERTY(VELPageControl *pageControl READ pageControl CONSTANT)
    Q_PROPERTY(VELSegmentedControl *segmentedControl READ segmentedControl CONSTANT)
    Q_PROPERTY(VELButton *chooseCityButton READ chooseCityButton CONSTANT)
    Q_PROPERTY(bool carouselVisible READ isCarouselVisible NOTIFY carouselVisibleChanged)

public:
    static constexpr int kMaxCards = 10;
    static constexpr int kSegmentedTag = 10002;
    static constexpr qreal kScreenHeight = 568;

    explicit HotEventsController(QObject *parent = nullptr);
    // The screen's QML, under and in its navigation bar: the first a launch shows.
    static QUrl viewUrl()
    {
        return QUrl(QStringLiteral("qrc:/Velari/Discovery/HotEventsView.qml"));
    }
    static QUrl titleViewUrl()
    {
        return QUrl(QStringLiteral("qrc:/Velari/Discovery/HotEventsNavigationBar.qml"));
    }
    ~HotEventsController() override;

    VELScrollView *scrollView() { return &m_scrollView; }
    VELPageControl *pageControl() { return &m_pageControl; }
    VELSegmentedControl *segmentedControl() { return m_segmentedControl; }
    VELButton *chooseCityButton() { return &m_chooseCityButton; }
    ScrollViewDataSource *dataSource() { return &m_dataSource; }
    const ScrollViewDataSource *dataSource() const { return &m_dataSource; }
    QStringList segmentedTitles() const { return m_segmentedTitles; }
    int selectedIndex() const { return m_selectedIndex; }
    bool isNeedReload() const { return m_isNeedReload; }
    bool isCarouselVisible() const { return m_carouselVisible; }
    VELHttpRequest::Ptr currentRequest() const { return m_currentRequest; }

    void loadData() override;
    void reloadData();
    // What is on screen, or on its way, is for another city or user now.
    void needReload();
    void updateData(const VELEventArray &events);
    void showSnapshotOfChosenCity();
    void updateUI() override;
    void reloadScrollView();
    Q_INVOKABLE void gotoChooseCityController();

    // The page indicator keeps the current page.
    int currentPage() const override { return m_pageControl.currentPage(); }
    void setCurrentPage(int page) override { m_pageControl.setCurrentPage(page); }
    EVBaseViewController *ownerScreen() override { return this; }

    VELButton *buttonFor(VELSegmentedControl *control, int index) override;
    void touchDownAtSegmentIndex(VELSegmentedControl *control, int index) override;

    void locationUpdate(const VELLocationFix &fix) override;
    void locationError(const VELError &error) override;

signals:
    void carouselVisibleChanged();

protected:
    void viewDidLoad() override;
    void viewDidAppear() override;

private:
    void replied(VELHttpRequest &request);
    void moveToFirstPage();
    void updateCityButton();

    QStringList m_segmentedTitles;
    int m_selectedIndex = 0;
    VELScrollView m_scrollView;
    VELPageControl m_pageControl;
    ScrollViewDataSource m_dataSource{ this };
    VELSegmentedControl *m_segmentedControl = nullptr;
    VELButton m_chooseCityButton;
    bool m_isNeedReload = false;
    bool m_carouselVisible = false;
    VELHttpRequest::Ptr m_currentRequest;
};
