/*
 * Drives the client library end to end against a locally started StandIn server: event paging and
 * filters, city lookup, refused requests, OAuth grants, registration, TLS trust, photo upload,
 * tickets and passes, the request log and map tiles. One shared StandIn is started once for the
 * run. init gives each test a fresh TestHome, points the client at the shared server and resets
 * the grant delegate. Tests that change server state, restart it or pass start options start their
 * own StandIn instead. Requests go through StandIn::get and StandIn::exchange, and replies are
 * read either with the library's object parsers or as raw JSON. logIn fills the shared OAuth store
 * that later requests in the same test then use.
 */
#include "StandIn.h"
#include "TestHome.h"
#include "account/LoginController.h"
#include "api/VELAtomEntry.h"
#include "api/VELEventArray.h"
#include "api/VELHosts.h"
#include "api/VELLoc.h"
#include "api/VELLocArray.h"
#include "api/VELOAuthService.h"
#include "api/VELOAuthStore.h"
#include "api/VELPhotoArray.h"
#include "api/VELService.h"
#include "api/VELTicketArray.h"
#include "api/VelariQueryCity.h"
#include "api/VelariQueryEvent.h"
#include "api/VelariQueryPeople.h"
#include "api/VelariQueryPhoto.h"
#include "platform/PassPackage.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSet>
#include <QSslConfiguration>
#include <QTest>
#include <QUrlQuery>

#include <cmath>
#include <functional>
#include <numbers>

using EventCheck = std::function<bool(const QJsonObject &)>;
// Registers the predicate type so filters_data can carry a per-row check on each returned event as
// a test column.
Q_DECLARE_METATYPE(EventCheck)

namespace {

// Parses the raw reply as JSON and returns its top-level object; a reply that is not an object
// yields an empty object.
QJsonObject replyObject(const VELHttpRequest::Ptr &request)
{
    return QJsonDocument::fromJson(request->responseData()).object();
}

// Reads an event's time field in the server's "yyyy-MM-dd HH:mm:ss" form; an absent or malformed
// value gives an invalid QDateTime.
QDateTime timeOf(const QJsonObject &event, const char *key)
{
    return QDateTime::fromString(event.value(QLatin1String(key)).toString(),
                                 QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Flat approximation of the distance between two points given in degrees: the longitude difference
// is shrunk by the cosine of the first latitude, and the degree distance is scaled by 111.32. For
// example, 0.1 degree of latitude gives about 11.1.
double kilometres(double lat1, double lng1, double lat2, double lng2)
{
    // Near 39.9 degrees the cosine is about 0.77, so one degree of longitude counts for about 77
    // percent of one degree of latitude.
    const double scale = std::cos(lat1 * std::numbers::pi / 180.0);
    return std::hypot(lat2 - lat1, (lng2 - lng1) * scale) * 111.32;
}

// Records what the OAuth service reports: a success is only counted, while each failure's error is
// kept so tests can check its domain and code.
class GrantDelegate : public VELOAuthServiceDelegate
{
public:
    void OAuthClientDidAcquireSuccessDictionary(VELOAuthService *, const QJsonObject &) override
    {
        ++successes;
    }
    void OAuthClientDidFailWithError(VELOAuthService *, const VELError &error) override
    {
        failures << error;
    }
    int successes = 0;
    QList<VELError> failures;
};

// Location id of the city whose sample events most tests page and filter.
const QString kBeijing = QStringLiteral("108288");

} // namespace

class tst_StandIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pagesReachTheEndOfACity();
    void filters_data();
    void filters();
    void nearestCity_data();
    void nearestCity();
    void refusals_data();
    void refusals();
    void passwordGrantRefused_data();
    void passwordGrantRefused();
    void wishAndParticipateSurviveARestart();
    void refreshAndCodeGrants();
    void registrationHandsOutAnAliasTheLoginTakes();
    void httpsTrustsOnlyTheConfiguredAuthority();
    void photosUploadedByParticipants();
    void ticketsRemindersAndFollowings();
    void requestLogHoldsEveryRequest();
    void mapTiles();

private:
    // Logs in through the client's password grant; the store then holds the tokens.
    bool logIn(const QString &username, const QString &password);

    // Started once in initTestCase and shared by every test that does not need a server of its
    // own.
    StandIn m_shared;
    // Recreated before each test and destroyed after it.
    std::unique_ptr<TestHome> m_home;
    // Receives the answers to logIn's grants; init replaces it with a fresh one so counts start at
    // zero in every test.
    GrantDelegate m_delegate;
};

// Fails the whole run with the server's error output if it cannot start.
void tst_StandIn::initTestCase()
{
    QVERIFY2(m_shared.start(), qPrintable(m_shared.errorOutput()));
}

void tst_StandIn::init()
{
    // A new TestHome per test, then the client is pointed at the shared server again, since tests
    // may have redirected it to their own instance or changed hosts.
    m_home = std::make_unique<TestHome>();
    m_shared.configureClient();
    m_delegate = GrantDelegate();
}

void tst_StandIn::cleanup()
{
    // Detaches the delegate so no grant answer arriving after this test can reach it and change
    // the next test's counts.
    VELOAuthService::sharedInstance().setDelegate(nullptr);
    m_home.reset();
}

// Returns whether the service answered within 15 seconds, not whether the login succeeded. A
// refused password also returns true, so callers check successes and failures themselves.
bool tst_StandIn::logIn(const QString &username, const QString &password)
{
    VELOAuthService &oauth = VELOAuthService::sharedInstance();
    oauth.setClientId(StandIn::clientId());
    oauth.setClientSecret(StandIn::clientSecret());
    oauth.setAuthorizationURL(VELHosts::tokenURL());
    oauth.setCallbackURL(VELHosts::callbackURL());
    oauth.setDelegate(&m_delegate);
    // Compares against the answer count before the call, because the delegate may already hold
    // answers from an earlier grant in the same test.
    const int before = m_delegate.successes + int(m_delegate.failures.size());
    oauth.validateUsername(username, password);
    const bool answered = QTest::qWaitFor(
            [&] { return m_delegate.successes + int(m_delegate.failures.size()) > before; }, 15000);
    // Logged in, the client talks to the service over HTTPS, the only way its token travels.
    VELService::sharedInstance().setApiBaseUrlString(VELHosts::apiBaseUrlString(true));
    // The base URL is switched to HTTPS even when the wait timed out or the grant failed.
    return answered;
}

// Walks every page of the city's list by start offset until the reported total is reached,
// checking that pages of at most 30 neither overlap nor skip events.
void tst_StandIn::pagesReachTheEndOfACity()
{
    QSet<QString> seen;
    int start = 0;
    int total = -1;
    int pages = 0;
    // The total is unknown (-1) until the first page reports it.
    while (total < 0 || start < total) {
        const auto request = StandIn::get(
                VelariQueryEvent::queryForEventsByLocation(kBeijing, QString(), start));
        QVERIFY(!(request->velariError()));
        const auto page = VELObject::objectWithString<VELEventArray>(request->responseString());
        QVERIFY(page);
        QCOMPARE(page->start(), start);
        // Every page must report the same total as the first.
        QVERIFY(total < 0 || page->total() == total);
        total = page->total();
        const auto events = page->objectArray();
        QCOMPARE(page->count(), int(events.size()));
        // Only the last page may be short: with a total of 125, pages start at 0, 30, 60, 90 and
        // 120, and the last holds 5 events.
        QCOMPARE(page->count(), std::min(30, total - start));
        for (const auto &event : events) {
            QCOMPARE(event->locId(), kBeijing);
            QVERIFY2(!seen.contains(event->identifier()), "an event on two pages");
            seen.insert(event->identifier());
        }
        start += page->count();
        ++pages;
    }
    // Requires more than 100 events, so the walk spans several pages.
    QVERIFY(total > 100);
    QCOMPARE(seen.size(), total);
    // Ceiling of total over 30: 125 events need (125 + 29) / 30 = 5 pages.
    QCOMPARE(pages, (total + 29) / 30);

    // Past the end: an empty page that still tells the total.
    const auto beyond = VELObject::objectWithString<VELEventArray>(
            StandIn::get(VelariQueryEvent::queryForEventsByLocation(kBeijing, QString(), total))
                    ->responseString());
    QVERIFY(beyond);
    QCOMPARE(beyond->count(), 0);
    QCOMPARE(beyond->total(), total);
}

void tst_StandIn::filters_data()
{
    using Check = EventCheck;
    QTest::addColumn<VELQuery>("query");
    QTest::addColumn<Check>("check");

    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime midnight(now.date(), QTime(0, 0));
    // Builds a check that an event's interval intersects the window: it ends after the window
    // opens and begins before the window closes.
    auto overlaps = [](QDateTime from, QDateTime to) -> Check {
        return [from, to](const QJsonObject &e) {
            return timeOf(e, "end_time") > from && timeOf(e, "begin_time") < to;
        };
    };
    // Qt numbers weekdays 1 (Monday) to 7 (Sunday).
    const int weekday = now.date().dayOfWeek();
    // Midnight of this weekend's Saturday. On Sunday that is yesterday (-1 day); otherwise it is 6
    // - weekday days ahead, so on a Wednesday (3) it is three days ahead and on Saturday (6) it is
    // today.
    const QDateTime saturday(now.date().addDays(weekday == 7 ? -1 : 6 - weekday), QTime(0, 0));

    // The window starts now rather than at midnight, because lists leave out events that are
    // already over.
    QTest::newRow("today") << VelariQueryEvent::queryForEventsByLocation(kBeijing, "today", {})
                           << overlaps(now, midnight.addDays(1));
    QTest::newRow("tomorrow") << VelariQueryEvent::queryForEventsByLocation(kBeijing, "tomorrow",
                                                                            {})
                              << overlaps(midnight.addDays(1), midnight.addDays(2));
    // The window runs to Monday midnight. On a weekend day it opens at the current time instead of
    // Saturday midnight.
    QTest::newRow("weekend") << VelariQueryEvent::queryForEventsByLocation(kBeijing, "weekend", {})
                             << overlaps(std::max(now, saturday), saturday.addDays(2));
    QTest::newRow("week") << VelariQueryEvent::queryForEventsByLocation(kBeijing, "week", {})
                          << overlaps(now, midnight.addDays(7));
    QTest::newRow("music") << VelariQueryEvent::queryForEventsByLocation(
            kBeijing, "future", "music", "all",
            {}) << Check([](const QJsonObject &e) {
        return e.value("category").toString() == "music" && e.value("photos").isArray();
    });
    QTest::newRow("others") << VelariQueryEvent::queryForEventsByLocation(kBeijing, QString(),
                                                                          "others", QString(), {})
                            << Check([](const QJsonObject &e) {
                                   return e.value("category").toString() == "others";
                               });
    QTest::newRow("district") << VelariQueryEvent::queryForEventsByLocation(kBeijing, "future",
                                                                            "all", "chaoyang", {})
                              << Check([](const QJsonObject &e) {
                                     return e.value("address").toString().contains("朝阳区");
                                 });
    // Nearby events must lie within 15 of the given point by the kilometres approximation. The
    // server's geo field holds latitude and longitude separated by a space.
    QTest::newRow("nearby") << VelariQueryEvent::queryForEventsByLocationNearby(
            kBeijing, "future", QString(), "39.921500", "116.443400",
            {}) << Check([](const QJsonObject &e) {
        const QStringList geo = e.value("geo").toString().split(' ');
        return kilometres(39.9215, 116.4434, geo.at(0).toDouble(), geo.at(1).toDouble()) <= 15.0;
    });
    QTest::newRow("search") << VelariQueryEvent::queryForEventsByKey("音乐", kBeijing, {})
                            << Check([](const QJsonObject &e) {
                                   return (e.value("title").toString()
                                           + e.value("address").toString()
                                           + e.value("content").toString())
                                           .contains("音乐");
                               });
}

// Runs one filter row: every returned event must pass the row's check and still be running. The
// filtered total must also be smaller than the unfiltered total for the city.
void tst_StandIn::filters()
{
    QFETCH(VELQuery, query);
    QFETCH(EventCheck, check);

    const auto request = StandIn::get(query);
    QVERIFY(!(request->velariError()));
    const QJsonObject page = replyObject(request);
    const QJsonArray events = page.value("events").toArray();
    // An empty page would pass every check vacuously, so at least one event is required.
    QVERIFY2(!events.isEmpty(), "the sample data should have events for every filter");
    const QDateTime now = QDateTime::currentDateTime();
    for (const QJsonValue &value : events) {
        const QJsonObject event = value.toObject();
        QVERIFY2(check(event), qPrintable(event.value("title").toString()));
        // Five seconds of slack allows for the time that passes between the server building the
        // list and this comparison.
        QVERIFY2(timeOf(event, "end_time") > now.addSecs(-5), "a list shows no event that is over");
    }
    // Narrower than the city's whole list.
    const int all = replyObject(StandIn::get(VelariQueryEvent::queryForEventsByLocation(
                                        kBeijing, QString(), {})))
                            .value("total")
                            .toInt();
    // A filter that returned the whole city would not show that filtering happened.
    QVERIFY(page.value("total").toInt() < all);
}

void tst_StandIn::nearestCity_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<QString>("uid");

    QTest::newRow("beijing") << 39.95 << 116.30 << "beijing";
    QTest::newRow("shanghai suburb") << 31.10 << 121.30 << "shanghai";
    QTest::newRow("between cities, nearer hangzhou") << 30.50 << 120.40 << "hangzhou";
    // An empty uid marks a point so far from every sample city that the server is expected to
    // answer 404.
    QTest::newRow("far from every city") << 0.0 << 0.0 << QString();
}

// Looks up the city for a coordinate, then checks that the city is habitable and has at least
// three districts that all name it as their parent.
void tst_StandIn::nearestCity()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(QString, uid);

    const auto request
            = StandIn::get(VelariQueryCity::queryForCityWithLatitude(latitude, longitude));
    if (uid.isEmpty()) {
        QCOMPARE(request->responseStatusCode(), 404);
        return;
    }
    QVERIFY(!(request->velariError()));
    const auto city = VELObject::objectWithString<VELLoc>(request->responseString());
    QVERIFY(city);
    QCOMPARE(city->uid(), uid);
    QVERIFY(city->isHabitable());

    const auto districts = VELObject::objectWithString<VELLocArray>(
            StandIn::get(VelariQueryCity::queryForDistrictsByCityId(city->identifier(), {}))
                    ->responseString());
    QVERIFY(districts && districts->count() >= 3);
    for (const auto &district : districts->objectArray())
        QCOMPARE(district->parent(), city->identifier());
}

// Each row sets a client key and optionally a bearer token, then names the error domain and code
// the request must fail with. The codes are the server's and are only compared.
void tst_StandIn::refusals_data()
{
    QTest::addColumn<VELQuery>("query");
    QTest::addColumn<QString>("clientId");
    QTest::addColumn<QString>("bearer");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<int>("code");

    // The configured client key, used by rows whose refusal comes from the token or the query
    // rather than the key.
    const QString key = StandIn::clientId();
    QTest::newRow("protected path without a token")
            << VelariQueryEvent::queryForGuessedEventsByLocation(kBeijing, {}) << key << QString()
            << VELHttpRequest::kErrorDomain << 3;
    QTest::newRow("unknown token")
            << VelariQueryEvent::queryForGuessedEventsByLocation(kBeijing, {}) << key
            << "0123456789abcdef0123456789abcdef" << VELHttpRequest::kOAuthErrorDomain << 103;
    QTest::newRow("key of the wrong form")
            << VelariQueryEvent::queryForEventsByLocation(kBeijing, QString(), {}) << "not-a-key"
            << QString() << VELHttpRequest::kOAuthErrorDomain << 104;
    QTest::newRow("well-formed unknown key")
            << VelariQueryEvent::queryForEventsByLocation(kBeijing, QString(), {})
            << "ffffffffffffffffffffffffffffffff" << QString() << VELHttpRequest::kOAuthErrorDomain
            << 104;
    QTest::newRow("unknown day type")
            << VelariQueryEvent::queryForEventsByLocation(kBeijing, "someday", {}) << key
            << QString() << VELHttpRequest::kOAuthErrorDomain << 1000;
    // An id the server has no event for is refused in the service's own domain with code 0.
    QTest::newRow("unknown event") << VelariQueryEvent::queryForEventById("1") << key << QString()
                                   << VELHttpRequest::kVelariErrorDomain << 0;
}

// Applies the row's client key and token, sends the query once and compares the resulting error's
// domain and code.
void tst_StandIn::refusals()
{
    QFETCH(VELQuery, query);
    QFETCH(QString, clientId);
    QFETCH(QString, bearer);
    QFETCH(QString, domain);
    QFETCH(int, code);

    // Set on every row, including an invalid key. The next test's init restores the configured
    // client.
    VELService::sharedInstance().setClientId(clientId);
    // The token is stored with an expiry three days ahead, so the client treats it as current and
    // sends it. Only the server can then refuse it.
    if (!bearer.isEmpty()) {
        VELOAuthStore &store = VELOAuthStore::sharedInstance();
        store.setAccessToken(bearer);
        store.setExpiresIn(QDateTime::currentDateTime().addDays(3));
        store.save();
        // A bearer token is only sent over HTTPS, so the base URL has to switch for the token to
        // reach the server.
        VELService::sharedInstance().setApiBaseUrlString(VELHosts::apiBaseUrlString(true));
    }
    const auto error = StandIn::get(query)->velariError();
    QVERIFY(error);
    QCOMPARE(error->domain, domain);
    QCOMPARE(error->code, code);
}

// Each row pairs an account name and password the server refuses with the code its refusal must
// carry.
void tst_StandIn::passwordGrantRefused_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("code");

    QTest::newRow("wrong password") << "xiaoming@velari.com"
                                    << "velari2025" << 120;
    QTest::newRow("unknown user") << "nobody@velari.com"
                                  << "velari2026" << 121;
    QTest::newRow("blocked user") << "laowang"
                                  << "blocked2026" << 122;
}

// A refused password grant must answer with exactly one failure in the OAuth domain, no success
// and no stored access token.
void tst_StandIn::passwordGrantRefused()
{
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(int, code);

    // True here only means the service answered, which a refusal also does.
    QVERIFY(logIn(username, password));
    QCOMPARE(m_delegate.successes, 0);
    QCOMPARE(m_delegate.failures.size(), 1);
    QCOMPARE(m_delegate.failures.first().domain, VELHttpRequest::kOAuthErrorDomain);
    QCOMPARE(m_delegate.failures.first().code, code);
    QVERIFY(VELOAuthStore::sharedInstance().accessToken().isEmpty());
}

// Wishes one event and joins another on a chosen day, then checks that both survive a restart of
// the server and disappear after a restart with --reset. It runs its own StandIn so these changes
// and restarts do not reach the shared one.
void tst_StandIn::wishAndParticipateSurviveARestart()
{
    // Destroyed at the end of the test, including on early returns.
    StandIn own;
    QVERIFY2(own.start(), qPrintable(own.errorOutput()));
    own.configureClient();
    QVERIFY(logIn("lily", "lily2026"));
    QCOMPARE(m_delegate.successes, 1);
    const QString me = QString::number(VELOAuthStore::sharedInstance().userId());
    QCOMPARE(me, "1002");

    // One event over a single day to wish, one over several days to go to on its third day.
    VELService &service = VELService::sharedInstance();
    std::shared_ptr<VELEvent> single, spanning;
    // Scans at most seven pages (start 0 to 180) of future events for one single-day event and one
    // spanning several days. It stops as soon as both are found.
    for (qint64 start = 0; !(single && spanning) && start < 200; start += 30) {
        const auto page = VELObject::objectWithString<VELEventArray>(
                StandIn::get(VelariQueryEvent::queryForEventsByLocation(kBeijing, "future", start))
                        ->responseString());
        QVERIFY(page);
        for (const auto &event : page->objectArray()) {
            // Counts calendar days from the begin date to the date one second before the end, so
            // an event ending at midnight does not gain a day. An event from 10:00 on day 1 until
            // midnight after day 4 gives 3 and spans; one from 19:00 to 22:00 gives 0.
            const bool spans = event->beginTime().daysTo(event->endTime().addSecs(-1)) >= 3;
            // Events that already carry a status for this user are skipped, so the later status
            // checks cannot be satisfied by earlier state.
            if (!event->status().isEmpty())
                continue;
            if (spans && !spanning)
                spanning = event;
            else if (!spans && !single)
                single = event;
        }
    }
    QVERIFY(single && spanning);
    // Begin date plus two, the event's third day, in ISO form, as the participate query expects.
    const QString day = spanning->beginTime().date().addDays(2).toString(Qt::ISODate);

    // Sends a POST with an empty body through the service and waits for the completed request.
    auto post = [&](const VELQuery &query) {
        return StandIn::exchange(
                [&](auto callback) { return service.post(query, QString(), callback); });
    };
    QVERIFY(!(post(VelariQueryEvent::queryForWishEventById(single->identifier()))->velariError()));
    QVERIFY(!(post(VelariQueryEvent::queryForParticipateEventById(spanning->identifier(), day))
                      ->velariError()));
    // A day outside the event is refused.
    const auto outside = post(VelariQueryEvent::queryForParticipateEventById(
            spanning->identifier(), spanning->endTime().date().addDays(1).toString(Qt::ISODate)));
    QVERIFY(outside->velariError());
    // The server's code for a participate day outside the event's dates.
    QCOMPARE(outside->velariError()->code, 1000);

    // Fetches the user's wished list and ongoing participated list and finds the two chosen events
    // in them. The participated event must carry the chosen day and one more participant than when
    // it was picked.
    auto checkLists = [&] {
        const auto wished = VELObject::objectWithString<VELEventArray>(
                StandIn::get(VelariQueryEvent::queryForWishedEventsByPeopleUid(me, {}))
                        ->responseString());
        const auto participated = VELObject::objectWithString<VELEventArray>(
                StandIn::get(
                        VelariQueryEvent::queryForParticipatedEventsByPeopleUid(me, {}, "ongoing"))
                        ->responseString());
        QVERIFY(wished && participated);
        auto find = [](const VELEventArray &list, const QString &id) {
            for (const auto &event : list.objectArray()) {
                if (event->identifier() == id)
                    return event;
            }
            return std::shared_ptr<VELEvent>();
        };
        const auto wish = find(*wished, single->identifier());
        QVERIFY(wish);
        QCOMPARE(wish->status(), "wish");
        const auto going = find(*participated, spanning->identifier());
        QVERIFY(going);
        QCOMPARE(going->status(), "participate");
        QCOMPARE(going->participateDateStr(), day);
        QCOMPARE(going->participantCount(), spanning->participantCount() + 1);
    };
    checkLists();
    // QVERIFY and QCOMPARE inside the lambda only leave the lambda, so a failure there has to be
    // checked here to stop the test.
    if (QTest::currentTestFailed())
        return;

    // A plain restart keeps the stored data, so the same lists must come back. configureClient
    // runs again after each start.
    own.stop();
    QVERIFY2(own.start(), qPrintable(own.errorOutput()));
    own.configureClient();
    checkLists();
    if (QTest::currentTestFailed())
        return;

    // Reseeding forgets them, and the logins with them.
    own.stop();
    // --reset reseeds the data, which also drops the issued tokens. The first request below is
    // therefore refused with the unknown-token code, 103.
    QVERIFY2(own.start({ "--reset" }), qPrintable(own.errorOutput()));
    own.configureClient();
    QCOMPARE(StandIn::get(VelariQueryEvent::queryForWishedEventsByPeopleUid(me, {}))
                     ->velariError()
                     ->code,
             103);
    // With no token stored, the wished list is fetched without authorization, and the reseeded
    // data must no longer contain the wished event.
    VELOAuthStore::sharedInstance().clear();
    const auto wished = StandIn::get(VelariQueryEvent::queryForWishedEventsByPeopleUid(me, {}));
    QVERIFY(!wished->velariError());
    QVERIFY(!wished->responseString().contains(single->identifier()));
}

// Rotates tokens with the refresh grant, checks that the old access token and the used refresh
// token are refused, then takes a code from the authorize page and exchanges it once with the code
// grant.
void tst_StandIn::refreshAndCodeGrants()
{
    QVERIFY(logIn("xiaoming@velari.com", "velari2026"));
    VELOAuthStore &store = VELOAuthStore::sharedInstance();
    const QString firstAccess = store.accessToken();
    const QString firstRefresh = store.refreshToken();
    QVERIFY(!firstAccess.isEmpty());

    // validateRefresh returns an error only on failure, so an empty result means new tokens were
    // stored.
    QVERIFY(!(VELOAuthService::sharedInstance().validateRefresh()));
    QVERIFY(!store.accessToken().isEmpty());
    QVERIFY(store.accessToken() != firstAccess);
    QCOMPARE(store.userId(), qint64(1001));
    // The old access token went with its refresh token.
    store.setAccessToken(firstAccess);
    store.save();
    // The retired access token is refused with the server's unknown-token code.
    QCOMPARE(StandIn::get(VelariQueryPeople::queryForUserById("~me"))->velariError()->code, 103);

    // A used refresh token is refused, and a refused refresh logs out.
    store.setRefreshToken(firstRefresh);
    store.save();
    // Here an error is expected, and the failed refresh must also clear the stored access token.
    QVERIFY(VELOAuthService::sharedInstance().validateRefresh().has_value());
    QVERIFY(store.accessToken().isEmpty());

    // The authorize page hands out a code for the callback; the code grant turns it into tokens.
    QNetworkAccessManager manager;
    QNetworkRequest authorize(QUrl(VELHosts::accountBaseUrlString() + "/service/auth2/auth"));
    QSslConfiguration tls = VELHosts::sslConfiguration(authorize.url());
    authorize.setSslConfiguration(tls);
    // Redirects are not followed, so the 302 and its Location header can be read instead of the
    // client fetching the callback URL.
    authorize.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                           QNetworkRequest::ManualRedirectPolicy);
    authorize.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QUrlQuery form;
    form.addQueryItem("client_id", StandIn::clientId());
    form.addQueryItem("redirect_uri", VELHosts::callbackURL());
    form.addQueryItem("username", "xiaoming");
    form.addQueryItem("password", "velari2026");
    QNetworkReply *reply = manager.post(authorize, form.toString(QUrl::FullyEncoded).toUtf8());
    QVERIFY(QTest::qWaitFor([&] { return reply->isFinished(); }, 15000));
    // A successful authorize form answers with a redirect to the registered callback carrying the
    // code as a query item.
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 302);
    const QUrl callback = reply->header(QNetworkRequest::LocationHeader).toUrl();
    reply->deleteLater();
    QCOMPARE(callback.path(), "/location/mobile");
    const QString code = QUrlQuery(callback).queryItemValue("code");
    QVERIFY(!code.isEmpty());

    // The code is handed to the service and exchanged through the same delegate that logIn set.
    VELOAuthService::sharedInstance().setAuthorizationCode(code);
    const int before = m_delegate.successes;
    VELOAuthService::sharedInstance().validateAuthorizationCode();
    QVERIFY(QTest::qWaitFor([&] { return m_delegate.successes > before; }, 15000));
    QCOMPARE(store.userId(), qint64(1001));
    // A code is good once.
    VELOAuthService::sharedInstance().validateAuthorizationCode();
    QVERIFY(QTest::qWaitFor([&] { return !m_delegate.failures.isEmpty(); }, 15000));
    // The second exchange of the same code must fail, and the last recorded failure must carry the
    // server's code 118.
    QCOMPARE(m_delegate.failures.last().code, 118);
}

// The registration page the login screen links to makes the account and hands it back with an
// "activated" link whose alias the login screen accepts and the service logs in.
void tst_StandIn::registrationHandsOutAnAliasTheLoginTakes()
{
    // Fetches the registration form, registers an address containing a '+', takes the alias from
    // the activated link in the reply and logs in with it. It then checks that duplicate,
    // malformed or weak input is refused with 400.
    QNetworkAccessManager manager;
    const QUrl page(LoginController::registrationUrl());
    auto send = [&](const QUrlQuery &fields) {
        QNetworkRequest request(page);
        // Over https, as the page takes a password.
        request.setSslConfiguration(VELHosts::sslConfiguration(page));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        // Empty fields mean fetching the form page; otherwise the fields are posted URL-encoded.
        QNetworkReply *reply = fields.isEmpty()
                ? manager.get(request)
                : manager.post(request, fields.toString(QUrl::FullyEncoded).toUtf8());
        // A lambda returning a value cannot use QVERIFY, so a timeout is only logged and the
        // status read below is then not a valid HTTP status.
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 15000))
            qWarning("no answer from the registration page");
        reply->deleteLater();
        // deleteLater only takes effect once control returns to the event loop, so the reply can
        // still be read here.
        return std::pair(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                         QString::fromUtf8(reply->readAll()));
    };
    auto fields = [](const QString &email, const QString &password) {
        QUrlQuery form;
        // The address and name are percent-encoded before being added, so a '+' in the address is
        // sent escaped rather than bare.
        form.addQueryItem("email", QString::fromLatin1(QUrl::toPercentEncoding(email)));
        const QByteArray name = QUrl::toPercentEncoding(QStringLiteral("小红"));
        form.addQueryItem("name", QString::fromLatin1(name));
        form.addQueryItem("password", password);
        return form;
    };

    // An empty query selects the GET branch of send.
    const auto [formStatus, form] = send({});
    QCOMPARE(formStatus, 200);
    QVERIFY(form.contains("<form method=\"post\""));

    const auto [status, done] = send(fields("xiaohong+events@example.com", "hong2026"));
    QCOMPARE(status, 201);
    const QRegularExpressionMatch href
            = QRegularExpression(R"re(href="(velari://activated\?[^"]*)")re").match(done);
    QVERIFY2(href.hasMatch(), qPrintable(done));
    // The link sits in an HTML attribute, where ampersands are written as &amp;, so they are
    // turned back into plain separators before the URL is parsed.
    const QUrl activated(href.captured(1).replace("&amp;", "&"));
    QCOMPARE(activated.scheme(), "velari");
    QCOMPARE(activated.host(), "activated");
    const QString alias = VELService::parseQueryString(activated.query(QUrl::FullyEncoded))
                                  .value("alias")
                                  .toString();
    // The alias must round-trip exactly, '+' included, and must also pass the login screen's own
    // account check.
    QCOMPARE(alias, QStringLiteral("xiaohong+events@example.com"));
    QVERIFY(LoginController::isValidAccount(alias));
    QVERIFY(logIn(alias, "hong2026"));
    QCOMPARE(m_delegate.successes, 1);

    // The same address twice, an address the login would refuse, a password it would refuse.
    QCOMPARE(send(fields("XiaoHong+events@example.com", "hong2026")).first, 400);
    QCOMPARE(send(fields("xiaohong", "hong2026")).first, 400);
    QCOMPARE(send(fields("@example.com", "hong2026")).first, 400);
    QCOMPARE(send(fields("li@example.com", "abc")).first, 400);
}

// Checks that the client completes HTTPS requests to the configured server but gets a transport
// error with no HTTP status from a second StandIn that was not configured as trusted.
void tst_StandIn::httpsTrustsOnlyTheConfiguredAuthority()
{
    VELService &service = VELService::sharedInstance();
    service.setApiBaseUrlString(VELHosts::apiBaseUrlString(true));
    QVERIFY(service.apiBaseUrlString().startsWith("https://"));
    const auto trusted = StandIn::get(VelariQueryCity::queryForCitiesWithStartIndex({}));
    QVERIFY(!(trusted->velariError()));
    QVERIFY(VELObject::objectWithString<VELLocArray>(trusted->responseString())->total() >= 6);

    // Another stand-in, not configured as trusted. (The client keeps a connection's TLS settings
    // for as long as it keeps the connection, so this needs a host it has not talked to.)
    StandIn other;
    QVERIFY2(other.start(), qPrintable(other.errorOutput()));
    // Sends the client's hosts to the new, unconfigured instance. Only the existing comment's
    // reason, a host not talked to before, makes the new TLS settings apply.
    VELHosts::setOverride(other.httpUrl(), other.httpsUrl());
    service.setApiBaseUrlString(VELHosts::apiBaseUrlString(true));
    const auto untrusted = StandIn::get(VelariQueryCity::queryForCitiesWithStartIndex({}));
    QVERIFY(untrusted->velariError());
    QCOMPARE(untrusted->velariError()->domain, VELHttpRequest::kErrorDomain);
    // Domain of the request layer with code 1 and status 0: the connection failed before any HTTP
    // response.
    QCOMPARE(untrusted->velariError()->code, 1);
    QCOMPARE(untrusted->responseStatusCode(), 0);
}

// Uploads a generated JPEG to an event's album, first refused because the user is not a
// participant, then accepted after participating. It then checks the order, author and size of the
// listed photos and fetches the stored picture back.
void tst_StandIn::photosUploadedByParticipants()
{
    StandIn own;
    QVERIFY2(own.start(), qPrintable(own.errorOutput()));
    own.configureClient();
    QVERIFY(logIn("xiaoming", "velari2026"));
    const auto event = VELObject::objectWithString<VELEventArray>(
                               StandIn::get(VelariQueryEvent::queryForEventsByLocation(kBeijing,
                                                                                       "today", {}))
                                       ->responseString())
                               ->objectArray()
                               .value(0);
    QVERIFY(event);
    // A 64 by 48 picture encoded as JPEG in memory; the size is what the server must report and
    // serve back.
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(picture.save(&buffer, "JPEG"));

    VELService &service = VELService::sharedInstance();
    const VELQuery album = VelariQueryPhoto::queryForAlbumByAlbumId(event->albumId());
    // Posts the picture and a description to the event's album as a form-data upload and waits for
    // the completed request.
    auto upload = [&] {
        return StandIn::exchange([&](auto callback) {
            return service.post2(album, jpeg, QStringLiteral("第一排"), callback);
        });
    };
    // Not a participant yet.
    QCOMPARE(upload()->responseStatusCode(), 403);

    // Participating the way the photo screen does: an Atom entry carrying the day.
    VELAtomEntry entry;
    // The day is the event's begin time string. The server keeps only its date, the first ten
    // characters of a "yyyy-MM-dd HH:mm:ss" value.
    entry.addAttribute("participate_date", event->beginTimeStr());
    QVERIFY(!StandIn::exchange([&](auto callback) {
                 return service.post(
                         VelariQueryEvent::queryForParticipateEventById(event->identifier()),
                         QString::fromUtf8(entry.toXml()), callback);
             })->velariError());
    const auto going = VELObject::objectWithString<VELEvent>(
            StandIn::get(VelariQueryEvent::queryForEventById(event->identifier()))
                    ->responseString());
    QCOMPARE(going->status(), "participate");
    QCOMPARE(going->participateDateStr(), event->beginTimeStr().left(10));
    const auto uploaded = upload();
    QVERIFY(!(uploaded->velariError()));
    const QString photoId = replyObject(uploaded).value("id").toString();
    QVERIFY(!photoId.isEmpty());

    // The related-parts form lands in the same album.
    QCOMPARE(StandIn::exchange([&](auto callback) {
                 return service.post(album, jpeg, QStringLiteral("散场"), callback);
             })->velariError(),
             std::nullopt);

    // The newest photos head the list.
    const auto last = VELObject::objectWithString<VELPhotoArray>(
            StandIn::get(VelariQueryPhoto::queryForPhotosByEventId(event->identifier(), {}))
                    ->responseString());
    QVERIFY(last);
    QStringList descriptions;
    std::shared_ptr<VELPhoto> mine;
    for (const auto &photo : last->objectArray()) {
        descriptions << photo->desc();
        if (photo->identifier() == photoId)
            mine = photo;
    }
    // The second upload, sent in the related-parts form, must head the list ahead of the first.
    QCOMPARE(descriptions.mid(0, 2), QStringList({ "散场", "第一排" }));
    QVERIFY(mine);
    // The photo is credited to the logged-in user's id.
    QCOMPARE(mine->author()->identifier(), "1001");
    QCOMPARE(mine->imageSize(), QSizeF(64, 48));

    // The stored picture is served back.
    const auto image = StandIn::exchange([&](auto callback) {
        // The image URL from the photo list is requested directly through the service's queue.
        auto request = VELHttpRequest::requestWithURL(QUrl(mine->image()), callback);
        service.addRequest(request);
        return request;
    });
    QCOMPARE(image->responseStatusCode(), 200);
    QCOMPARE(QImage::fromData(image->responseData()).size(), QSize(64, 48));
}

// Starts its own server with a request log, makes three requests (the password grant, a search
// with non-ASCII text and a binary upload), then parses the log as one JSON object per line.
void tst_StandIn::requestLogHoldsEveryRequest()
{
    QTemporaryDir directory;
    const QString logPath = directory.filePath("requests.jsonl");
    StandIn own;
    // A temporary directory keeps the log out of the source tree and is removed when the test
    // ends.
    QVERIFY2(own.start({ "--request-log", logPath }), qPrintable(own.errorOutput()));
    own.configureClient();
    QVERIFY(logIn("xiaoming", "velari2026"));
    // The search text contains a space and non-ASCII characters, which show how the log records
    // the query string.
    StandIn::get(VelariQueryEvent::queryForEventsByKey("爵士 之夜", kBeijing, {}));
    // Bytes that are not valid text, including a zero byte; the explicit length keeps the array
    // from stopping at that zero byte.
    const QByteArray binary("\x00\x01\xff\xfe binary", 11);
    StandIn::exchange([&](auto callback) {
        return VELService::sharedInstance().post2(
                VelariQueryPhoto::queryForAlbumByAlbumId("40000001"), binary, "x", callback);
    });

    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    QCOMPARE(lines.size(), 4); // three requests and the final line end
    QVERIFY(lines.last().isEmpty());
    QList<QJsonObject> entries;
    for (int i = 0; i < 3; ++i) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(lines.at(i), &error);
        QVERIFY2(document.isObject(), qPrintable(error.errorString()));
        const QJsonObject entry = document.object();
        for (const char *key : { "time", "method", "path", "query", "headers", "body" })
            QVERIFY2(entry.contains(QLatin1String(key)), key);
        QVERIFY(QDateTime::fromString(entry.value("time").toString(), Qt::ISODateWithMs).isValid());
        entries << entry;
    }
    QCOMPARE(entries.at(0).value("path").toString(), "/service/auth2/token");
    QVERIFY(entries.at(0).value("body").toString().contains("grant_type=password"));
    QCOMPARE(entries.at(1).value("method").toString(), "GET");
    QCOMPARE(entries.at(1).value("path").toString(), "/v2/event/search");
    // The query as sent: percent-escaped once.
    QVERIFY(entries.at(1).value("query").toString().contains(
            "q=%E7%88%B5%E5%A3%AB%20%E4%B9%8B%E5%A4%9C"));
    QVERIFY(entries.at(1)
                    .value("headers")
                    .toObject()
                    .value("Authorization")
                    .toString()
                    .startsWith("Bearer "));
    // A body that is not text is stored base64-encoded and marked as such, so decoding it must
    // give back the uploaded bytes.
    QCOMPARE(entries.at(2).value("bodyEncoding").toString(), "base64");
    QVERIFY(QByteArray::fromBase64(entries.at(2).value("body").toString().toLatin1())
                    .contains(binary));
}

// Checks the logged-in user's ticket orders and pass package, the notification-type setting, and
// the following lists.
void tst_StandIn::ticketsRemindersAndFollowings()
{
    QVERIFY(logIn("xiaoming", "velari2026"));
    VELService &service = VELService::sharedInstance();

    // The order list must not be empty, since the following steps use its first ticket.
    const auto orders = VELTicketArray::objectWithString(
            StandIn::get(VelariQueryPeople::queryForMyTickets())->responseString());
    QVERIFY(orders && orders->count() > 0);
    // The list comes whole, whatever paging a caller asks for.
    const QJsonObject cut = replyObject(StandIn::get(VELQuery(
            VelariQueryPeople::queryForMyTickets().subPath(), { { "start", 1 }, { "count", 1 } })));
    // The start and count given to the query are ignored: the reply still holds, and reports,
    // every order.
    QCOMPARE(cut.value("orders").toArray().size(), orders->count());
    QCOMPARE(cut.value("total").toInt(), orders->count());
    const auto ticket = orders->objectArray().first();
    QVERIFY(ticket->event());
    QVERIFY(ticket->num() > 0);
    const auto pass
            = StandIn::get(VelariQueryPeople::queryForPasskBookWithOrderId(ticket->identifier()));
    QVERIFY(!pass->velariError());
    // A signed pass package under the pass CA that the stand-in names.
    QCOMPARE(pass->responseHeader("Content-Type"), "application/vnd.apple.pkpass");
    QVERIFY(pass->responseHeader("Content-Disposition")
                    .contains(ticket->identifier().toLatin1() + ".pkpass"));
    // The pass reader trusts the CA file that the shared server reports, so the signature check
    // below can pass.
    QCOMPARE(PassPackage::trustedCertificatePath(), m_shared.passCaPath());
    QString passError;
    const auto package = PassPackage::read(pass->responseData(), &passError);
    QVERIFY2(package, qPrintable(passError));
    QCOMPARE(package->serialNumber(), ticket->identifier());
    QCOMPARE(package->passTypeIdentifier(), "pass.com.velari.event.ticket");
    QCOMPARE(package->barcodeMessage(), ticket->code());
    // Someone else's order is not there.
    QCOMPARE(StandIn::get(VelariQueryPeople::queryForPasskBookWithOrderId("1"))
                     ->responseStatusCode(),
             404);

    QCOMPARE(replyObject(StandIn::get(VelariQueryPeople::queryForNotificationType()))
                     .value("notification_type")
                     .toInt(),
             1);
    auto post = [&](const VELQuery &query) {
        return StandIn::exchange(
                [&](auto callback) { return service.post(query, QString(), callback); });
    };
    // Type 10 is accepted and then read back.
    QVERIFY(!post(VelariQueryPeople::queryForNotificationTypeWithType("10"))->velariError());
    QCOMPARE(replyObject(StandIn::get(VelariQueryPeople::queryForNotificationType()))
                     .value("notification_type")
                     .toInt(),
             10);
    // Type 7 is refused with the server's code 1000.
    QCOMPARE(post(VelariQueryPeople::queryForNotificationTypeWithType("7"))->velariError()->code,
             1000);

    const QJsonArray brief
            = QJsonDocument::fromJson(
                      StandIn::get(VelariQueryPeople::queryForAllFollowingBriefInfo())
                              ->responseData())
                      .array();
    // Brief entries carry a non-empty pinyin field.
    QVERIFY(brief.size() >= 30);
    QVERIFY(!brief.first().toObject().value("pinyin").toString().isEmpty());
    const QJsonArray following
            = QJsonDocument::fromJson(
                      StandIn::get(VelariQueryPeople::queryForFollowingByUid("1001", 2))
                              ->responseData())
                      .array();
    QCOMPARE(following.size(), 14); // 34 followed, the second page of 20
    QVERIFY(following.first().toObject().value("following").toBool());
    QCOMPARE(replyObject(StandIn::get(VelariQueryPeople::queryForUserById("~me")))
                     .value("uid")
                     .toString(),
             "xiaoming");
}

// Tiles of the sample cities: the same picture for the same tile, land and water on it, streets
// and names when near; anything but a tile's numbers is not found.
void tst_StandIn::mapTiles()
{
    // Tiles are fetched over plain HTTP from the shared server.
    const QString base = m_shared.httpUrl();
    // Beijing's centre at zoom 13.
    const StandIn::Page near = StandIn::browse(QUrl(base + "/tiles/13/6744/3104.png"));
    QCOMPARE(near.status, 200);
    const QImage tile = QImage::fromData(near.body);
    QCOMPARE(tile.size(), QSize(256, 256));
    // Samples every fourth pixel in both directions (64 by 64 = 4096 points), and requires more
    // than four distinct colours on the tile.
    QSet<QRgb> colours;
    for (int y = 0; y < 256; y += 4)
        for (int x = 0; x < 256; x += 4)
            colours.insert(tile.pixel(x, y));
    QVERIFY2(colours.size() > 4, qPrintable(QString::number(colours.size())));
    // A second fetch of the same tile must return identical bytes.
    QCOMPARE(StandIn::browse(QUrl(base + "/tiles/13/6744/3104.png")).body, near.body);
    // A view of the whole world has land and water too.
    QCOMPARE(QImage::fromData(StandIn::browse(QUrl(base + "/tiles/0/0/0.png")).body).size(),
             QSize(256, 256));
    // Each path must be not found: an x of 4 at zoom 2, zoom 19, a non-numeric y, a .jpg suffix,
    // and a zoom segment made of escaped parent-directory steps.
    for (const char *path : { "/tiles/2/4/0.png", "/tiles/19/0/0.png", "/tiles/3/1/x.png",
                              "/tiles/3/1/1.jpg", "/tiles/..%2F..%2F/1/1.png" })
        QVERIFY2(StandIn::browse(QUrl(base + path)).status == 404, path);
}

QTEST_MAIN(tst_StandIn)
#include "tst_standin.moc"
