/*
 * Drives the shared location utility by calling its callbacks directly, then checks what reaches
 * its delegate and what coordinates are stored in the app context. It also covers reverse
 * geocoding against local servers and the localized phrase for the current location. Each test
 * gets a fresh test home, a clock pinned to kNow and an empty Listener installed as delegate, and
 * cleanup undoes these in reverse order. Fixes come from fix(), which dates each one back from
 * kNow, so how old a fix is depends on init having pinned the clock.
 */
#include "ServiceAt.h"
#include "StandIn.h"
#include "TestHome.h"
#include "TestServer.h"
#include "api/VELHosts.h"
#include "api/VELService.h"
#include "discovery/LocalizedCurrentLocation.h"
#include "discovery/VELLocationUtil.h"
#include "platform/Clock.h"
#include "storage/AppContext.h"

#include <QGeoPositionInfoSource>
#include <QSignalSpy>
#include <QTest>

namespace {

// Instant that init pins the clock to, so the ages built by fix() come out exact.
const QDateTime kNow(QDate(2026, 12, 12), QTime(8, 0), QTimeZone::utc());

// Builds a fix that is ageSeconds old. For example, fix(30, 10) has accuracy 30 and is stamped 10
// seconds before kNow. The tests use a negative accuracy as an invalid fix.
VELLocationFix fix(double accuracy, int ageSeconds = 0, double latitude = 31.2304,
                   double longitude = 121.4737)
{
    return { latitude, longitude, accuracy, kNow.addSecs(-ageSeconds) };
}

// Hears what the utility tells its delegate.
class Listener : public VELLocatopnUtilDelegate
{
public:
    // Records every fix and error in the order they arrive, so tests can count how many times the
    // delegate was called.
    void locationUpdate(const VELLocationFix &fix) override { fixes << fix; }
    void locationError(const VELError &error) override { errors << error; }
    QList<VELLocationFix> fixes;
    QList<VELError> errors;
};

// Returns the stored coordinates as (latitude, longitude). In these tests (0, 0) means that
// nothing was stored.
QPointF stored()
{
    const AppContext &context = AppContext::sharedInstance();
    return { context.latitude(), context.longitude() };
}

} // namespace

// QtTest runs the private slots in the order they are declared, and calls init before each one and
// cleanup after it.
class tst_Location : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstFixGoesToTheDelegateWhateverItsAge();
    void goodFixStopsAndStores();
    void onlyStrictlyBetterFixesCount();
    void coarseFixStopsWithoutStoring();
    void deadlineStoresTheBestMeasurement();
    void denialIsReportedOnce();
    void positionUnknownKeepsUpdating();
    void bundledTrackReplays();
    void reverseGeocoding();
    void geocodingWithoutACityFails_data();
    void geocodingWithoutACityFails();
    void currentLocationPhrase_data();
    void currentLocationPhrase();

private:
    // Every test works on the same process-wide utility, so init and cleanup reset only the
    // delegate and not the utility's other state.
    VELLocationUtil &util() { return VELLocationUtil::sharedInstance(); }

    std::unique_ptr<TestHome> m_home;
    Listener m_listener;
};

void tst_Location::init()
{
    m_home = std::make_unique<TestHome>();
    Clock::setNow(kNow);
    // Assigning a fresh Listener empties the fixes and errors left by the previous test, and the
    // member keeps the same address.
    m_listener = Listener();
    util().setDelegate(&m_listener);
}

void tst_Location::cleanup()
{
    // The delegate is detached first, undoing init in reverse order.
    util().setDelegate(nullptr);
    Clock::reset();
    m_home.reset();
}

// After the timer starts, the first fix of each activation reaches the delegate even when it is
// ten seconds old. That stale fix is kept only as a measurement and is not stored. A second fix in
// the same activation is not forwarded until a stop and start begin a new activation.
void tst_Location::firstFixGoesToTheDelegateWhateverItsAge()
{
    util().startLocationTimer();
    QVERIFY(util().isTimerActive());
    QVERIFY(util().isUpdating());
    QVERIFY(!util().isDeadlinePending()); // activation arms no deadline

    util().didUpdateToLocation(fix(30, 10));
    QCOMPARE(m_listener.fixes.size(), 1);
    QCOMPARE(m_listener.fixes.first().timestamp, kNow.addSecs(-10));
    QCOMPARE(stored(), QPointF(0, 0)); // stale: not stored
    QCOMPARE(util().locationMeasurements().size(), 1);

    // One fix per activation.
    util().didUpdateToLocation(fix(30, 10));
    QCOMPARE(m_listener.fixes.size(), 1);
    util().stopLocationTimer();
    util().startLocationTimer();
    util().didUpdateToLocation(fix(30, 10));
    QCOMPARE(m_listener.fixes.size(), 2);
}

// Once startUpdatingLocation has armed a deadline, a fresh fix with accuracy 65 is good enough to
// end updating, cancel the deadline, become the best effort and be written to the context.
void tst_Location::goodFixStopsAndStores()
{
    util().startLocationTimer();
    util().startUpdatingLocation();
    QVERIFY(util().isDeadlinePending());
    util().didUpdateToLocation(fix(65));
    QVERIFY(!util().isUpdating());
    QVERIFY(!util().isDeadlinePending());
    QCOMPARE(util().bestEffortAtLocation()->horizontalAccuracy, 65.0);
    QVERIFY(qAbs(stored().x() - 31.2304) < 1e-4);
    QVERIFY(qAbs(stored().y() - 121.4737) < 1e-4);
}

// The first fix, at 65, stores Shanghai. After the restart, a fix that is also 65 is not strictly
// better, so updating and the deadline go on and the stored latitude stays 31.2304.
void tst_Location::onlyStrictlyBetterFixesCount()
{
    util().startLocationTimer();
    util().didUpdateToLocation(fix(65));
    // The timer starts again; a fix just as good is not better.
    util().startUpdatingLocation();
    util().didUpdateToLocation(fix(65, 0, 39.9, 116.4));
    QVERIFY(util().isUpdating());
    QVERIFY(util().isDeadlinePending());
    QVERIFY(qAbs(stored().x() - 31.2304) < 1e-4);
    // Nor are invalid ones.
    util().didUpdateToLocation(fix(-1, 0, 22.5, 114.0));
    QVERIFY(util().isUpdating());
}

// An accuracy of 150 ends updating and becomes the best effort, but it is too coarse to store, and
// the deadline stays armed.
void tst_Location::coarseFixStopsWithoutStoring()
{
    util().startLocationTimer();
    util().startUpdatingLocation();
    util().didUpdateToLocation(fix(150));
    QVERIFY(!util().isUpdating());
    QCOMPARE(util().bestEffortAtLocation()->horizontalAccuracy, 150.0);
    QCOMPARE(stored(), QPointF(0, 0));
    QVERIFY(util().isDeadlinePending());
}

// At the deadline the best measurement wins: the stale 30 fix and the 80 fix lose to the later 30
// fix at (23.1, 113.3), which is the one stored. Updating then stops and the measurement list is
// emptied.
void tst_Location::deadlineStoresTheBestMeasurement()
{
    util().startLocationTimer();
    util().timeoutUpdatingLocation(); // nothing measured: nothing happens
    QVERIFY(util().isUpdating());

    util().startUpdatingLocation();
    util().didUpdateToLocation(fix(30, 60, 1, 1)); // first fix of the activation, stale
    util().didUpdateToLocation(fix(-1, 10, 2, 2)); // invalid
    util().didUpdateToLocation(fix(80, 10, 39.9, 116.4));
    util().didUpdateToLocation(fix(30, 10, 23.1, 113.3)); // as good as the first: the later wins
    util().timeoutUpdatingLocation();
    QVERIFY(qAbs(stored().x() - 23.1) < 1e-4);
    QVERIFY(qAbs(stored().y() - 113.3) < 1e-4);
    QVERIFY(!util().isUpdating());
    QVERIFY(util().locationMeasurements().isEmpty());
}

// A denial clears the coordinates stored beforehand, stops both the timer and updating, and
// reaches the delegate once as kCLErrorDomain with code 1. A network failure after a restart is
// not reported again.
void tst_Location::denialIsReportedOnce()
{
    AppContext::sharedInstance().setLatitude(31.2, 121.4);
    util().startLocationTimer();
    util().didFailWithError(VELLocationUtil::Denied);
    QCOMPARE(stored(), QPointF(0, 0));
    QVERIFY(!util().isTimerActive());
    QVERIFY(!util().isUpdating());
    QCOMPARE(m_listener.errors.size(), 1);
    QCOMPARE(m_listener.errors.first().domain, QStringLiteral("kCLErrorDomain"));
    QCOMPARE(m_listener.errors.first().code, 1);

    util().startLocationTimer();
    util().didFailWithError(VELLocationUtil::Network);
    QCOMPARE(m_listener.errors.size(), 1);
    QVERIFY(!util().isUpdating());
}

// LocationUnknown does not end the run: updating goes on and the delegate hears nothing.
void tst_Location::positionUnknownKeepsUpdating()
{
    util().startLocationTimer();
    util().didFailWithError(VELLocationUtil::LocationUnknown);
    QVERIFY(util().isUpdating());
    QVERIFY(m_listener.errors.isEmpty());
}

void tst_Location::bundledTrackReplays()
{
    // Unpins the clock set in init, so the replayed track is read at the current time.
    Clock::reset();
    util().setPositionSource(VELLocationUtil::createPositionSource(
            &util(), QStringLiteral(":/Velari/Discovery/resources/shanghai.nmea")));
    QVERIFY(util().positionSource());
    util().startLocationTimer();
    // Waits up to three seconds for the first replayed fix to reach the delegate.
    QTRY_COMPARE_WITH_TIMEOUT(m_listener.fixes.size(), 1, 3000);
    const VELLocationFix first = m_listener.fixes.first();
    QVERIFY(qAbs(first.latitude - 31.2304) < 0.01);
    QVERIFY(qAbs(first.longitude - 121.4737) < 0.01);
    QCOMPARE(first.horizontalAccuracy, 45.0); // HDOP 0.9
    // Stops the timer and updating and detaches the source, so later tests receive no replayed
    // fixes.
    util().stopLocationTimer();
    util().stopUpdatingLocation();
    util().setPositionSource(nullptr);
}

void tst_Location::reverseGeocoding()
{
    // Geocoding a Shanghai point through the service sets the current city to shanghai and leaves
    // the chosen city alone.
    StandIn service;
    QVERIFY2(service.start(), qPrintable(service.errorOutput()));
    service.configureClient();
    AppContext &context = AppContext::sharedInstance();

    VELLocationUtil::startedReverseGeocoderWithLatitude(31.23, 121.47);
    QTRY_VERIFY(context.currentCity()
                && context.currentCity()->uid() == QStringLiteral("shanghai"));
    const VELLocPtr chosen = context.choosedCity();
    QVERIFY(!chosen || chosen->uid() != QStringLiteral("shanghai")); // the chosen city stays

    // The same city again changes nothing; replies come in order on one connection.
    VELService::sharedInstance().setMaxConcurrentOperationCount(1);
    // Two requests follow, one for the same city and one for Beijing, and together they must raise
    // exactly one change.
    QSignalSpy changes(&context, &AppContext::currentCityChanged);
    VELLocationUtil::startedReverseGeocoderWithLatitude(31.22, 121.48);
    VELLocationUtil::startedReverseGeocoderWithLatitude(39.91, 116.40);
    QTRY_COMPARE(context.currentCity()->uid(), QStringLiteral("beijing"));
    QCOMPARE(changes.count(), 1);
    // Puts back a concurrency of four for later tests.
    VELService::sharedInstance().setMaxConcurrentOperationCount(4);
}

void tst_Location::geocodingWithoutACityFails_data()
{
    // In each row the reply lacks one of id, uid or name, or is an error object.
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("empty object") << QByteArray("{}");
    QTest::newRow("no id") << QByteArray(R"({"uid":"x","name":"X"})");
    QTest::newRow("no uid") << QByteArray(R"({"id":"1","name":"X"})");
    QTest::newRow("no name") << QByteArray(R"({"id":"1","uid":"x"})");
    QTest::newRow("error object") << QByteArray(R"({"code":1000,"msg":"no city here"})");
}

// A reply that names no city leaves the current city as it was.
void tst_Location::geocodingWithoutACityFails()
{
    QFETCH(QByteArray, reply);
    TestServer server;
    QVERIFY(server.listen());
    // The geo route answers with the row's reply, and the client is pointed at this server.
    server.route("GET", "/v2/loc/geo", TestResponse::json(reply));
    pointServiceAt(server.url(QString()).toString());
    AppContext &context = AppContext::sharedInstance();
    // A known current city is set first, so the test can check that it survives the reply.
    context.setCurrentCityStr(QStringLiteral(R"({"id":"108288","uid":"beijing","name":"北京"})"));
    QSignalSpy changes(&context, &AppContext::currentCityChanged);

    VELLocationUtil::startedReverseGeocoderWithLatitude(31.23, 121.47);
    QTRY_COMPARE(server.requestCount(), 1);
    // The slot frees once the callback has run.
    QTRY_COMPARE(VELService::sharedInstance().queue()->runningCount(), 0);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(context.currentCity()->uid(), QStringLiteral("beijing"));
}

void tst_Location::currentLocationPhrase_data()
{
    // The rows cover codes that are in the table, a regional code that is not, and an empty code.
    // The last two fall back to the same phrase.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("phrase");
    QTest::newRow("en") << "en"
                        << "Current Location";
    QTest::newRow("pt-PT") << "pt-PT" << u"Localização actual"_qs;
    QTest::newRow("zh-Hant") << "zh-Hant" << u"目前位置"_qs;
    QTest::newRow("en-US is not in the table") << "en-US" << u"当前位置"_qs;
    QTest::newRow("none") << QString() << u"当前位置"_qs;
}

void tst_Location::currentLocationPhrase()
{
    QFETCH(QString, code);
    // QTEST compares the result with the row's phrase column.
    QTEST(LocalizedCurrentLocation::currentLocationStringForLanguage(code), "phrase");
}

QTEST_GUILESS_MAIN(tst_Location)
#include "tst_location.moc"
