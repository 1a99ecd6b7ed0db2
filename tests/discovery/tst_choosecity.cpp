/*
 * Tests the city chooser controller without any window. A local server answers every request with
 * the fixed cities, filtered by the request's q parameter. Before each test, the app context and
 * file cache are seeded with a current, a chosen and a recently chosen city. Each test opens a
 * chooser on a navigation stack over one root screen and waits for the list. It then selects rows,
 * drags or searches, and checks the chosen city, what the file cache kept, the stack depth and how
 * many list requests were sent. Animations run only when driven by hand, so the tests can finish
 * them at chosen points.
 */
#include "ListTestSupport.h"
#include "TestHome.h"
#include "TestServer.h"
#include "api/VELHosts.h"
#include "api/VELService.h"
#include "discovery/ChooseCityController.h"
#include "discovery/CityListCell.h"
#include "platform/LocalizedStrings.h"
#include "platform/Reachability.h"
#include "shell/Animator.h"
#include "shell/NavigationController.h"
#include "storage/AppContext.h"
#include "storage/VELFileCache.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace {

// Eight cities in server order; the reply gives each a "uid" made by prefixing "u" to its id.
const QList<std::pair<QString, QString>> kCities{
    { "108288", u"北京"_qs }, { "108296", u"上海"_qs }, { "118281", u"广州"_qs },
    { "118282", u"深圳"_qs }, { "118172", u"杭州"_qs }, { "118318", u"成都"_qs },
    { "118159", u"南京"_qs }, { "118371", u"西安"_qs },
};

QJsonObject city(const QString &id, const QString &name)
{
    return { { "id", id }, { "uid", "u" + id }, { "name", name } };
}

// An empty key lists all eight; otherwise only names containing key are listed, with count and
// total both set to that number. For example, key 京 matches 北京 and 南京, giving count 2.
QByteArray cities(const QString &key)
{
    QJsonArray list;
    for (const auto &[id, name] : kCities) {
        if (key.isEmpty() || name.contains(key))
            list.append(city(id, name));
    }
    return QJsonDocument(QJsonObject{ { "start", 0 },
                                      { "count", list.size() },
                                      { "total", list.size() },
                                      { "locs", list } })
            .toJson(QJsonDocument::Compact);
}

// The titles and check marks the rows of a list show.
QStringList rows(VELTableView *table, int count)
{
    // Each row is prepared into a fresh cell, as the table would prepare it; a trailing "+" marks
    // a row that shows the check image.
    QStringList shown;
    for (int row = 0; row < count; ++row) {
        CityListCell cell;
        table->prepareCell(&cell, row);
        shown << cell.titleText() + (cell.hasCheckImage() ? "+" : "");
    }
    return shown;
}

} // namespace

class tst_ChooseCity : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void currentCityThenRecentThenTheOthers();
    void choosingTheChosenCityClosesTheChooser();
    void choosingAnotherCity();
    void choosingWhileOffline();
    void storedListSendsNoRequest();
    void searchShowsItsOwnResults();
    void searchStateOutlivesHiding();

private:
    ChooseCityController *open();
    int listRequests() const;

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<NavigationController> m_navigation;
};

void tst_ChooseCity::init()
{
    m_home = std::make_unique<TestHome>();
    // Manual animations stay queued until Animator::runAll, which cleanup and
    // storedListSendsNoRequest call.
    Animator::setManual(true);
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->listen());
    // The server must be listening before its url is read and the service pointed at it.
    pointServiceAt(m_server->url(QString()).toString());
    m_server->setHandler([](const TestRequest &request) {
        const QUrlQuery query(QString::fromLatin1(request.query()));
        // queryItemValue returns an empty text when q is absent, so a request without q gets all
        // eight cities.
        return TestResponse::json(cities(query.queryItemValue("q", QUrl::FullyDecoded)));
    });
    // Current city Shanghai, chosen city Beijing, chosen elsewhere before: Hangzhou.
    AppContext &context = AppContext::sharedInstance();
    context.setCurrentCityStr(QJsonDocument(city("108296", u"上海"_qs)).toJson());
    context.setChoosedCity(VELLoc::objectWithDictionary(city("108288", u"北京"_qs)));
    QVERIFY(VELFileCache::saveCacheCityFileStr(QJsonDocument(city("118172", u"杭州"_qs)).toJson()));
    // The root screen gives the stack depth 1, so a depth of 1 after a choice means the chooser
    // was popped.
    m_navigation = std::make_unique<NavigationController>(new EVBaseViewController);
}

void tst_ChooseCity::cleanup()
{
    // The stack and its controllers go first; runAll then finishes whatever animations they
    // queued, before animations are switched back to automatic.
    m_navigation.reset();
    Animator::runAll();
    Animator::setManual(false);
    m_server.reset();
    m_home.reset();
}

ChooseCityController *tst_ChooseCity::open()
{
    auto *chooser = new ChooseCityController;
    // Both lists' models are checked through every change, from empty on.
    new QAbstractItemModelTester(chooser->dataSource(),
                                 QAbstractItemModelTester::FailureReportingMode::QtTest, chooser);
    new QAbstractItemModelTester(chooser->dataSource()->searchResultsModel(),
                                 QAbstractItemModelTester::FailureReportingMode::QtTest, chooser);
    m_navigation->push(chooser);
    chooser->setViewVisible(true);
    return chooser;
}

int tst_ChooseCity::listRequests() const
{
    // storedListSendsNoRequest expects this to be exactly 1 after one pull.
    return m_server->requestCount("/v2/loc/list");
}

void tst_ChooseCity::currentCityThenRecentThenTheOthers()
{
    ChooseCityController *chooser = open();
    QCOMPARE(chooser->title(), LocalizedStrings::text("lsChooseCityTitle"));
    // 8 rows: the current city 上海 marked GPS, the recent 杭州, then the other six server cities. 北京
    // carries the check mark because it is the chosen city.
    QTRY_COMPARE(chooser->dataSource()->rowCount(), 8);
    QCOMPARE(rows(chooser->table(), 8),
             (QStringList{ u"上海 (GPS)"_qs, u"杭州"_qs, u"北京+"_qs, u"广州"_qs, u"深圳"_qs,
                           u"成都"_qs, u"南京"_qs, u"西安"_qs }));
    // Row 3 is 广州, a plain city row.
    QCOMPARE(chooser->table()->heightForRow(3), 40.0);
    // The list was kept for the next opening.
    QVERIFY(VELFileCache::myCitiesFileStr().contains(u"西安"_qs));
}

// Nothing changes, but the user is done: the chooser closes.
void tst_ChooseCity::choosingTheChosenCityClosesTheChooser()
{
    ChooseCityController *chooser = open();
    QTRY_COMPARE(chooser->dataSource()->rowCount(), 8);
    QSignalSpy changes(&AppContext::sharedInstance(), &AppContext::choosedCityChanged);
    // Row 2 is 北京, which is already chosen.
    chooser->table()->selectRow(2);
    QCOMPARE(m_navigation->depth(), 1);
    QCOMPARE(changes.count(), 0);
}

void tst_ChooseCity::choosingAnotherCity()
{
    ChooseCityController *chooser = open();
    QTRY_COMPARE(chooser->dataSource()->rowCount(), 8);
    // Row 3 is 广州; choosing it saves it as both the chosen city and the recent city.
    chooser->table()->selectRow(3);
    AppContext &context = AppContext::sharedInstance();
    QCOMPARE(context.choosedCity()->name(), u"广州"_qs);
    QVERIFY(VELFileCache::choosedCityFileStr().contains(u"广州"_qs));
    QCOMPARE(chooser->dataSource()->cacheCity()->name(), u"广州"_qs);
    QVERIFY(VELFileCache::cacheCityFileStr().contains(u"广州"_qs));
    QCOMPARE(m_navigation->depth(), 1);

    // Choosing the current city leaves the recent one alone.
    ChooseCityController *again = open();
    // Only the first three rows are compared: 广州 is now both recent and checked, and 北京 falls to
    // the first plain row.
    QCOMPARE(rows(again->table(), 3), (QStringList{ u"上海 (GPS)"_qs, u"广州+"_qs, u"北京"_qs }));
    // Row 0 is the current city 上海.
    again->table()->selectRow(0);
    QCOMPARE(context.choosedCity()->name(), u"上海"_qs);
    QVERIFY(VELFileCache::cacheCityFileStr().contains(u"广州"_qs));
}

void tst_ChooseCity::choosingWhileOffline()
{
    ChooseCityController *chooser = open();
    QTRY_COMPARE(chooser->dataSource()->rowCount(), 8);
    Reachability::sharedInstance().setOverride(Reachability::Status::NotReachable);
    // Row 4 is 深圳: with the network reported unreachable, the chosen city still changes while the
    // error overlay shows.
    chooser->table()->selectRow(4);
    QCOMPARE(chooser->overlayState(), EVBaseViewController::OverlayState::Error);
    QCOMPARE(chooser->overlayText(), LocalizedStrings::text("lsConnectionFailureError"));
    QCOMPARE(AppContext::sharedInstance().choosedCity()->name(), u"深圳"_qs);
}

void tst_ChooseCity::storedListSendsNoRequest()
{
    // The stored reply holds 2 cities, so the list is current, recent and these two: 4 rows, with
    // the next page starting at 0 + 2.
    const QString stored = QString::fromUtf8(cities(u"京"_qs)); // Beijing and Nanjing
    QVERIFY(VELFileCache::saveMyCitiesFileStr(stored));
    ChooseCityController *chooser = open();
    QCOMPARE(chooser->dataSource()->rowCount(), 4);
    QCOMPARE(chooser->dataSource()->nextStart(), 2);

    QVERIFY(!chooser->loader()->isLoading());

    // A pull reloads and replaces the stored list.
    chooser->table()->resized(320, 400);
    // Four 40-point rows make 160 points of content in a 400-point table; a drag ending at offset
    // −60 pulls past the top and triggers one reload.
    chooser->table()->contentResized(320, 4 * 40);
    chooser->table()->beginDragging();
    chooser->table()->scrolled(0, -60);
    chooser->table()->endDragging();
    QTRY_COMPARE(chooser->dataSource()->rowCount(), 8);
    QCOMPARE(listRequests(), 1);
    QVERIFY(VELFileCache::myCitiesFileStr().contains(u"西安"_qs));
    // The refresh header's animation must be finished before refresh loading reads false.
    Animator::runAll();
    QVERIFY(!chooser->dataSource()->isRefreshLoading());
}

void tst_ChooseCity::searchShowsItsOwnResults()
{
    ChooseCityController *chooser = open();
    QTRY_COMPARE(chooser->dataSource()->rowCount(), 8);
    chooser->setSearchActive(true);
    chooser->setSearchText(u"州"_qs);
    // 州 matches 广州 and 杭州, which come back in server order.
    QTRY_COMPARE(chooser->dataSource()->searchCities().size(), 2);
    QCOMPARE(chooser->dataSource()->searchResultsModel()->rowCount(), 2);
    QCOMPARE(rows(chooser->searchTable(), 2), (QStringList{ u"广州"_qs, u"杭州"_qs }));
    QCOMPARE(chooser->dataSource()->rowCount(), 8); // the main list stays

    // Drags on the results list start no paging.
    chooser->searchTable()->resized(320, 400);
    // A −80 pull on the results table, larger than the −60 that reloads the main list.
    chooser->searchTable()->beginDragging();
    chooser->searchTable()->scrolled(0, -80);
    chooser->searchTable()->endDragging();
    QVERIFY(!chooser->dataSource()->isRefreshLoading());
    QVERIFY(!chooser->dataSource()->refreshHeaderView());

    // Row 1 of the results is 杭州.
    chooser->searchTable()->selectRow(1);
    QCOMPARE(AppContext::sharedInstance().choosedCity()->name(), u"杭州"_qs);
    QCOMPARE(m_navigation->depth(), 1);
}

void tst_ChooseCity::searchStateOutlivesHiding()
{
    ChooseCityController *chooser = open();
    chooser->setSearchActive(true);
    chooser->setSearchText(u"州"_qs);
    // Cancelling while hidden is undone when the view shows again: the search is active with its
    // text, and it queries again.
    chooser->setViewVisible(false);
    chooser->cancelSearch();
    chooser->setViewVisible(true);
    QVERIFY(chooser->isSearchActive());
    QCOMPARE(chooser->searchText(), u"州"_qs);
    QTRY_COMPARE(chooser->dataSource()->searchCities().size(), 2);

    // Restored once only.
    chooser->cancelSearch();
    // A cancel made while visible is not undone by hiding and showing.
    chooser->setViewVisible(false);
    chooser->setViewVisible(true);
    QVERIFY(!chooser->isSearchActive());
    QVERIFY(chooser->searchText().isEmpty());
}

// The controllers are driven directly, so no GUI application is needed.
QTEST_GUILESS_MAIN(tst_ChooseCity)
#include "tst_choosecity.moc"
