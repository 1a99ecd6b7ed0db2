#include "ListTestSupport.h"
#include "StandIn.h"
#include "TestHome.h"
#include "TestServer.h"
#include "api/VELEventArray.h"
#include "api/VELHosts.h"
#include "api/VELService.h"
#include "api/VelariQueryEvent.h"
#include "discovery/EventsDataSource.h"
#include "discovery/PagedListLoader.h"
#include "shell/Animator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

namespace {

// A page of `total` events as the service sends it; titles carry a tag and the index.
QByteArray page(qint64 start, qint64 count, qint64 total, const QString &tag = QStringLiteral("e"))
{
    QJsonArray events;
    // The end is clamped to the total, so page(30, 30, 45) holds ids 30–44 and reports a count of
    // 15.
    const qint64 end = qMin(start + count, total);
    for (qint64 i = start; i < end; ++i)
        events.append(QJsonObject{ { "id", QString::number(i) },
                                   { "title", QStringLiteral("%1%2").arg(tag).arg(i) } });
    return QJsonDocument(QJsonObject{ { "start", start },
                                      { "count", end - start },
                                      { "total", total },
                                      { "events", events } })
            .toJson(QJsonDocument::Compact);
}

// Gives nothing when the query has no start item, which is how a first-page request is told apart
// from one that goes on from a later row.
std::optional<qint64> startOf(const TestRequest &request)
{
    const QUrlQuery query(QString::fromLatin1(request.query()));
    if (!query.hasQueryItem(QStringLiteral("start")))
        return std::nullopt;
    return query.queryItemValue(QStringLiteral("start")).toLongLong();
}

} // namespace

class tst_PagedList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pagesFromTheService();
    void loadMoreBeforeAnyPage();
    void pullToRefreshReplacesTheRows();
    void failures_data();
    void failures();
    void newerLoadWins();
    void loadMoreWaitsForTheFirstPage();
    void loadEndedEarly();
    void wholeFlowOnTheStandIn();

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestServer> m_server;
};

void tst_PagedList::init()
{
    m_home = std::make_unique<TestHome>();
    Animator::setManual(true);
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->listen());
    pointServiceAt(m_server->url(QString()).toString());
    // 45 events, pages as asked for.
    m_server->setHandler([](const TestRequest &request) {
        const QUrlQuery query(QString::fromLatin1(request.query()));
        // A missing start is served as 0, and the count is read from the query; an absent count
        // reads as 0.
        return TestResponse::json(page(startOf(request).value_or(0),
                                       query.queryItemValue(QStringLiteral("count")).toLongLong(),
                                       45));
    });
}

void tst_PagedList::cleanup()
{
    // Pending animations are run before manual mode is turned off, so none is left queued for the
    // next test.
    Animator::runAll();
    Animator::setManual(false);
    // The server is dropped before the home, the reverse of the order init built them in.
    m_server.reset();
    m_home.reset();
}

void tst_PagedList::pagesFromTheService()
{
    EventListScreen screen;
    screen.loadData();
    QTRY_COMPARE(screen.updates, 1);
    QCOMPARE(screen.source.rowCount(), 30);
    QCOMPARE(screen.source.nextStart(), 30);
    QVERIFY(screen.source.hasNextPage());
    // The first load sends no start; it brings 30 rows, and the next page starts at 30.
    QVERIFY(!startOf(m_server->requests().at(0)));
    QVERIFY(!screen.noDataTipView()->isErrorMode());

    screen.loadMorePage();
    QTRY_COMPARE(screen.updates, 2);
    // The second load asks from 30; the server clamps at 45, giving 15 more rows and no further
    // page.
    QCOMPARE(startOf(m_server->requests().at(1)), 30);
    QCOMPARE(screen.source.rowCount(), 45);
    QCOMPARE(screen.titles().at(44), QStringLiteral("e44"));
    QCOMPARE(screen.source.nextStart(), 45);
    QVERIFY(!screen.source.hasNextPage());
    QCOMPARE(screen.overlayState(), EVBaseViewController::OverlayState::Hidden);
}

void tst_PagedList::loadMoreBeforeAnyPage()
{
    EventListScreen screen;
    // A stale row is put in before any page is loaded; loadMorePage then acts as a first load,
    // with no start, and replaces that row.
    screen.source.setDataArray({ VELEvent::objectWithDictionary({ { "title", "stale" } }) });
    screen.loadMorePage();
    QTRY_COMPARE(screen.updates, 1);
    QVERIFY(!startOf(m_server->requests().at(0)));
    QCOMPARE(screen.source.rowCount(), 30);
    QCOMPARE(screen.titles().first(), QStringLiteral("e0"));
}

void tst_PagedList::pullToRefreshReplacesTheRows()
{
    EventListScreen screen;
    screen.loadData();
    QTRY_COMPARE(screen.updates, 1);
    screen.loadMorePage();
    QTRY_COMPARE(screen.updates, 2);
    QCOMPARE(screen.source.rowCount(), 45);

    // This drag starts a refresh, as the next check shows; the refreshed first page replaces all
    // 45 rows with 30, and paging becomes possible again.
    screen.drag(45 * 156, -70);
    QVERIFY(screen.source.isRefreshLoading());
    QTRY_COMPARE(screen.updates, 3);
    QCOMPARE(screen.source.rowCount(), 30);
    QVERIFY(screen.source.hasNextPage());
    // The refresh state ends only when the animations run, and then the table's inset is back to
    // zero.
    Animator::runAll();
    QVERIFY(!screen.source.isRefreshLoading());
    QCOMPARE(screen.table.contentInset(), QMarginsF());
}

void tst_PagedList::failures_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("server error") << 0;
    QTest::newRow("unreadable reply") << 1;
    QTest::newRow("refused connection") << 2;
}

void tst_PagedList::failures()
{
    QFETCH(int, kind);
    EventListScreen screen;
    screen.loadData();
    QTRY_COMPARE(screen.updates, 1);

    // The kinds are a 500 with a JSON body, a 200 whose body is HTML rather than a page, and a
    // port on loopback that the test expects to refuse the connection.
    if (kind == 0)
        m_server->setHandler(
                [](const TestRequest &) { return TestResponse::json(R"({"code":1000})", 500); });
    else if (kind == 1)
        m_server->setHandler(
                [](const TestRequest &) { return TestResponse::text("<html>busy</html>"); });
    else
        pointServiceAt(QStringLiteral("http://127.0.0.1:1"));

    // This drag reaches the list's end and starts a load more, as the next check shows.
    screen.drag(30 * 156, 30 * 156 - 400 + 60);
    QVERIFY(screen.source.isLoadMoreLoading());
    QTRY_COMPARE(screen.updates, 2);

    // The rows and the paging stay; the tip offers a retry; the list can page again.
    QCOMPARE(screen.source.rowCount(), 30);
    // The next start stays at 30, so a retry asks for the same page.
    QCOMPARE(screen.source.nextStart(), 30);
    QVERIFY(screen.noDataTipView()->isErrorMode());
    QCOMPARE(screen.overlayState(), EVBaseViewController::OverlayState::Error);
    Animator::runAll();
    QVERIFY(!screen.source.isLoadMoreLoading());

    // The real server and a handler serving 30-row pages are put back before the retry.
    pointServiceAt(m_server->url(QString()).toString());
    m_server->setHandler([](const TestRequest &request) {
        return TestResponse::json(page(startOf(request).value_or(0), 30, 45));
    });
    // The retry loads again and succeeds, which clears the tip's error mode.
    screen.noDataTipView()->retry();
    QTRY_COMPARE(screen.updates, 3);
    QVERIFY(!screen.noDataTipView()->isErrorMode());
}

// A second first page replaces the one on its way, whose older reply would land last.
void tst_PagedList::newerLoadWins()
{
    int sent = 0;
    m_server->setHandler([&sent](const TestRequest &) {
        // The first request is answered after 400 ms and the second after 100 ms, so the older
        // reply lands last.
        const bool older = sent++ == 0;
        TestResponse response = TestResponse::json(page(0, 30, 45, older ? "old" : "new"));
        response.delayMs = older ? 400 : 100;
        return response;
    });
    EventListScreen screen;
    screen.loader->loadData();
    // Waits until the first request has reached the server before the second loadData replaces it.
    QTRY_COMPARE(m_server->requestCount(), 1);
    screen.loader->loadData();
    QTRY_COMPARE(screen.updates, 1);
    QCOMPARE(screen.titles().first(), QStringLiteral("new0"));
    QTest::qWait(500);
    // Half a second later the late old reply has still caused no update, and its rows were not
    // shown.
    QCOMPARE(screen.updates, 1);
}

// Load more while a first page is on its way asks for nothing: the next page would go on from
// rows about to be replaced. The first page lands and ends the load more too.
void tst_PagedList::loadMoreWaitsForTheFirstPage()
{
    // 90 events, so a second page of 30 exists; every reply waits 200 ms.
    m_server->setHandler([](const TestRequest &request) {
        TestResponse response = TestResponse::json(page(startOf(request).value_or(0), 30, 90));
        response.delayMs = 200;
        return response;
    });
    EventListScreen screen;
    screen.loader->loadData();
    QTRY_COMPARE(screen.updates, 1);
    // A second first page is on its way when the drag asks for more: the server sees only the two
    // first-page requests, and one update ends both loads.
    screen.loader->loadData();
    screen.drag(30 * 156, 30 * 156 - 400 + 60);
    QVERIFY(screen.source.isLoadMoreLoading());
    QTRY_COMPARE(screen.updates, 2);
    QCOMPARE(m_server->requestCount(), 2);
    QCOMPARE(screen.source.rowCount(), 30);
    QCOMPARE(screen.source.nextStart(), 30);
    Animator::runAll();
    QVERIFY(!screen.source.isLoadMoreLoading());
    // With the first page in, the list pages on.
    screen.loader->loadMorePage();
    QTRY_COMPARE(screen.updates, 3);
    QCOMPARE(screen.source.rowCount(), 60);
}

void tst_PagedList::loadEndedEarly()
{
    EventListScreen screen;
    // This drag starts a load, as the next check shows, before any page exists.
    screen.drag(1000, -60);
    QVERIFY(screen.loader->isLoading());
    // The screen gives up (say, no position): the request goes and the list ends its refresh.
    screen.loader->finishWithoutLoading();
    QVERIFY(!screen.loader->isLoading());
    QCOMPARE(screen.updates, 1);
    Animator::runAll();
    QVERIFY(!screen.source.isRefreshLoading());
    QCOMPARE(screen.source.rowCount(), 0);
}

void tst_PagedList::wholeFlowOnTheStandIn()
{
    StandIn service;
    QVERIFY2(service.start(), qPrintable(service.errorOutput()));
    service.configureClient();

    EventListScreen screen;
    screen.loadData();
    QTRY_COMPARE(screen.updates, 1);
    const int first = screen.source.rowCount();
    QVERIFY2(first > 0 && screen.source.hasNextPage(), "Beijing has more than one page of events");
    QCOMPARE(screen.source.nextStart(), first);

    screen.loadMorePage();
    QTRY_COMPARE(screen.updates, 2);
    QVERIFY(screen.source.rowCount() > first);
    // After the second page, the next start again equals the number of rows held.
    QCOMPARE(screen.source.nextStart(), screen.source.rowCount());
    QCOMPARE(screen.overlayState(), EVBaseViewController::OverlayState::Hidden);
}

QTEST_GUILESS_MAIN(tst_PagedList)
#include "tst_pagedlist.moc"
