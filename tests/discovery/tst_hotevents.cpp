/*
 * Tests the hot events screen against a local server whose handler answers by segment. A path
 * ending in user_guessed is the guessed list, the list path with day_type is weekend, and without
 * it is hot; the geocoding path always names Shanghai. m_counts and m_delays set how many events
 * each segment returns and how late. init resets them, and a test may change them or replace the
 * handler before show() builds a tab bar around a fresh screen, which then loads. Animations run
 * only when flushed, and cleanup flushes them after the tabs are gone. The last tests check card
 * badge keys under a fixed clock and a card's reaction to status changes.
 */
#include "ListTestSupport.h"
#include "TestHome.h"
#include "TestServer.h"
#include "api/VELHosts.h"
#include "api/VELOAuthStore.h"
#include "api/VELService.h"
#include "discovery/ChooseCityController.h"
#include "discovery/EventSlideView.h"
#include "discovery/HotEventsController.h"
#include "platform/Clock.h"
#include "platform/LocalizedStrings.h"
#include "platform/Reachability.h"
#include "shell/Animator.h"
#include "shell/EVControllerFactory.h"
#include "shell/TabBarController.h"
#include "storage/AppContext.h"
#include "storage/VELFileCache.h"
#include "theme/VELSkinKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <QUrlQuery>

namespace {

// Events of a city, Beijing unless told.
QByteArray events(int count, const QString &tag, const QString &city = QStringLiteral("108288"))
{
    // Every event shares the same begin and end, and count equals total, so no reply has a further
    // page; events(2, "stored") gives titles "stored 0" and "stored 1".
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        list.append(QJsonObject{ { "id", QString::number(i) },
                                 { "title", QStringLiteral("%1 %2").arg(tag).arg(i) },
                                 { "loc_id", city },
                                 { "begin_time", "2026-12-20 19:00:00" },
                                 { "end_time", "2026-12-20 21:00:00" } });
    }
    return QJsonDocument(QJsonObject{ { "start", 0 },
                                      { "count", count },
                                      { "total", count },
                                      { "events", list } })
            .toJson(QJsonDocument::Compact);
}

// "hot", "weekend" and "guess" for the three event lists, else the path.
QString segmentOf(const TestRequest &request)
{
    // Checked before the list path, so the guessed list is named by its path alone.
    if (request.path().endsWith("user_guessed"))
        return QStringLiteral("guess");
    if (request.path() != "/v2/event/list")
        return QString::fromLatin1(request.path());
    const QUrlQuery query(QString::fromLatin1(request.query()));
    // Both hot and weekend use the list path; only the presence of day_type tells them apart.
    return query.hasQueryItem("day_type") ? QStringLiteral("weekend") : QStringLiteral("hot");
}

QStringList titles(HotEventsController &screen)
{
    // Titles in the data source's order, which the cards show.
    QStringList shown;
    for (const VELEventPtr &event : screen.dataSource()->dataArray())
        shown << event->title();
    return shown;
}

} // namespace

class tst_HotEvents : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tenCardsAtMost();
    void emptyReplyShowsTheTip();
    void failingServiceShowsTheSnapshot();
    void snapshotOfAnotherCityIsNotShown();
    void unreadableReplyKeepsTheCards();
    void segmentChangeCancelsTheRequestInFlight();
    void guessedSegmentNeedsALogin();
    void sameSegmentAgainDoesNothing();
    void chosenCityReloadsOnTheNextAppearance();
    void cityChangeCancelsTheOldCitysLoad();
    void positionsInTheWestOrSouthAreNotGeocoded_data();
    void positionsInTheWestOrSouthAreNotGeocoded();
    void cardBadges_data();
    void cardBadges();
    void cardFollowsTheEventStatus();

private:
    HotEventsController *show();
    int requestsFor(const QString &segment) const;

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TabBarController> m_tabs;
    // Events each segment answers with, and how late.
    QHash<QString, int> m_counts;
    QHash<QString, int> m_delays;
};

void tst_HotEvents::init()
{
    m_home = std::make_unique<TestHome>();
    // With manual animation, transitions wait for Animator::runAll.
    Animator::setManual(true);
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->listen());
    pointServiceAt(m_server->url(QString()).toString());
    // 25 hot events are more than the carousel shows, so the cap of ten is exercised.
    m_counts = { { "hot", 25 }, { "weekend", 4 }, { "guess", 3 } };
    m_delays.clear();
    m_server->setHandler([this](const TestRequest &request) {
        const QString segment = segmentOf(request);
        if (segment == "/v2/loc/geo")
            return TestResponse::json(R"({"id":"108296","uid":"shanghai","name":"上海"})");
        // A segment without a count, such as an unknown path, gets an empty list.
        TestResponse response = TestResponse::json(events(m_counts.value(segment), segment));
        response.delayMs = m_delays.value(segment);
        return response;
    });
    EVControllerFactory &factory = EVControllerFactory::sharedInstance();
    // The chooser is registered so gotoChooseCityController can build it.
    factory.registerScreen(QStringLiteral("chooseCityController"),
                           [] { return new ChooseCityController; });
}

void tst_HotEvents::cleanup()
{
    // The tabs go first; runAll then finishes animations they left, before manual mode is switched
    // off.
    m_tabs.reset();
    Animator::runAll();
    Animator::setManual(false);
    m_server.reset();
    m_home.reset();
}

HotEventsController *tst_HotEvents::show()
{
    auto *screen = new HotEventsController;
    // A new tab bar on each call puts the screen in the first tab; tenCardsAtMost sees the screen
    // already Loading straight after this returns.
    m_tabs = std::make_unique<TabBarController>(QList<TabBarController::Tab>{
            { screen, "A", kImageTabbarHotKey },
            { new EVBaseViewController, "B", kImageTabbarCategoryKey } });
    EVControllerFactory::sharedInstance().setTabBarController(m_tabs.get());
    return screen;
}

int tst_HotEvents::requestsFor(const QString &segment) const
{
    const QList<TestRequest> requests = m_server->requests();
    // Every logged request is classified with segmentOf, so "hot" counts only list requests
    // without day_type.
    return int(std::count_if(
            requests.cbegin(), requests.cend(),
            [&segment](const TestRequest &request) { return segmentOf(request) == segment; }));
}

void tst_HotEvents::tenCardsAtMost()
{
    HotEventsController *screen = show();
    QCOMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Loading);
    // 25 hot events come back, but only 10 pages are made.
    QTRY_COMPARE(screen->pageControl()->numberOfPages(), 10);
    QCOMPARE(screen->dataSource()->dataArray().size(), 10);
    QCOMPARE(titles(*screen).first(), QStringLiteral("hot 0"));
    QVERIFY(screen->isCarouselVisible());
    QVERIFY(!screen->noDataTipVisible());
    QCOMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Hidden);
    // Twelve widths of 320 points, 3840 in all, for ten cards.
    QCOMPARE(screen->scrollView()->contentSize().width(), 320.0 * 12);
    QCOMPARE(screen->chooseCityButton()->title(),
             AppContext::sharedInstance().choosedCity()->name());
    QVERIFY(screen->chooseCityButton()->isEnabled());
    QVERIFY(screen->chooseCityButton()->frame().width() <= 75);
    // The button's right edge sits 10 points inside the 320-point width.
    QCOMPARE(screen->chooseCityButton()->frame().right(), 310.0);
    // The reply was kept for the next start, and the request named the chosen city.
    QVERIFY(VELFileCache::hotEventsFileStr().contains("hot 24"));
    // The first request is the hot load; its loc must equal the chosen city's identifier.
    const QUrlQuery query(QString::fromLatin1(m_server->requests().first().query()));
    QCOMPARE(query.queryItemValue("loc"), AppContext::sharedInstance().choosedCity()->identifier());
    // Only the pages around the first one are made.
    QCOMPARE(screen->scrollView()->subviews().size(), 3);
}

void tst_HotEvents::emptyReplyShowsTheTip()
{
    m_counts["hot"] = 0;
    HotEventsController *screen = show();
    QTRY_VERIFY(screen->noDataTipVisible());
    // The hot list is just empty; only the guessed list asks for marks.
    QCOMPARE(screen->noDataTipView()->text(), LocalizedStrings::text("lsNoData"));
    QVERIFY(!screen->noDataTipView()->isErrorMode());
    QCOMPARE(screen->pageControl()->numberOfPages(), 0);
    QVERIFY(screen->scrollView()->subviews().isEmpty());
    // An empty reply overwrites nothing and stores nothing.
    QVERIFY(VELFileCache::hotEventsFileStr().isEmpty());
}

void tst_HotEvents::failingServiceShowsTheSnapshot()
{
    // The stored events carry the default city, 108288, so they match the chosen city when the
    // service fails with 500.
    QVERIFY(VELFileCache::saveHotEventsFileStr(QString::fromUtf8(events(2, "stored"))));
    m_server->setHandler([](const TestRequest &) { return TestResponse::json("{}", 500); });
    HotEventsController *screen = show();
    QTRY_COMPARE(screen->pageControl()->numberOfPages(), 2);
    QCOMPARE(titles(*screen), (QStringList{ "stored 0", "stored 1" }));
    QVERIFY(screen->noDataTipView()->isErrorMode());
    QVERIFY(!screen->noDataTipVisible());
    // The cards come from the snapshot, and the overlay still reports the failure.
    QCOMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Error);
}

// Offline after Chengdu's list was stored, Beijing shows the empty tip in error mode, never
// Chengdu's cards under its own name.
void tst_HotEvents::snapshotOfAnotherCityIsNotShown()
{
    // The snapshot's events belong to city 118318, not the chosen one.
    QVERIFY(VELFileCache::saveHotEventsFileStr(QString::fromUtf8(events(2, "chengdu", "118318"))));
    m_server->setHandler([](const TestRequest &) { return TestResponse::json("{}", 500); });
    HotEventsController *screen = show();
    QTRY_COMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Error);
    QVERIFY(titles(*screen).isEmpty());
    QVERIFY(screen->noDataTipVisible());
    QVERIFY(screen->noDataTipView()->isErrorMode());
}

void tst_HotEvents::unreadableReplyKeepsTheCards()
{
    HotEventsController *screen = show();
    QTRY_COMPARE(screen->pageControl()->numberOfPages(), 10);
    m_server->setHandler(
            [](const TestRequest &) { return TestResponse::text("<html>maintenance</html>"); });
    screen->loadData();
    QTRY_VERIFY(screen->noDataTipView()->isErrorMode());
    // The ten cards from the first load stay after the failed reload.
    QCOMPARE(screen->pageControl()->numberOfPages(), 10);
    QVERIFY(!screen->noDataTipVisible());
}

void tst_HotEvents::segmentChangeCancelsTheRequestInFlight()
{
    HotEventsController *screen = show();
    QTRY_COMPARE(screen->pageControl()->numberOfPages(), 10);
    NoDataTipView *tip = screen->noDataTipView();
    QSignalSpy replies(tip, &NoDataTipView::changed);

    // The hot reply would come first, were it not cancelled.
    m_delays = { { "hot", 200 }, { "weekend", 400 } };
    screen->reloadData();
    // The second hot request is the reload, so it is in flight when the segment changes.
    QTRY_COMPARE(requestsFor("hot"), 2);
    screen->segmentedControl()->touch(1, VELSegmentedControl::Touch::Down);
    QCOMPARE(screen->selectedIndex(), 1);
    // Four weekend events replace the cards; the cancelled hot reply would have brought ten.
    QTRY_COMPARE(titles(*screen).size(), 4);
    QCOMPARE(titles(*screen).first(), QStringLiteral("weekend 0"));
    // changed fires once, for the weekend reply alone.
    QCOMPARE(replies.count(), 1);
    QCOMPARE(screen->currentPage(), 0);
}

void tst_HotEvents::guessedSegmentNeedsALogin()
{
    HotEventsController *screen = show();
    QTRY_COMPARE(screen->pageControl()->numberOfPages(), 10);
    // Baseline, so only login requests made by this test are counted.
    const int logins = EVControllerFactory::sharedInstance().lastLoginRequest().count;

    screen->segmentedControl()->touch(2, VELSegmentedControl::Touch::Down);
    // Without a login, touching segment 2 asks for one, keeps segment 0 selected, and sends
    // nothing.
    QCOMPARE(EVControllerFactory::sharedInstance().lastLoginRequest().count, logins + 1);
    QVERIFY(!EVControllerFactory::sharedInstance().lastLoginRequest().backToHot);
    QCOMPARE(screen->selectedIndex(), 0);
    QVERIFY(screen->segmentedControl()->buttons().at(0)->isSelected());
    QVERIFY(!screen->segmentedControl()->buttons().at(2)->isSelected());
    QCOMPARE(requestsFor("guess"), 0);
    QCOMPARE(titles(*screen).first(), QStringLiteral("hot 0"));

    // Logged in, the guessed events load.
    VELOAuthStore::sharedInstance().setAccessToken(QStringLiteral("token"));
    VELOAuthStore::sharedInstance().setExpiresIn(QDateTime::currentDateTime().addDays(2));
    VELOAuthStore::sharedInstance().save();
    screen->segmentedControl()->touch(2, VELSegmentedControl::Touch::Down);
    QTRY_COMPARE(requestsFor("guess"), 1);
    QTRY_COMPARE(titles(*screen).size(), 3);
}

void tst_HotEvents::sameSegmentAgainDoesNothing()
{
    HotEventsController *screen = show();
    QTRY_COMPARE(screen->pageControl()->numberOfPages(), 10);
    screen->segmentedControl()->touch(0, VELSegmentedControl::Touch::Down);
    // Touching the selected segment starts no request; the only one logged is the first load.
    QVERIFY(!screen->currentRequest());
    QCOMPARE(m_server->requestCount(), 1);
}

void tst_HotEvents::chosenCityReloadsOnTheNextAppearance()
{
    HotEventsController *screen = show();
    QTRY_COMPARE(screen->pageControl()->numberOfPages(), 10);

    screen->gotoChooseCityController();
    auto *chooser = qobject_cast<ChooseCityController *>(m_tabs->visibleController());
    QVERIFY(chooser);
    QVERIFY(m_tabs->isTabBarHidden());
    auto shanghai = VELLoc::objectWithDictionary(
            { { "id", "108296" }, { "uid", "shanghai" }, { "name", u"上海"_qs } });
    chooser->dataSource()->setDataArray({ shanghai });
    // The row is looked up in displayingCities, the list the table shows, rather than assumed.
    const int row = int(chooser->dataSource()->displayingCities().indexOf(shanghai));
    chooser->table()->selectRow(row);

    // The title follows at once; the events reload once the screen shows again.
    QCOMPARE(screen->chooseCityButton()->title(), u"上海"_qs);
    // Choosing a city only marks the screen for reload.
    QVERIFY(screen->isNeedReload());
    QTRY_VERIFY(m_tabs->visibleController() == screen);
    QTRY_COMPARE(requestsFor("hot"), 2);
    QList<TestRequest> requests = m_server->requests();
    // Only hot requests are kept, so last() is the reload after the city change.
    requests.removeIf([](const TestRequest &request) { return segmentOf(request) != "hot"; });
    QCOMPARE(QUrlQuery(QString::fromLatin1(requests.last().query())).queryItemValue("loc"),
             QStringLiteral("108296"));
    QTRY_VERIFY(!screen->isNeedReload());
}

void tst_HotEvents::cityChangeCancelsTheOldCitysLoad()
{
    // Beijing answers late, Shanghai at once.
    m_server->setHandler([](const TestRequest &request) {
        const bool shanghai
                = QUrlQuery(QString::fromLatin1(request.query())).queryItemValue("loc") == "108296";
        TestResponse response = TestResponse::json(events(5, shanghai ? "shanghai" : "beijing"));
        response.delayMs = shanghai ? 0 : 300;
        return response;
    });
    HotEventsController *screen = show();
    QTRY_COMPARE(m_server->requestCount(), 1);
    // The screen is hidden while the city changes, as when the chooser covers it.
    screen->setViewVisible(false); // the chooser is on screen
    AppContext::sharedInstance().setChoosedCity(VELLoc::objectWithDictionary(
            { { "id", "108296" }, { "uid", "shanghai" }, { "name", u"上海"_qs } }));
    // Beijing's reply would come while the chooser still shows.
    QTest::qWait(500);
    QVERIFY(titles(*screen).isEmpty());
    QVERIFY(screen->isNeedReload());
    // Showing the screen again loads Shanghai.
    screen->setViewVisible(true);
    QTRY_COMPARE(titles(*screen).value(0), QStringLiteral("shanghai 0"));
    QTRY_VERIFY(!screen->currentRequest());

    // Beijing's late reply is gone: neither the cards nor the snapshot are Beijing's.
    QTest::qWait(500);
    QCOMPARE(titles(*screen).value(0), QStringLiteral("shanghai 0"));
    QVERIFY(VELFileCache::hotEventsFileStr().contains(QStringLiteral("shanghai 0")));
}

void tst_HotEvents::positionsInTheWestOrSouthAreNotGeocoded_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<bool>("geocoded");
    // Only a position north of the equator and east of Greenwich is geocoded; Sydney has a
    // negative latitude and New York a negative longitude.
    QTest::newRow("Shanghai") << 31.23 << 121.47 << true;
    QTest::newRow("Sydney") << -33.87 << 151.21 << false;
    QTest::newRow("New York") << 40.71 << -74.0 << false;
}

void tst_HotEvents::positionsInTheWestOrSouthAreNotGeocoded()
{
    HotEventsController *screen = show();
    QTRY_COMPARE(screen->pageControl()->numberOfPages(), 10);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    screen->locationUpdate({ latitude, longitude, 50, QDateTime::currentDateTime() });
    // The latitude is stored whether or not it is geocoded.
    QVERIFY(qAbs(AppContext::sharedInstance().latitude() - latitude) < 1e-4);

    // A later reload shows whether a geocoding request went before it.
    screen->reloadData();
    QTRY_COMPARE(requestsFor("hot"), 2);
    // Any geocoding request would come before the reload's hot request has been counted.
    QTEST(m_server->requestCount("/v2/loc/geo") > 0, "geocoded");
}

void tst_HotEvents::cardBadges_data()
{
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("badge");

    // Now is Thursday 2026-12-10 12:00.
    QTest::newRow("one day, started earlier today") << "2026-12-10 09:00"
                                                    << "2026-12-10 18:00"
                                                    << "lsIsToday";
    QTest::newRow("two days, started today, running") << "2026-12-10 09:00"
                                                      << "2026-12-11 18:00"
                                                      << "lsCurrently";
    QTest::newRow("Saturday") << "2026-12-12 10:00"
                              << "2026-12-12 18:00"
                              << "lsIsWeekend";
    QTest::newRow("tomorrow") << "2026-12-11 10:00"
                              << "2026-12-11 18:00"
                              << "lsIsTomorrow";
    QTest::newRow("next month") << "2027-01-20 10:00"
                                << "2027-01-20 18:00"
                                << "lsImmediately";
    QTest::newRow("finished") << "2026-12-01 10:00"
                              << "2026-12-02 18:00"
                              << "lsIsFinished";
    // An event with no end counts as finished once it has begun, even at the exact current moment.
    QTest::newRow("begins now") << "2026-12-10 12:00"
                                << ""
                                << "lsIsFinished";
    QTest::newRow("no end, began") << "2026-12-09 12:00"
                                   << ""
                                   << "lsIsFinished";
}

void tst_HotEvents::cardBadges()
{
    const QTimeZone shanghai("Asia/Shanghai");
    // Zone and now are fixed, so "today", "tomorrow" and the weekend depend only on the rows.
    Clock::setTimeZone(shanghai);
    Clock::setNow(QDateTime(QDate(2026, 12, 10), QTime(12, 0), shanghai));
    QFETCH(QString, begin);
    QFETCH(QString, end);
    // Each string is read without a zone and then placed in Shanghai time, matching the fixed
    // clock.
    const QDateTime from(QDateTime::fromString(begin, "yyyy-MM-dd HH:mm").date(),
                         QDateTime::fromString(begin, "yyyy-MM-dd HH:mm").time(), shanghai);
    // An empty end gives an invalid QDateTime, meaning no end.
    const QDateTime to = end.isEmpty()
            ? QDateTime()
            : QDateTime(QDateTime::fromString(end, "yyyy-MM-dd HH:mm").date(),
                        QDateTime::fromString(end, "yyyy-MM-dd HH:mm").time(), shanghai);
    QTEST(QString::fromLatin1(EventSlideView::badgeKey(from, to)), "badge");
    Clock::reset();
}

void tst_HotEvents::cardFollowsTheEventStatus()
{
    const VELEventPtr event
            = VELEvent::objectWithDictionary({ { "id", "1" },
                                               { "title", "Jazz" },
                                               { "wisher_count", 12 },
                                               { "participant_count", 3 },
                                               { "image_lmobile", "http://127.0.0.1:1/p.jpg" } });
    // A card with the flag set is 422 points high.
    EventSlideView card(event, true);
    QCOMPARE(card.cardHeight(), 422.0);
    QCOMPARE(card.posterUrl(), QStringLiteral("http://127.0.0.1:1/p.jpg"));
    QCOMPARE(card.wishersText(), QStringLiteral("12") + LocalizedStrings::text("lsEventsWishers"));
    // An event with no status shows no stamp.
    QVERIFY(card.stampImageKey().isEmpty());
    QSignalSpy changed(&card, &EventSlideView::changed);
    // Each status change emits changed once, and the stamp follows: participate gives the
    // participated stamp, wish the wished stamp.
    event->setStatus(QStringLiteral("participate"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(card.stampImageKey(), kImageEventParticipatedStampKey);
    event->setStatus(QStringLiteral("wish"));
    QCOMPARE(card.stampImageKey(), kImageEventWishedStampKey);
}

QTEST_MAIN(tst_HotEvents)
#include "tst_hotevents.moc"
