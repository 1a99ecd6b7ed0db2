/*
 * Exercises the discovery list data sources: pull-to-refresh and load-more bands, the paged event
 * list, search results, participated-event sections and the wrap-around carousel. Each test builds
 * a data source over the shared ListOwner and drives its VELScrollView through the drag and layOut
 * helpers. It then checks the owner's counters, the band views and the insets. init fixes the
 * clock and makes animations manual, so a band only finishes hiding when a test calls
 * Animator::runAll. Each test holds the checkModel result for its whole body.
 */
#include "ModelCheck.h"
#include "TestHome.h"
#include "api/VELEvent.h"
#include "discovery/EventListCell.h"
#include "discovery/EventSearchDataSource.h"
#include "discovery/ParticipatedEventsDataSource.h"
#include "discovery/ScrollRefreshDataSource.h"
#include "discovery/ScrollViewDataSource.h"
#include "platform/Clock.h"
#include "shell/Animator.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/VELPageControl.h"
#include "theme/VELSkinKeys.h"

#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

namespace {

// A screen that owns a list and counts what its data source asks of it.
class ListOwner : public EVBaseViewController, public ScrollViewControllerProtocol
{
public:
    using EVBaseViewController::startLoading;
    using EVBaseViewController::stopLoading;

    // Returns whatever view points at. That is the table unless a test repoints it before building
    // the data source, as horizontalStrip does with the strip.
    VELScrollView *listView() override { return view; }
    // Counts refresh requests, so a test can tell a released pull from one that stopped short.
    void loadData() override { ++loads; }
    void loadMorePage() override { ++moreLoads; }
    // Counts the calls and still runs the base stopLoading, so the screen's own loading state
    // behaves as usual.
    void stopLoading() override
    {
        ++stops;
        EVBaseViewController::stopLoading();
    }

    // Points at table by default. Only the address is taken here, so it does not matter that table
    // is declared after this member.
    VELScrollView *view = &table;
    VELTableView table;
    VELScrollView strip;
    int loads = 0;
    int moreLoads = 0;
    int stops = 0;
};

// The search overlay: its results open on the screen that hosts it.
class Overlay : public ListOwner, public SearchOverlayProtocol
{
public:
    // Stays null unless a test sets host. searchResultsOpenOnTheHost sets it so the pushed detail
    // lands on the host's navigation, not the overlay's.
    EVBaseViewController *searchContentsController() const override { return host; }
    EVBaseViewController *host = nullptr;
};

// The carousel's owner keeps its page in a page indicator, as the hot-events screen does.
class CarouselOwner : public ScrollViewPageOwner
{
public:
    // Reads and writes go through the VELPageControl, so the carousel tests read the page the
    // indicator shows.
    int currentPage() const override { return pages.currentPage(); }
    void setCurrentPage(int page) override { pages.setCurrentPage(page); }
    EVBaseViewController *ownerScreen() override { return screen; }

    VELPageControl pages;
    EVBaseViewController *screen = nullptr;
};

// Every test runs in this zone at this instant. participatedSections relies on 2026-12-10 being
// today: earlier participate dates count as expired.
const QTimeZone kShanghai("Asia/Shanghai");
const QDateTime kNow(QDate(2026, 12, 10), QTime(12, 0), kShanghai);

// The begin and end times bracket kNow. participate_date is added only when a non-null day is
// passed, and the default null QString leaves it out.
VELEventPtr sampleEvent(int id, const QString &participateDay = QString())
{
    QJsonObject json{ { "id", QString::number(id) },
                      { "title", QStringLiteral("Event %1").arg(id) },
                      { "begin_time", "2026-12-01 10:00:00" },
                      { "end_time", "2027-01-31 18:00:00" } };
    if (!participateDay.isNull())
        json.insert("participate_date", participateDay);
    return VELEvent::objectWithDictionary(json);
}

// Ids run from 1 to count, so row r holds "Event r+1". eventRows relies on this when it expects
// "Event 3" for row 2.
QList<VELObjectPtr> rows(int count)
{
    QList<VELObjectPtr> list;
    for (int i = 0; i < count; ++i)
        list << sampleEvent(i + 1);
    return list;
}

// One drag of the list: began, scrolled through the offsets, ended.
void drag(VELScrollView &view, std::initializer_list<qreal> offsets, bool horizontal = false)
{
    // A drag takes the offsets along one axis only: y for lists and x for the horizontal strip.
    view.beginDragging();
    for (qreal offset : offsets)
        view.scrolled(horizontal ? offset : 0, horizontal ? 0 : offset);
    view.endDragging(false);
}

// A list 400 points high whose rows are `contentHeight` points high, at rest at the top.
void layOut(VELScrollView &view, qreal contentHeight)
{
    // For example, a content height of 1560 in the 400-point list leaves 1160 points to scroll.
    // The load-more thresholds in the tests are measured past that offset.
    view.resized(320, 400);
    view.contentResized(320, contentHeight);
    view.scrolled(0, 0);
}

} // namespace

class tst_DataSources : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pullRelease_data();
    void pullRelease();
    void dragsDuringALoadChangeNothing();
    void finishLoadDataUnfreezesPaging();
    void loadMoreAtTheEnd();
    void endOfListWithoutNextPage();
    void shortListNeverLoadsMore();
    void bandsMoveWithTheOwner();
    void horizontalStrip();
    void pagingBookkeeping();

    void eventRows();
    void selectingARow_data();
    void selectingARow();
    void searchResultsOpenOnTheHost();
    void participatedSections();

    void carouselWithoutEvents();
    void carouselWithOneEvent();
    void carouselWithSeveralEvents();
    void carouselNewEventsDropThePages();
    void carouselTap();

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<ListOwner> m_owner;
};

void tst_DataSources::init()
{
    // Registers a plain EVBaseViewController under "eventController", then turns on manual
    // animation and pins the time zone and now. The owner is made last, so its data sources see
    // the fixed clock.
    m_home = std::make_unique<TestHome>();
    EVControllerFactory::sharedInstance().registerScreen(QStringLiteral("eventController"),
                                                         [] { return new EVBaseViewController; });
    Animator::setManual(true);
    Clock::setTimeZone(kShanghai);
    Clock::setNow(kNow);
    m_owner = std::make_unique<ListOwner>();
}

void tst_DataSources::cleanup()
{
    // Runs pending animations while the owner still exists, then restores automatic animation.
    // Teardown runs in reverse order of init, with TestHome going last.
    Animator::runAll();
    Animator::setManual(false);
    m_owner.reset();
    Clock::reset();
    m_home.reset();
}

void tst_DataSources::pullRelease_data()
{
    // The threshold is 50 points. A 49-point pull does nothing. At exactly 50 the release
    // refreshes but the label still reads the pull text. Only past 50 does the label switch to the
    // release text.
    QTest::addColumn<qreal>("release");
    QTest::addColumn<bool>("refreshes");
    QTest::addColumn<QString>("label");

    // Built without a controller only to read its label strings.
    PullRefreshDataSource texts(nullptr);
    QTest::newRow("short of the band") << -49.0 << false << texts.textPull();
    QTest::newRow("exactly the band") << -50.0 << true << texts.textPull();
    QTest::newRow("past the band") << -51.0 << true << texts.textRelease();
}

void tst_DataSources::pullRelease()
{
    QFETCH(qreal, release);
    PullRefreshDataSource source(m_owner.get());
    const auto checker = checkModel(&source);
    m_owner->table.setTableDelegate(&source, &source);
    layOut(m_owner->table, 1560);

    // The refresh header is created on the first beginDragging, in the table, 50 points high and
    // directly above the content at y = -50.
    m_owner->table.beginDragging();
    VELBandView *header = source.refreshHeaderView();
    QVERIFY(header);
    QCOMPARE(header->superview(), &m_owner->table);
    QCOMPARE(header->frame(), QRectF(0, -50, 320, 50));
    QVERIFY(source.isDragging());
    m_owner->table.scrolled(0, -20);
    QCOMPARE(header->labelText(), source.textPull());
    m_owner->table.scrolled(0, release);
    QTEST(header->labelText(), "label");
    m_owner->table.endDragging(false);

    // A refreshing release opens a 50-point top inset over 300 ms and swaps the label for the
    // spinner. A release short of the band leaves the inset at 0.
    QFETCH(bool, refreshes);
    QCOMPARE(m_owner->loads, refreshes ? 1 : 0);
    QCOMPARE(source.isRefreshLoading(), refreshes);
    QVERIFY(!source.isDragging());
    if (refreshes) {
        QCOMPARE(m_owner->table.insetTop(), 50.0);
        QCOMPARE(m_owner->table.insetAnimationDuration(), 300);
        QVERIFY(header->isLabelHidden());
        QCOMPARE(header->labelText(), source.textLoading());
        QVERIFY(header->isSpinnerAnimating());
    } else {
        QCOMPARE(m_owner->table.insetTop(), 0.0);
        QVERIFY(!header->isSpinnerAnimating());
    }
}

void tst_DataSources::dragsDuringALoadChangeNothing()
{
    PullRefreshDataSource source(m_owner.get());
    const auto checker = checkModel(&source);
    m_owner->table.setTableDelegate(&source, &source);
    layOut(m_owner->table, 1560);
    // A pull to 70 is past the band, so the refresh starts with one load.
    drag(m_owner->table, { -30, -70 });
    QCOMPARE(m_owner->loads, 1);
    VELBandView *header = source.refreshHeaderView();

    // Another pull and a drag past the end start nothing and leave the texts alone.
    drag(m_owner->table, { -30, -90 });
    // Ends 140 points past the 1160 limit, which would be a load-more pull if no refresh were
    // loading.
    drag(m_owner->table, { 1200, 1300 });
    QCOMPARE(m_owner->loads, 1);
    QCOMPARE(m_owner->moreLoads, 0);
    QVERIFY(!source.isDragging());
    QCOMPARE(header->labelText(), source.textLoading());
    QVERIFY(header->isLabelHidden());
    QVERIFY(source.loadMoreFooterView()->isImageHidden());

    // The top band still follows the scroll: the pull, at most 50, nothing once scrolled down.
    m_owner->table.scrolled(0, -20);
    QCOMPARE(m_owner->table.insetTop(), 20.0);
    m_owner->table.scrolled(0, -70);
    QCOMPARE(m_owner->table.insetTop(), 20.0);
    m_owner->table.scrolled(0, -50);
    QCOMPARE(m_owner->table.insetTop(), 50.0);
    m_owner->table.scrolled(0, 10);
    QCOMPARE(m_owner->table.insetTop(), 0.0);
}

void tst_DataSources::finishLoadDataUnfreezesPaging()
{
    PullRefreshDataSource source(m_owner.get());
    const auto checker = checkModel(&source);
    m_owner->table.setTableDelegate(&source, &source);
    layOut(m_owner->table, 1560);
    drag(m_owner->table, { -60 });
    QCOMPARE(m_owner->loads, 1);

    // Without finishLoadData the list stays frozen.
    Animator::runAll();
    drag(m_owner->table, { -60 });
    QCOMPARE(m_owner->loads, 1);

    // finishLoadData drops the top inset at once. isRefreshLoading stays true until the hiding
    // animation has run; only then does the header return to the pull text and every inset reset.
    source.finishLoadData();
    QCOMPARE(m_owner->table.insetTop(), 0.0);
    QVERIFY(source.isRefreshLoading()); // until the band has gone
    Animator::runAll();
    QVERIFY(!source.isRefreshLoading());
    QVERIFY(!source.refreshHeaderView()->isSpinnerAnimating());
    QCOMPARE(source.refreshHeaderView()->labelText(), source.textPull());
    QCOMPARE(m_owner->table.contentInset(), QMarginsF());

    drag(m_owner->table, { -60 });
    QCOMPARE(m_owner->loads, 2);
}

void tst_DataSources::loadMoreAtTheEnd()
{
    PullRefreshDataSource source(m_owner.get());
    const auto checker = checkModel(&source);
    m_owner->table.setTableDelegate(&source, &source);
    // The excess is 1560 - 400 = 1160. A release at 1209 is 49 points past and loads nothing,
    // while 1210 is 50 past and loads.
    layOut(m_owner->table, 1560); // excess 1160

    drag(m_owner->table, { 1100, 1209 });
    QCOMPARE(m_owner->moreLoads, 0);
    VELBandView *footer = source.loadMoreFooterView();
    // The footer sits right under the content, at y = 1560, and is 50 points high.
    QCOMPARE(footer->frame(), QRectF(0, 1560, 320, 50));
    QVERIFY(footer->isImageHidden());

    drag(m_owner->table, { 1180, 1210 });
    QCOMPARE(m_owner->moreLoads, 1);
    QVERIFY(source.isLoadMoreLoading());
    QCOMPARE(m_owner->table.insetBottom(), 50.0);
    QVERIFY(footer->isSpinnerAnimating());
    QVERIFY(footer->isImageHidden());

    // The bottom band follows the scroll while loading.
    m_owner->table.scrolled(0, 1000);
    QCOMPARE(m_owner->table.insetBottom(), 0.0);
    m_owner->table.scrolled(0, 1210);
    QCOMPARE(m_owner->table.insetBottom(), 50.0);

    source.finishLoadData();
    Animator::runAll();
    QVERIFY(!source.isLoadMoreLoading());
    QVERIFY(!footer->isSpinnerAnimating());
    QCOMPARE(m_owner->table.insetBottom(), 0.0);
}

void tst_DataSources::endOfListWithoutNextPage()
{
    PullRefreshDataSource source(m_owner.get());
    const auto checker = checkModel(&source);
    // With no next page, a pull past the end shows the end-of-list image and never calls
    // loadMorePage.
    source.setHasNextPage(false);
    m_owner->table.setTableDelegate(&source, &source);
    layOut(m_owner->table, 1560);

    // Dragged past the end: the end-of-list picture, no band until released 50 points past.
    m_owner->table.beginDragging();
    m_owner->table.scrolled(0, 1170);
    VELBandView *footer = source.loadMoreFooterView();
    QVERIFY(!footer->isImageHidden());
    QCOMPARE(footer->frame(), QRectF(0, 1560, 320, 50));
    m_owner->table.endDragging(false);
    // The release was only 10 points past the limit, so no band opens.
    QCOMPARE(m_owner->table.insetBottom(), 0.0);

    // Released 50 points past, the band opens over 300 ms even though nothing loads.
    drag(m_owner->table, { 1190, 1210 });
    QCOMPARE(m_owner->moreLoads, 0);
    QVERIFY(!footer->isImageHidden());
    QCOMPARE(m_owner->table.insetBottom(), 50.0);
    QCOMPARE(m_owner->table.insetAnimationDuration(), 300);

    // The band stays until a load ends.
    source.finishLoadData();
    QVERIFY(footer->isImageHidden());
    QCOMPARE(m_owner->table.insetBottom(), 50.0);
    // A real refresh load and its finish, with the animations run, are what clear both insets.
    drag(m_owner->table, { -60 });
    source.finishLoadData();
    Animator::runAll();
    QCOMPARE(m_owner->table.contentInset(), QMarginsF());
}

void tst_DataSources::shortListNeverLoadsMore()
{
    PullRefreshDataSource source(m_owner.get());
    const auto checker = checkModel(&source);
    m_owner->table.setTableDelegate(&source, &source);
    // The 312-point content is shorter than the 400-point list, so there is no excess to pull
    // past. Positive offsets never count as a refresh pull either.
    layOut(m_owner->table, 312); // two rows in a 400-point list

    drag(m_owner->table, { 30, 120 });
    QCOMPARE(m_owner->moreLoads, 0);
    QCOMPARE(m_owner->loads, 0);
    QVERIFY(!source.isLoadMoreLoading());
}

void tst_DataSources::bandsMoveWithTheOwner()
{
    PullRefreshDataSource source(m_owner.get());
    const auto checker = checkModel(&source);
    m_owner->table.setTableDelegate(&source, &source);
    layOut(m_owner->table, 1560);
    // The header exists only after a drag. After the drag below, the footer exists as well.
    QVERIFY(!source.refreshHeaderView()); // made on the first drag only
    drag(m_owner->table, { -10 });

    Overlay overlay;
    // Switching controllers moves both bands into the new controller's list and leaves the old
    // table empty. Later pulls call the new controller's loadData only.
    source.setController(&overlay);
    QCOMPARE(source.refreshHeaderView()->superview(), &overlay.table);
    QCOMPARE(source.loadMoreFooterView()->superview(), &overlay.table);
    QVERIFY(m_owner->table.subviews().isEmpty());

    overlay.table.setTableDelegate(&source, &source);
    layOut(overlay.table, 1560);
    drag(overlay.table, { -60 });
    QCOMPARE(overlay.loads, 1);
    QCOMPARE(m_owner->loads, 0);
}

void tst_DataSources::horizontalStrip()
{
    // Must happen before the data source is built, so that listView already returns the strip.
    m_owner->view = &m_owner->strip;
    ScrollRefreshDataSource source(m_owner.get());
    const auto checker = checkModel(&source);
    m_owner->strip.setDelegate(&source, &source);
    m_owner->strip.resized(320, 60);
    // In the strip, the load-more threshold is the 40-point band width. The excess is 600 - 320 =
    // 280, so 319 is 39 past and does nothing, while 320 loads.
    m_owner->strip.contentResized(600, 60); // excess 280

    drag(m_owner->strip, { 300, 319 }, true);
    QCOMPARE(m_owner->moreLoads, 0);
    VELBandView *footer = source.loadMoreFooterView();
    // The horizontal footer sits just past the content's right edge, 40 wide and inset 6 points
    // top and bottom. Its spinner is 20 by 20 inside it.
    QCOMPARE(footer->frame(), QRectF(600, 6, 40, 48));
    QCOMPARE(footer->spinnerFrame(), QRectF(10, 14, 20, 20));

    drag(m_owner->strip, { 300, 320 }, true);
    QCOMPARE(m_owner->moreLoads, 1);
    QCOMPARE(m_owner->stops, 1); // only the strip's own spinner shows
    QVERIFY(footer->isSpinnerAnimating());
    QCOMPARE(m_owner->strip.insetRight(), 40.0);
    // Another drag while the load is still running does not ask for a second page.
    drag(m_owner->strip, { 330 }, true);
    QCOMPARE(m_owner->moreLoads, 1);

    source.stopLoadMoreLoading();
    Animator::runAll();
    QVERIFY(!source.isLoadMoreLoading());
    QCOMPARE(m_owner->strip.contentInset(), QMarginsF());

    // Once the end is reached, a pull past the right edge no longer loads.
    source.setHasNextPage(false);
    drag(m_owner->strip, { 330 }, true);
    QCOMPARE(m_owner->moreLoads, 1);
}

void tst_DataSources::pagingBookkeeping()
{
    EventsDataSource source(m_owner.get());
    const auto checker = checkModel(&source);
    // A fresh source assumes there is a next page and starts at 0.
    QVERIFY(source.hasNextPage());
    QVERIFY(!source.nextStart());

    // The second argument chooses append (true) or replace (false). In this trace, nextStart is
    // the first field plus the second: 0 + 20 = 20, then 40 + 5 = 45, which matches the third
    // field.
    source.applyPage({ 0, 20, 45, rows(20) }, false);
    QCOMPARE(source.nextStart(), 20);
    QVERIFY(source.hasNextPage());
    source.applyPage({ 20, 20, 45, rows(20) }, true);
    QCOMPARE(source.rowCount(), 40);
    source.applyPage({ 40, 5, 45, rows(5) }, true);
    QCOMPARE(source.rowCount(), 45);
    QCOMPARE(source.nextStart(), 45);
    QVERIFY(!source.hasNextPage()); // the page ended exactly at the total

    // A refresh replaces rows and paging together.
    source.applyPage({ 0, 20, 60, rows(20) }, false);
    QCOMPARE(source.rowCount(), 20);
    QCOMPARE(source.nextStart(), 20);
    QVERIFY(source.hasNextPage());
}

void tst_DataSources::eventRows()
{
    EventsDataSource source(m_owner.get());
    const auto checker = checkModel(&source);
    source.setHasCategoryLabel(true);
    source.setDataArray(rows(3));
    m_owner->table.setDataSource(&source);
    m_owner->table.setTableDelegate(&source, &source);
    // Every event row is 156 points high.
    QCOMPARE(m_owner->table.heightForRow(2), 156.0);

    EventListCell cell;
    // Preparing a row hands the cell that row's event along with the source's category-label
    // setting. These sample events carry no participate date.
    m_owner->table.prepareCell(&cell, 1);
    QCOMPARE(cell.event(), source.eventAt(1));
    QVERIFY(cell.hasCategoryLabel());
    QVERIFY(!cell.hasParticipateDate());

    // A reused row only gets its new event.
    source.setHasCategoryLabel(false);
    m_owner->table.prepareCell(&cell, 2);
    QCOMPARE(cell.titleText(), QStringLiteral("Event 3"));
    // Changing the setting afterwards does not reach a cell that was already prepared: only the
    // event is replaced.
    QVERIFY(cell.hasCategoryLabel());
}

void tst_DataSources::selectingARow_data()
{
    // There are three rows, so indexes 3 and 9 are out of range and must push nothing.
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("opens");
    QTest::newRow("first") << 0 << true;
    QTest::newRow("last") << 2 << true;
    QTest::newRow("at the count") << 3 << false;
    QTest::newRow("beyond") << 9 << false;
}

void tst_DataSources::selectingARow()
{
    auto *owner = new ListOwner;
    NavigationController navigation(owner);
    EventsDataSource source(owner);
    const auto checker = checkModel(&source);
    source.setDataArray(rows(3));
    owner->table.setTableDelegate(&source, &source);

    QFETCH(int, row);
    QFETCH(bool, opens);
    // Selecting a row clears the selection again. A valid row pushes a detail screen that hides
    // the bottom bar and holds the row's event under kContextEventKey.
    owner->table.selectRow(row);
    QCOMPARE(owner->table.selectedRow(), -1);
    QCOMPARE(navigation.depth(), opens ? 2 : 1);
    if (opens) {
        EVBaseViewController *detail = navigation.topController();
        QVERIFY(detail->hidesBottomBarWhenPushed());
        QCOMPARE(detail->contextRecord<VELEvent>(EVBaseViewController::kContextEventKey),
                 source.eventAt(row));
    }
}

void tst_DataSources::searchResultsOpenOnTheHost()
{
    auto *host = new ListOwner;
    NavigationController navigation(host);
    Overlay overlay;
    overlay.host = host;
    // The source belongs to the host but is shown in the overlay. The pushed detail still lands on
    // the host's navigation stack, by way of searchContentsController.
    EventSearchDataSource source(host);
    const auto checker = checkModel(&source);
    source.setDataArray(rows(2));
    source.setController(&overlay);
    overlay.table.setTableDelegate(&source, &source);

    overlay.table.selectRow(1);
    QCOMPARE(navigation.depth(), 2);
    QCOMPARE(navigation.topController()->contextRecord<VELEvent>(
                     EVBaseViewController::kContextEventKey),
             source.eventAt(1));
}

void tst_DataSources::participatedSections()
{
    ParticipatedEventsDataSource source(m_owner.get());
    const auto checker = checkModel(&source);
    m_owner->table.setDataSource(&source);
    m_owner->table.setTableDelegate(&source, &source);
    source.setDataArray({ sampleEvent(1, "2026-12-01"), sampleEvent(2, "2026-12-15"),
                          sampleEvent(3), sampleEvent(4, "2026-12-09"),
                          sampleEvent(5, "2026-12-10") });
    source.appendObjects({ sampleEvent(6, "2026-12-11") });

    // With kNow on 12-10, section 0 holds dates from today on, sorted by day: 5 (12-10), 6 (12-11)
    // and 2 (12-15), with the undated event 3 after them. Section 1 holds the expired events 1
    // (12-01) and 4 (12-09). The appended event 6 is regrouped along with the rest.
    QCOMPARE(source.numberOfSections(), 2);
    QCOMPARE(source.numberOfRowsInSection(0), 4);
    QCOMPARE(source.numberOfRowsInSection(1), 2);
    QStringList order;
    QStringList sections;
    for (int row = 0; row < source.rowCount(); ++row) {
        order << source.eventAt(row)->identifier();
        sections << source.data(source.index(row), DataSource::SectionRole).toString();
    }
    QCOMPARE(order, (QStringList{ "5", "6", "2", "3", "1", "4" }));
    QCOMPARE(sections, (QStringList{ "0", "0", "0", "0", "1", "1" }));
    // Only the expired section has a header: 30 points high, with a title.
    QCOMPARE(m_owner->table.heightForHeaderInSection(0), 0.0);
    QCOMPARE(m_owner->table.heightForHeaderInSection(1), 30.0);
    QCOMPARE(m_owner->table.titleForHeaderInSection(1), QStringLiteral("已过期"));

    EventListCell cell;
    // Row 4 is event 1 in the expired section, so its cell is marked expired and shows the
    // category label and the participate date.
    m_owner->table.prepareCell(&cell, 4);
    QVERIFY(cell.hasExpired());
    QVERIFY(cell.hasCategoryLabel());
    QVERIFY(cell.hasParticipateDate());
    m_owner->table.prepareCell(&cell, 0);
    QVERIFY(!cell.hasExpired());

    // With no expired events, the second section disappears.
    source.setDataArray({ sampleEvent(7, "2026-12-10"), sampleEvent(8) });
    QCOMPARE(source.numberOfSections(), 1);
}

namespace {

// Sets the content width to count + 2 pages, so each real page p sits at x = 320 * (p + 1). A copy
// of the last event sits at 0 and a copy of the first at 320 * (count + 1). With 5 events, that
// puts pages at 320 to 1600 and the first-event copy at 1920.
struct Carousel
{
    Carousel(int count)
    {
        scrollView.resized(320, 400);
        QList<VELEventPtr> events;
        for (int i = 0; i < count; ++i)
            events << sampleEvent(i + 1);
        // The indicator's page count is set before the events, so the data source can read a page
        // count that matches.
        owner.pages.setNumberOfPages(count);
        source.setDataArray(events);
        scrollView.setContentSize(QSizeF(320 * (count + 2), 400));
        scrollView.setDelegate(&source, &source);
    }

    // The events shown by the attached pages, by their x.
    QMap<qreal, QString> shown() const
    {
        QMap<qreal, QString> pages;
        const QList<SlideViewController *> all = allPages();
        for (SlideViewController *page : all) {
            // Only pages whose view is attached to the scroll view count, keyed by x, so detached
            // pages do not show up.
            if (page->view()->superview() == &scrollView)
                pages.insert(page->view()->frame().x(), page->event()->identifier());
        }
        return pages;
    }
    QList<SlideViewController *> allPages() const
    {
        QList<SlideViewController *> pages;
        // Slots for pages not made yet are null and are skipped. The two wrap-around copies are
        // added when they exist.
        for (SlideViewController *page : source.viewsControllers())
            if (page)
                pages << page;
        for (SlideViewController *copy : { source.firstCopy(), source.lastCopy() })
            if (copy)
                pages << copy;
        return pages;
    }

    CarouselOwner owner;
    VELScrollView scrollView;
    // Declared after owner, so owner is already constructed when its address is taken here.
    ScrollViewDataSource source{ &owner };
};

} // namespace

void tst_DataSources::carouselWithoutEvents()
{
    Carousel carousel(0);
    carousel.source.reloadScrollView(&carousel.scrollView);
    // With no events, reloading and loading pages -1, 0 and 1 make nothing, and scrolling leaves
    // the page at 0.
    for (int page = -1; page <= 1; ++page)
        carousel.source.loadScrollViewWithPage(page, &carousel.scrollView);
    QVERIFY(carousel.allPages().isEmpty());
    QVERIFY(carousel.scrollView.subviews().isEmpty());
    carousel.scrollView.scrolled(0, 0);
    QCOMPARE(carousel.owner.currentPage(), 0);
}

void tst_DataSources::carouselWithOneEvent()
{
    Carousel carousel(1);
    // The offset is set to the real page before reloading, so the page and both copies are laid
    // out around it.
    carousel.scrollView.setContentOffset(QPointF(320, 0));
    carousel.source.reloadScrollView(&carousel.scrollView);
    // A single event fills the real page and both copies.
    QCOMPARE(carousel.shown(), (QMap<qreal, QString>{ { 0, "1" }, { 320, "1" }, { 640, "1" } }));

    // Coming to rest on either copy lands back on the one event.
    carousel.scrollView.scrolled(0, 0);
    QCOMPARE(carousel.scrollView.contentOffset().x(), 320.0);
    QCOMPARE(carousel.owner.currentPage(), 0);
    carousel.scrollView.scrolled(640, 0);
    QCOMPARE(carousel.scrollView.contentOffset().x(), 320.0);
    QCOMPARE(carousel.owner.currentPage(), 0);
    QCOMPARE(carousel.allPages().size(), 3);
}

// The page is set to 2 before reloading, so pages 1 to 3 (events 2 to 4) are made at 640, 960 and
// 1280.
void tst_DataSources::carouselWithSeveralEvents()
{
    Carousel carousel(5);
    carousel.owner.setCurrentPage(2);
    carousel.source.reloadScrollView(&carousel.scrollView);
    // Only the current page and its neighbours are made.
    QCOMPARE(carousel.shown(), (QMap<qreal, QString>{ { 640, "2" }, { 960, "3" }, { 1280, "4" } }));
    QCOMPARE(carousel.allPages().size(), 3);

    // Moving one page on makes one more page.
    carousel.scrollView.scrolled(1280, 0);
    QCOMPARE(carousel.owner.currentPage(), 3);
    QCOMPARE(carousel.allPages().size(), 4);

    // Partly onto the copy of the first event: the indicator stays on the last real page.
    carousel.scrollView.scrolled(1600, 0);
    // At 1760 the view is halfway between the last real page (1600) and the first-event copy
    // (1920). The offset is left alone and the page stays 4.
    carousel.scrollView.scrolled(1760, 0);
    QCOMPARE(carousel.owner.currentPage(), 4);
    QCOMPARE(carousel.scrollView.contentOffset().x(), 1760.0);
    QCOMPARE(carousel.shown().value(1920), QStringLiteral("1"));

    // At rest on the copy: the offset jumps to the real first page.
    carousel.scrollView.scrolled(1920, 0);
    QCOMPARE(carousel.scrollView.contentOffset().x(), 320.0);
    QCOMPARE(carousel.owner.currentPage(), 0);
    QCOMPARE(carousel.shown().value(0), QStringLiteral("5"));

    // And backwards over the copy of the last event.
    carousel.scrollView.scrolled(100, 0);
    QCOMPARE(carousel.owner.currentPage(), 0);
    // Resting on the last-event copy at 0 jumps to 1600, the real page 4.
    carousel.scrollView.scrolled(0, 0);
    QCOMPARE(carousel.scrollView.contentOffset().x(), 1600.0);
    QCOMPARE(carousel.owner.currentPage(), 4);
    // At most the 5 real pages plus the 2 copies exist.
    QVERIFY(carousel.allPages().size() <= 7);
}

void tst_DataSources::carouselNewEventsDropThePages()
{
    Carousel carousel(3);
    // Loading three events around page 0 attaches three views.
    carousel.source.reloadOnThePage(0, &carousel.scrollView);
    QCOMPARE(carousel.scrollView.subviews().size(), 3);

    // New events detach every page and drop both copies. The page list is reset to one null slot
    // per new event.
    carousel.source.setDataArray({ sampleEvent(9) });
    QVERIFY(carousel.scrollView.subviews().isEmpty());
    QCOMPARE(carousel.source.viewsControllers(), QList<SlideViewController *>{ nullptr });
    QVERIFY(!carousel.source.firstCopy());
    QVERIFY(!carousel.source.lastCopy());
}

void tst_DataSources::carouselTap()
{
    auto *screen = new EVBaseViewController;
    NavigationController navigation(screen);
    Carousel carousel(3);
    carousel.owner.screen = screen;
    // Loading around page 1 makes page 1, which shows event "2".
    carousel.source.reloadOnThePage(1, &carousel.scrollView);

    SlideViewController *page = carousel.source.viewsControllers().at(1);
    QCOMPARE(page->touchDelegate(), &carousel.source);
    // A tap reaches the source as the page's touch delegate. The source pushes the event's detail
    // onto the navigation stack of the owner's screen.
    page->view()->touched();
    QCOMPARE(navigation.depth(), 2);
    QVERIFY(navigation.topController()->hidesBottomBarWhenPushed());
    QCOMPARE(navigation.topController()
                     ->contextRecord<VELEvent>(EVBaseViewController::kContextEventKey)
                     ->identifier(),
             QStringLiteral("2"));
}

// The moc include is needed because the Q_OBJECT test class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_DataSources)
#include "tst_datasources.moc"
