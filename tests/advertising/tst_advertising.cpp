/*
 * Exercises the shared VELAdvertiseCenter and its API client against a local TestServer. Each test
 * gets a fresh TestHome, a clock fixed at kNow, a Wi-Fi reachability override, and VELHosts
 * pointed at the server, which serves two PNG pictures and a statistics endpoint. A test seeds
 * stored lists or records through the offline file manager and routes a list reply with serveList.
 * It then calls startDataSync and waits on advertisementsFetched, imageStored or recordsUploaded
 * before checking what the center picks, keeps, deletes or uploads. The last test runs against an
 * external StandIn service and reads back what it received.
 */
#include "EncodedPicture.h"
#include "StandIn.h"
#include "TestHome.h"
#include "TestServer.h"
#include "advertising/VELADAPIClient.h"
#include "advertising/VELAdvertiseCenter.h"
#include "api/VELHosts.h"
#include "foundation/VELSharedUDID.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/Reachability.h"
#include "storage/VELFileManager.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QUrlQuery>

namespace {

// Fixed instant that init installs as the clock, so time spans, impression ages and fetch
// intervals are measured from it. The picking cases expect a span string of "2026-12-12 12:00:00"
// to equal this instant exactly.
const QDateTime kNow(QDate(2026, 12, 12), QTime(12, 0), QTimeZone("Asia/Shanghai"));

// Every test picture is 64 by 114 and of one colour, so reading the pixel at (5,5) is enough to
// tell which picture the center returned.
QByteArray png(const QColor &colour)
{
    return encodedPicture(colour, QSize(64, 114));
}

// Builds a splash_screen advertisement whose default content URL points at port 1 on loopback. No
// route serves that URL, so tests that need a download override ad_content_url through extra. Keys
// in extra replace the defaults because insert overwrites.
QJsonObject splash(const QString &id, const QJsonObject &extra = {})
{
    QJsonObject ad{ { "ad_id", id },
                    { "ad_place", "splash_screen" },
                    { "ad_type", "normal" },
                    { "ad_content_url", QStringLiteral("http://127.0.0.1:1/%1.png").arg(id) } };
    for (auto it = extra.begin(); it != extra.end(); ++it)
        ad.insert(it.key(), it.value());
    return ad;
}

// Writes each dictionary as {"dictionary": ...} inside a JSON array. Tests use this layout to seed
// advertisements.data, today_records and the old records files the center reads.
QByteArray archived(const QList<QJsonObject> &dictionaries)
{
    QJsonArray list;
    for (const QJsonObject &dictionary : dictionaries)
        list.append(QJsonObject{ { "dictionary", dictionary } });
    return QJsonDocument(list).toJson();
}

// Paths given to this manager are relative to its baseFilePath; the hostile-id test relies on that
// to find the resource directory on disk.
VELFileManager &store()
{
    return VELFileManager::shareOfflineFileInstance();
}

// What the stand-in kept: records and monitor visits.
QJsonObject kept(const StandIn &service)
{
    // The spy's wait runs an event loop until the reply finishes or five seconds pass. On timeout
    // nothing has been read, the parsed document is null, and the returned object is empty, so the
    // later size checks fail instead of hanging.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(
            network.get(QNetworkRequest(QUrl(service.httpUrl() + "/v2/app_ads/ads_stat"))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    finished.wait(5000);
    return QJsonDocument::fromJson(reply->readAll()).object();
}

} // namespace

// QTest runs these slots in declaration order and calls init before, and cleanup after, every test
// and every data row. m_home and m_server are therefore rebuilt each time.
class tst_Advertising : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void colours_data();
    void colours();
    void records();
    void requestParameters_data();
    void requestParameters();
    void requestsOfEachMethod();
    void userAgent();
    void picking_data();
    void picking();
    void channelTargeting_data();
    void channelTargeting();
    void fetchInterval_data();
    void fetchInterval();
    void showZeroForbidsUntilOne();
    void invalidAndUnreadableLists();
    void pictureReplacedWhenItsUrlChanges();
    void vectorPictureIsNotKept();
    void hostileIdsTouchNothing_data();
    void hostileIdsTouchNothing();
    void oldRecordsAreMigrated();
    void recordAddedDuringAnUploadSurvives();
    void recordsReachTheStandIn();

private:
    void serveList(const QJsonObject &reply);
    VELAdvertiseCenter &center() { return VELAdvertiseCenter::sharedCenter(); }

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestServer> m_server;
};

// Sets up a fresh home, the fixed clock, the network override and a listening server for each test
// or data row.
void tst_Advertising::init()
{
    // The home is created before anything touches the store or preferences, and cleanup resets it
    // last.
    m_home = std::make_unique<TestHome>();
    Clock::setNow(kNow);
    // Picking rules depend on the connection type, so a known state is forced here; picking
    // replaces it row by row.
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    m_server = std::make_unique<TestServer>();
    // The server must be listening before url() gives a usable base address.
    QVERIFY(m_server->listen());
    const QString base = m_server->url(QString()).toString();
    // Both host overrides get the same base, so list fetches and record uploads both reach this
    // server.
    VELHosts::setOverride(base, base);
    m_server->route("GET", "/red.png",
                    TestResponse{ 200, { { "Content-Type", "image/png" } }, png(Qt::red) });
    m_server->route("GET", "/blue.png",
                    TestResponse{ 200, { { "Content-Type", "image/png" } }, png(Qt::blue) });
    // Default statistics reply; recordAddedDuringAnUploadSurvives replaces it with a delayed one
    // on the same method and path.
    m_server->route("POST", "/v2/app_ads/ads_stat", TestResponse::json(R"({"r":0})"));
}

void tst_Advertising::cleanup()
{
    // Teardown runs in the reverse order of init: server first, then clock, then home.
    m_server.reset();
    Clock::reset();
    m_home.reset();
}

// Later routes for the same method and path take over from earlier ones, which is how tests serve
// a second list after the first fetch.
void tst_Advertising::serveList(const QJsonObject &reply)
{
    m_server->route("GET", "/v2/app_ads/ads", TestResponse::json(QJsonDocument(reply).toJson()));
}

void tst_Advertising::colours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    // Three-digit forms double each digit, so "abc" reads as aa, bb, cc. A leading "#" or "0x" is
    // dropped. An eight-digit form carries alpha last (#11223344 gives alpha 0x44); otherwise
    // alpha is 255.
    QTest::newRow("three digits") << "abc" << QColor(0xaa, 0xbb, 0xcc, 255);
    QTest::newRow("three digits with #") << "#abc" << QColor(0xaa, 0xbb, 0xcc, 255);
    QTest::newRow("six digits") << "0x112233" << QColor(0x11, 0x22, 0x33, 255);
    QTest::newRow("eight digits") << "#11223344" << QColor(0x11, 0x22, 0x33, 0x44);
}

void tst_Advertising::colours()
{
    QFETCH(QString, text);
    // QTEST compares the parsed colour with the current row's "colour" column.
    QTEST(VELAdvertisement::colorFromHexString(text), "colour");
}

void tst_Advertising::records()
{
    // A record made from 1797000000 seconds stores them as the string "t" and gives the same
    // instant back from happendedTime. AutoClosed is written as "auto_closed" and reads as action
    // type 3.
    const VELADRecord made(QStringLiteral("a1"), QDateTime::fromSecsSinceEpoch(1797000000),
                           VELADRecord::AutoClosed);
    QCOMPARE(made.dictionary().value("t").toString(), QStringLiteral("1797000000"));
    QCOMPARE(made.dictionary().value("action").toString(), QStringLiteral("auto_closed"));
    QCOMPARE(made.actionType(), 3);
    QCOMPARE(made.happendedTime().toSecsSinceEpoch(), 1797000000);
    // Without "action_type" the action's name decides.
    QCOMPARE(VELADRecord(QJsonObject{ { "action", "clicked" } }).actionType(), 1);
    // An action name with no known mapping reads as type 0.
    QCOMPARE(VELADRecord(QJsonObject{ { "action", "bounced" } }).actionType(), 0);
    // Numbers past the range of what they are read as stay at its ends.
    QCOMPARE(VELADRecord(QJsonObject{ { "action_type", 1e20 } }).actionType(),
             std::numeric_limits<int>::max());
    // The lower clamp mirrors the upper one: -1e20 gives the smallest int.
    QCOMPARE(VELADRecord(QJsonObject{ { "action_type", -1e20 } }).actionType(),
             std::numeric_limits<int>::min());
    // max_per_day of 9.3e19 lies beyond even the 64-bit integer range and is still clamped to the
    // int maximum.
    QCOMPARE(VELAdvertisement(QJsonObject{ { "max_per_day", 9.3e19 } }).maxPerDay(),
             std::numeric_limits<int>::max());
    // An action code with no name, such as 9, is written as "unknown".
    QCOMPARE(VELADRecord(QStringLiteral("a"), kNow, 9).dictionary().value("action").toString(),
             QStringLiteral("unknown"));
    // Typed access: a value of the wrong kind reads as absent.
    const VELAdvertisement ad(QJsonObject{ { "ad_id", 7 }, { "ad_duration", 4500 } });
    // ad_id given as a number, not a string, reads as an empty id.
    QVERIFY(ad.aId().isEmpty());
    // ad_duration is read in milliseconds and returned in seconds: 4500 becomes 4.5.
    QCOMPARE(ad.duration(), 4.5);
}

void tst_Advertising::requestParameters_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("encoded");
    // Reserved characters, including "." and "~", are escaped. Square brackets stay literal while
    // the comma between them is escaped. Non-ASCII text becomes its UTF-8 bytes, a space becomes
    // %20, and "-" and "_" are left alone.
    QTest::newRow("reserved characters")
            << ":/.?&=;+!@#$()~" << QByteArray("%3A%2F%2E%3F%26%3D%3B%2B%21%40%23%24%28%29%7E");
    QTest::newRow("brackets stay") << "[1,2]" << QByteArray("[1%2C2]");
    QTest::newRow("unicode") << u"北京 a-b_c"_qs << QByteArray("%E5%8C%97%E4%BA%AC%20a-b_c");
}

void tst_Advertising::requestParameters()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, encoded);
    // The expected form always leads with udid, encoded by the same rule: brackets excluded from
    // escaping, "." and "~" forced to escape.
    QCOMPARE(VELADAPIClient::encodeParameters({ { "q", value } }),
             "udid=" + QUrl::toPercentEncoding(VELSharedUDID::sharedUDID(), "[]", ".~")
                     + "&q=" + encoded);
    // The caller's own device identifier takes the first place.
    QCOMPARE(VELADAPIClient::encodeParameters({ { "a", "1" }, { "udid", "mine" } }),
             QByteArray("udid=mine&a=1"));
}

void tst_Advertising::requestsOfEachMethod()
{
    // The same client builds both requests, so the placement of parameters is the only difference
    // under test.
    const VELADAPIClient client(QUrl("http://ads.example"));
    const VELHttpRequest::Ptr get
            = client.requestWithPath("/v2/app_ads/ads?x=1", "GET", { { "w", "2" } });
    // For GET, parameters are appended to the query the path already has: x=1 comes first, then
    // udid, then the caller's w=2 last. The body stays empty.
    QVERIFY(get->url()
                    .toString(QUrl::FullyEncoded)
                    .startsWith("http://ads.example/v2/app_ads/ads?x=1&udid="));
    QVERIFY(get->url().toString(QUrl::FullyEncoded).endsWith("&w=2"));
    QVERIFY(get->postBody().isEmpty());
    const VELHttpRequest::Ptr post
            = client.requestWithPath("/v2/app_ads/ads_stat", "POST", { { "r", "[]" } });
    // For POST, the URL stays bare and the same encoded form goes into the body; "[]" stays
    // unescaped as requestParameters shows.
    QCOMPARE(post->url().toString(), QStringLiteral("http://ads.example/v2/app_ads/ads_stat"));
    QVERIFY(post->postBody().endsWith("&r=[]"));
    // The declared charset is spelled "utf8", and the header value is compared byte for byte.
    QCOMPARE(post->requestHeader("Content-Type"),
             QByteArray("application/x-www-form-urlencoded; charset=utf8"));
    // The User-Agent header carries the client's current userAgent string as UTF-8.
    QCOMPARE(post->requestHeader("User-Agent"), client.userAgent().toUtf8());
}

void tst_Advertising::userAgent()
{
    // By default the agent string starts with the default bundle prefix and contains an " iOS/"
    // part. updateUAInfo with an identifier replaces the prefix; an empty string leaves the last
    // identifier in place.
    VELADAPIClient client(QUrl("http://ads.example"));
    QVERIFY(client.userAgent().startsWith(QStringLiteral("com.velari.events/")));
    QVERIFY(client.userAgent().contains(QStringLiteral(" iOS/")));
    client.updateUAInfo(QStringLiteral("com.velari.events.test"));
    QVERIFY(client.userAgent().startsWith(QStringLiteral("com.velari.events.test/")));
    client.updateUAInfo(QString());
    QVERIFY(client.userAgent().startsWith(
            QStringLiteral("com.velari.events.test/"))); // not an in-house build
}

void tst_Advertising::picking_data()
{
    // Each row describes one stored advertisement under id "a" and the conditions around it, and
    // states whether pickStartUpAdvertisement returns it.
    QTest::addColumn<QJsonObject>("ad");
    QTest::addColumn<int>("network");    // Reachability::Status
    QTest::addColumn<bool>("installed"); // the promoted application opens here
    QTest::addColumn<bool>("forbidden");
    QTest::addColumn<bool>("image");
    QTest::addColumn<QList<int>>("impressionAges"); // seconds ago
    QTest::addColumn<bool>("picked");

    // Statuses are carried as ints because the column is int; picking casts them back.
    const int wifi = int(Reachability::Status::ViaWiFi);
    const int mobile = int(Reachability::Status::ViaWWAN);
    const int offline = int(Reachability::Status::NotReachable);
    const QJsonObject promotion{
        { "ad_type", "promote" },
        { "promote_app_info",
          QJsonObject{ { "bundle", "b" }, { "name", "n" }, { "scheme", "velarix" } } }
    };
    // force_promote 1 lets the promotion be picked even when its application is installed.
    QJsonObject forced = promotion;
    forced["promote_app_info"] = QJsonObject{
        { "bundle", "b" }, { "name", "n" }, { "scheme", "velarix" }, { "force_promote", 1 }
    };
    // A promotion whose app info lacks "name" is never picked.
    QJsonObject nameless = promotion;
    nameless["promote_app_info"] = QJsonObject{ { "bundle", "b" }, { "scheme", "velarix" } };
    const auto span = [](const QString &start, const QString &end) {
        return QJsonObject{ { "time_span", QJsonObject{ { "start", start }, { "end", end } } } };
    };
    // Merges more into a copy of base; later keys win.
    const auto with = [](QJsonObject base, const QJsonObject &more) {
        for (auto it = more.begin(); it != more.end(); ++it)
            base.insert(it.key(), it.value());
        return base;
    };

    QTest::newRow("ordinary") << splash("a") << wifi << false << false << true << QList<int>()
                              << true;
    QTest::newRow("forbidden") << splash("a") << wifi << false << true << true << QList<int>()
                               << false;
    // An ad for any place other than splash_screen is not a start-up candidate.
    QTest::newRow("other position") << with(splash("a"), { { "ad_place", "splash_pause" } }) << wifi
                                    << false << false << true << QList<int>() << false;
    // Without a stored picture under its id, an ad is not picked.
    QTest::newRow("no picture") << splash("a") << wifi << false << false << false << QList<int>()
                                << false;
    // A promotion is picked only when the opener reports its application missing, unless it is
    // forced.
    QTest::newRow("promotion not installed") << with(splash("a"), promotion) << wifi << false
                                             << false << true << QList<int>() << true;
    QTest::newRow("promotion installed") << with(splash("a"), promotion) << wifi << true << false
                                         << true << QList<int>() << false;
    QTest::newRow("forced promotion installed")
            << with(splash("a"), forced) << wifi << true << false << true << QList<int>() << true;
    QTest::newRow("promotion without name") << with(splash("a"), nameless) << wifi << false << false
                                            << true << QList<int>() << false;
    // conn_type rules: wifi_connected needs Wi-Fi; connected and fast_connected need some network;
    // any other value allows picking offline.
    QTest::newRow("wifi only, on wifi") << with(splash("a"), { { "conn_type", "wifi_connected" } })
                                        << wifi << false << false << true << QList<int>() << true;
    QTest::newRow("wifi only, mobile") << with(splash("a"), { { "conn_type", "wifi_connected" } })
                                       << mobile << false << false << true << QList<int>() << false;
    QTest::newRow("connected, mobile") << with(splash("a"), { { "conn_type", "connected" } })
                                       << mobile << false << false << true << QList<int>() << true;
    QTest::newRow("connected, offline")
            << with(splash("a"), { { "conn_type", "fast_connected" } }) << offline << false << false
            << true << QList<int>() << false;
    QTest::newRow("any, offline") << with(splash("a"), { { "conn_type", "whatever" } }) << offline
                                  << false << false << true << QList<int>() << true;
    // A start of "2027-01-01" has no time part and imposes nothing, although it lies after kNow;
    // the end is later than now.
    QTest::newRow("short start imposes nothing")
            << with(splash("a"), span("2027-01-01", "2027-02-01 00:00:00")) << wifi << false
            << false << true << QList<int>() << true;
    // A start exactly at now allows the ad; one second later forbids it.
    QTest::newRow("starts later") << with(splash("a"), span("2026-12-12 12:00:01", "")) << wifi
                                  << false << false << true << QList<int>() << false;
    QTest::newRow("started now") << with(splash("a"), span("2026-12-12 12:00:00", "")) << wifi
                                 << false << false << true << QList<int>() << true;
    // An end exactly at now already excludes the ad. An end one second later includes it, even
    // with trailing "xx" after the time.
    QTest::newRow("ends now") << with(splash("a"), span("", "2026-12-12 12:00:00")) << wifi << false
                              << false << true << QList<int>() << false;
    QTest::newRow("ends a second later") << with(splash("a"), span("", "2026-12-12 12:00:01xx"))
                                         << wifi << false << false << true << QList<int>() << true;
    // The daily limit counts this ad's impressions younger than 86400 seconds. Ages 100 and 86399
    // make two, so a limit of 2 is reached.
    QTest::newRow("daily limit reached")
            << with(splash("a"), { { "max_per_day", 2 } }) << wifi << false << false << true
            << QList<int>{ 100, 86399 } << false;
    // An impression exactly 86400 seconds old no longer counts, leaving one of two.
    QTest::newRow("older show a day old")
            << with(splash("a"), { { "max_per_day", 2 } }) << wifi << false << false << true
            << QList<int>{ 100, 86400 } << true;
    // max_per_day 0 means no limit, whatever the count of impressions.
    QTest::newRow("no limit") << with(splash("a"), { { "max_per_day", 0 } }) << wifi << false
                              << false << true << QList<int>{ 1, 2, 3 } << true;
}

void tst_Advertising::picking()
{
    QFETCH(QJsonObject, ad);
    QFETCH(QList<int>, impressionAges);
    QFETCH(bool, image);
    QFETCH(bool, forbidden);
    QFETCH(int, network);
    QFETCH(bool, installed);
    // The stored list holds only this row's ad.
    QVERIFY(store().writeData(archived({ ad }), "advertise/advertisements.data"));
    if (image) {
        // Every row uses id "a", so the picture goes under that id when the row asks for one.
        QVERIFY(store().createParentDirectoriesAtPath(VELAdvertiseCenter::imagePath("a")));
        QVERIFY(store().writeData(png(Qt::red), VELAdvertiseCenter::imagePath("a")));
    }
    QList<QJsonObject> impressions;
    for (int age : impressionAges)
        impressions << VELADRecord("a", kNow.addSecs(-age), VELADRecord::Impression).dictionary();
    // One impression of another id is always added, so passing rows show that the limit counts per
    // ad id.
    impressions << VELADRecord("other", kNow, VELADRecord::Impression).dictionary();
    QVERIFY(store().writeData(archived(impressions), "advertise/today_records"));
    Preferences::standard().setValue(VELAdvertiseCenter::kForbiddenKey, forbidden);
    Reachability::sharedInstance().setOverride(Reachability::Status(network));
    center().setSchemeOpener(
            [installed](const QString &url) { return installed && url == u"velarix://"; });

    const VELAdvertisementPtr picked = center().pickStartUpAdvertisement();
    QTEST(bool(picked), "picked");
    if (picked)
        QCOMPARE(picked->aId(), QStringLiteral("a"));
}

// is_negated 0 allows only the listed channels, is_negated 1 allows every channel but those
// listed, and no target_channel allows all.
void tst_Advertising::channelTargeting_data()
{
    QTest::addColumn<QJsonObject>("target");
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("allowed");
    const QJsonObject listed{ { "is_negated", 0 }, { "channels", QJsonArray{ 7, 9 } } };
    const QJsonObject negated{ { "is_negated", 1 }, { "channels", QJsonArray{ 7, 9 } } };
    QTest::newRow("no targeting") << QJsonObject() << 3 << true;
    QTest::newRow("listed") << listed << 7 << true;
    QTest::newRow("not listed") << listed << 8 << false;
    QTest::newRow("negated, listed") << negated << 9 << false;
    QTest::newRow("negated, not listed") << negated << 8 << true;
}

void tst_Advertising::channelTargeting()
{
    QFETCH(QJsonObject, target);
    QFETCH(int, channel);
    // The ad is placed at splash_pause, the place pickPauseAdvertisementForChannelID looks for.
    QJsonObject ad = splash("a", { { "ad_place", "splash_pause" } });
    if (!target.isEmpty())
        ad.insert("target_channel", target);
    QVERIFY(store().writeData(archived({ ad }), "advertise/advertisements.data"));
    QVERIFY(store().createParentDirectoriesAtPath(VELAdvertiseCenter::imagePath("a")));
    QVERIFY(store().writeData(png(Qt::red), VELAdvertiseCenter::imagePath("a")));
    // The ad's own channel check and the center's pick must agree on every row.
    QTEST(VELAdvertisement(ad).canDisplayForChannel(channel), "allowed");
    QTEST(bool(center().pickPauseAdvertisementForChannelID(channel)), "allowed");
}

void tst_Advertising::fetchInterval_data()
{
    // sleep_time is in hours; 0 is treated as 24.
    QTest::addColumn<int>("sleepTime");
    QTest::addColumn<int>("hours");
    QTest::newRow("six hours") << 6 << 6;
    QTest::newRow("0 means a day") << 0 << 24;
}

void tst_Advertising::fetchInterval()
{
    QFETCH(int, sleepTime);
    QFETCH(int, hours);
    serveList({ { "show", 1 }, { "sleep_time", sleepTime }, { "ads", QJsonArray{} } });
    const auto listFetches = [this] { return m_server->requestCount("/v2/app_ads/ads"); };
    // The spy is made before the sync starts, so an emission during it is not missed.
    QSignalSpy fetched(&center(), &VELAdvertiseCenter::advertisementsFetched);
    center().startDataSync();
    QVERIFY(fetched.wait(5000));
    // The server's sleep_time is stored as sent, so 0 stays 0 in preferences.
    QCOMPARE(Preferences::standard().value(VELAdvertiseCenter::kIntervalKey).toInt(), sleepTime);

    // One second short of the interval, a sync starts no fetch and the list is still fetched only
    // once.
    Clock::setNow(kNow.addSecs(hours * 3600 - 1));
    center().startDataSync();
    QVERIFY(!center().isFetchingADs());
    QCOMPARE(listFetches(), 1);

    // Exactly at the interval, a fetch starts and finishes as the second list request.
    Clock::setNow(kNow.addSecs(hours * 3600));
    center().startDataSync();
    QVERIFY(center().isFetchingADs());
    QVERIFY(fetched.wait(5000));
    QCOMPARE(listFetches(), 2);
}

void tst_Advertising::showZeroForbidsUntilOne()
{
    const QJsonObject ad
            = splash("a", { { "ad_content_url", m_server->url("/red.png").toString() } });
    // show 0 forbids picking. The picture is still downloaded, as the imageStored wait proves, yet
    // nothing is picked.
    serveList({ { "show", 0 }, { "ads", QJsonArray{ ad } } });
    QSignalSpy stored(&center(), &VELAdvertiseCenter::imageStored);
    center().startDataSync();
    QVERIFY(stored.wait(5000));
    QVERIFY(!center().pickStartUpAdvertisement());

    serveList({ { "show", 1 }, { "ads", QJsonArray{ ad } } });
    // Two days on, a new fetch is due, and a list with show 1 lifts the ban.
    Clock::setNow(kNow.addDays(2));
    QSignalSpy fetched(&center(), &VELAdvertiseCenter::advertisementsFetched);
    center().startDataSync();
    QVERIFY(fetched.wait(5000));
    QVERIFY(center().pickStartUpAdvertisement());
}

void tst_Advertising::invalidAndUnreadableLists()
{
    const QJsonObject good
            = splash("good", { { "ad_content_url", m_server->url("/red.png").toString() } });
    // The ad without a content URL and the ad with an empty id are dropped, leaving only "good".
    serveList({ { "show", 1 },
                { "ads", QJsonArray{ good, QJsonObject{ { "ad_id", "no-url" } }, splash("") } } });
    QSignalSpy fetched(&center(), &VELAdvertiseCenter::advertisementsFetched);
    QSignalSpy stored(&center(), &VELAdvertiseCenter::imageStored);
    center().startDataSync();
    QVERIFY(fetched.wait(5000));
    QCOMPARE(center().advertisements().size(), 1);
    QVERIFY(stored.wait(5000));
    QVERIFY(store().fileExistsAtFilePath("advertise/advertisements.data"));

    // Text that is not an object empties the list and its pictures, and forbids.
    m_server->route("GET", "/v2/app_ads/ads", TestResponse::json("[1,2]"));
    // Two days on, a fetch is due again.
    Clock::setNow(kNow.addDays(2));
    center().startDataSync();
    QVERIFY(fetched.wait(5000));
    QVERIFY(center().advertisements().isEmpty());
    QVERIFY(!store().fileExistsAtFilePath("advertise/advertisements.data"));
    QVERIFY(!store().fileExistsAtFilePath(VELAdvertiseCenter::imagePath("good")));
    QVERIFY(Preferences::standard().value(VELAdvertiseCenter::kForbiddenKey).toBool());
}

// The stored picture follows its URL; one decoded ahead is the same picture, until it is replaced.
void tst_Advertising::pictureReplacedWhenItsUrlChanges()
{
    // The first list points ad "a" at the red picture.
    serveList(
            { { "show", 1 },
              { "ads",
                QJsonArray{ splash(
                        "a", { { "ad_content_url", m_server->url("/red.png").toString() } }) } } });
    QSignalSpy stored(&center(), &VELAdvertiseCenter::imageStored);
    center().startDataSync();
    QVERIFY(stored.wait(5000));
    // The only advertisement kept from the first list is the one to prepare and compare.
    const VELAdvertisementPtr shown = center().advertisements().first();
    // Decoded ahead on the worker pool, as for the splash, it is the same picture.
    center().prepareImage(*shown);
    const QImage prepared = center().imageForAdvertisement(*shown);
    QCOMPARE(prepared.pixelColor(5, 5), QColor(Qt::red));
    // Stored pictures are returned at device pixel ratio 2.
    QCOMPARE(prepared.devicePixelRatio(), 2.0);
    QCOMPARE(center().imageForAdvertisement(*shown), prepared);
    // One decoded ahead of a new picture is not the one shown after it.
    center().prepareImage(*shown);

    serveList({ { "show", 1 },
                { "ads",
                  QJsonArray{ splash(
                          "a",
                          { { "ad_content_url", m_server->url("/blue.png").toString() } }) } } });
    // Two days on, the refetched list gives "a" a new URL, which triggers a new download signalled
    // by imageStored.
    Clock::setNow(kNow.addDays(2));
    center().startDataSync();
    QVERIFY(stored.wait(5000));
    QCOMPARE(center().imageForAdvertisement(*center().advertisements().first()).pixelColor(5, 5),
             QColor(Qt::blue));
}

// A picture that is a vector drawing of this machine's files is never kept or shown.
void tst_Advertising::vectorPictureIsNotKept()
{
    // A red picture written into the home serves as the file the drawing refers to.
    const QString secret = m_home->path() + "/secret.png";
    QVERIFY(QDir().mkpath(m_home->path()));
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(secret));
    // The served body is svgDrawing of that file, labelled as PNG.
    m_server->route("GET", "/drawing.png",
                    TestResponse{ 200, { { "Content-Type", "image/png" } }, svgDrawing(secret) });
    serveList({ { "show", 1 },
                { "ads",
                  QJsonArray{ splash("v",
                                     { { "ad_content_url",
                                         m_server->url("/drawing.png").toString() } }) } } });
    QSignalSpy fetched(&center(), &VELAdvertiseCenter::advertisementsFetched);
    center().startDataSync();
    QVERIFY(fetched.wait(5000));
    // The test waits until syncing ends, so any handling of the picture has finished before
    // checking.
    QTRY_VERIFY(!center().isSyncing());
    // The drawing was requested exactly once and nothing was stored under "v".
    QCOMPARE(m_server->requestCount("/drawing.png"), 1);
    QVERIFY(!store().fileExistsAtFilePath(VELAdvertiseCenter::imagePath("v")));
}

void tst_Advertising::hostileIdsTouchNothing_data()
{
    // "{victim}" stands for the way from the resource directory to a directory outside the home.
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("fromDisk"); // left in the stored list by an earlier version
    // Every id here holds a path part, is empty or a dot name, or uses escapes, whitespace, over
    // 255 characters or non-ASCII text; none of them may be kept or used as a file name.
    QTest::newRow("up one") << "../x" << false;
    QTest::newRow("victim") << "{victim}" << false;
    QTest::newRow("victim, from disk") << "{victim}" << true;
    QTest::newRow("victim, absolute") << "/{absolute}" << false;
    QTest::newRow("sub-directory") << "a/b" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot, from disk") << "." << true;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("dot dot, from disk") << ".." << true;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("escaped dots") << "%2e%2e" << false;
    QTest::newRow("space") << "a b" << false;
    QTest::newRow("line break") << "a\nb" << false;
    QTest::newRow("too long") << QString(300, QLatin1Char('a')) << false;
    QTest::newRow("not ASCII") << u"名字"_qs << false;
}

void tst_Advertising::hostileIdsTouchNothing()
{
    QFETCH(QString, id);
    QFETCH(bool, fromDisk);
    // A directory outside the home holds keep.txt, which must come through unchanged with nothing
    // added beside it.
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    const QString victim = outside.path() + "/victim";
    QVERIFY(QDir().mkpath(victim));
    QFile kept(victim + "/keep.txt");
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.write("keep");
    kept.close();
    const QString resources = store().baseFilePath() + "/advertise/resource";
    // The placeholder becomes the relative path from the resource directory to the victim
    // directory.
    id.replace("{victim}", QDir(resources).relativeFilePath(victim));
    // The absolute row already starts with "/", so the victim path loses its own leading slash.
    id.replace("{absolute}", victim.mid(1));

    const QString red = m_server->url("/red.png").toString();
    const QJsonObject good = splash("good", { { "ad_content_url", red } });
    const QJsonObject hostile = splash(id, { { "ad_content_url", red } });
    // Both ads are left on disk with a blue picture for "good", and the server lists only "good".
    if (fromDisk) {
        // An earlier run stored both, and the good one's picture.
        QVERIFY(store().writeData(archived({ good, hostile }), "advertise/advertisements.data"));
        QVERIFY(store().createParentDirectoriesAtPath(VELAdvertiseCenter::imagePath("good")));
        QVERIFY(store().writeData(png(Qt::blue), VELAdvertiseCenter::imagePath("good")));
        serveList({ { "show", 1 }, { "ads", QJsonArray{ good } } });
    } else {
        serveList({ { "show", 1 }, { "ads", QJsonArray{ good, hostile } } });
    }
    QSignalSpy fetched(&center(), &VELAdvertiseCenter::advertisementsFetched);
    center().startDataSync();
    // Only "good" survives, with its picture in place.
    QVERIFY(fetched.wait(5000));
    QTRY_VERIFY(!center().isSyncing());
    QCOMPARE(center().advertisements().size(), 1);
    QCOMPARE(center().advertisements().first()->aId(), QStringLiteral("good"));
    QVERIFY(store().fileExistsAtFilePath(VELAdvertiseCenter::imagePath("good")));

    // The next list leaves the hostile one out (again).
    serveList({ { "show", 1 }, { "ads", QJsonArray{ good } } });
    // A second sync two days on gives a hostile id a chance to be removed or cleaned up.
    Clock::setNow(kNow.addDays(2));
    center().startDataSync();
    QVERIFY(fetched.wait(5000));
    QTRY_VERIFY(!center().isSyncing());

    // The victim directory still holds just keep.txt.
    QCOMPARE(QDir(victim).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{ "keep.txt" });
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("keep"));
    // The good ad stays pickable, and the stored list still exists.
    QVERIFY(center().pickStartUpAdvertisement());
    QVERIFY(store().fileExistsAtFilePath("advertise/advertisements.data"));
    // The good picture was fetched once, or never when it was there already, and never replaced.
    QCOMPARE(m_server->requestCount("/red.png"), fromDisk ? 0 : 1);
    QCOMPARE(center().imageForAdvertisement(*center().advertisements().first()).pixelColor(5, 5),
             QColor(fromDisk ? Qt::blue : Qt::red));
    // No picture was stored anywhere but under its plain name.
    QStringList pictures;
    // Every file in the home with the picture file name is collected; only the good ad's own path
    // may appear.
    QDirIterator walk(m_home->path(), { "contentImage@2x.png" }, QDir::Files,
                      QDirIterator::Subdirectories);
    while (walk.hasNext())
        pictures << walk.next();
    QCOMPARE(pictures, QStringList{ store().absolutePath(VELAdvertiseCenter::imagePath("good")) });
}

void tst_Advertising::oldRecordsAreMigrated()
{
    // Two old records, clicked and closed, form a readable file; a second file holds text that is
    // not an archive.
    const QList<QJsonObject> old{ VELADRecord("a", kNow, VELADRecord::Clicked).dictionary(),
                                  VELADRecord("b", kNow, VELADRecord::Closed).dictionary() };
    QVERIFY(store().createParentDirectoriesAtPath("advertise/records/1"));
    QVERIFY(store().writeData(archived(old), "advertise/records/1"));
    QVERIFY(store().writeData("not an archive", "advertise/records/2"));
    // The readable file's records are taken in order and the unreadable file adds none. A second
    // call still returns both, so the records were moved rather than lost.
    QCOMPARE(center().allADRecords().size(), 2);
    QCOMPARE(center().allADRecords().at(1).adId(), QStringLiteral("b"));
    // The old file is removed once its records are read.
    QVERIFY(!store().fileExistsAtFilePath("advertise/records/1"));
}

void tst_Advertising::recordAddedDuringAnUploadSurvives()
{
    // A 300 ms delay keeps the upload in flight long enough to add a record during it.
    TestResponse slow = TestResponse::json(R"({"r":0})");
    slow.delayMs = 300;
    m_server->route("POST", "/v2/app_ads/ads_stat", slow);
    serveList({ { "show", 1 }, { "ads", QJsonArray{} } });
    const VELAdvertisement ad(splash("a"));
    // A click is recorded before the sync, so it is the one uploaded.
    center().clickedAdvertisement(ad);
    QSignalSpy uploaded(&center(), &VELAdvertiseCenter::recordsUploaded);
    center().startDataSync();
    // The test waits until both the list request and the upload have reached the server.
    QTRY_COMPARE(m_server->requestCount(), 2); // list and upload on their way
    // This close is recorded while the upload is still in flight.
    center().manualClosedAdvertisement(ad);
    QVERIFY(uploaded.wait(5000));

    // After the upload, only the close remains pending, while the day's records keep both actions.
    QCOMPARE(center().allADRecords().size(), 1);
    QCOMPARE(center().allADRecords().first().actionType(), int(VELADRecord::Closed));
    QCOMPARE(center().todayADRecords().size(), 2);
    const QList<TestRequest> requests = m_server->requests();
    // The upload is the only POST among the requests.
    const auto upload
            = std::find_if(requests.cbegin(), requests.cend(),
                           [](const TestRequest &request) { return request.method == "POST"; });
    // The body is a form whose "r" value is a JSON array of records.
    const QUrlQuery form(QString::fromUtf8(upload->body));
    const QJsonArray sent
            = QJsonDocument::fromJson(form.queryItemValue("r", QUrl::FullyDecoded).toUtf8())
                      .array();
    // Only the click was sent; the close recorded during the upload waits for the next one.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().toObject().value("action").toString(), QStringLiteral("clicked"));
}

void tst_Advertising::recordsReachTheStandIn()
{
    // This test uses the real clock instead of kNow.
    Clock::reset();
    StandIn service;
    // If the service fails to start, its error output becomes the failure message.
    QVERIFY2(service.start(), qPrintable(service.errorOutput()));
    service.configureClient();
    QSignalSpy stored(&center(), &VELAdvertiseCenter::imageStored);
    center().startDataSync();
    // The test waits for at least four ads, then up to ten seconds for one imageStored per ad.
    QTRY_VERIFY(center().advertisements().size() >= 4);
    QTRY_COMPARE_WITH_TIMEOUT(stored.count(), int(center().advertisements().size()), 10000);
    const VELAdvertisementPtr picked = center().pickStartUpAdvertisement();
    QVERIFY(picked);
    // Only these two ids are expected to be pickable from the service's list.
    QVERIFY(picked->aId() == u"splash-1" || picked->aId() == u"promote-1");

    // The four actions are recorded in order and expected at the service as action types 0 to 3.
    center().displayedAdvertisement(*picked);
    center().clickedAdvertisement(*picked);
    center().manualClosedAdvertisement(*picked);
    center().autoClosedAdvertisement(*picked);
    QSignalSpy uploaded(&center(), &VELAdvertiseCenter::recordsUploaded);
    center().startDataSync();
    QVERIFY(uploaded.wait(5000));
    // After a successful upload, no record is left pending.
    QVERIFY(center().allADRecords().isEmpty());

    const QJsonObject server = kept(service);
    const QJsonArray records = server.value("records").toArray();
    // Each record carries its index as action_type, the picked ad's id and this device's udid.
    QCOMPARE(records.size(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(records.at(i).toObject().value("action_type").toInt(), i);
        QCOMPARE(records.at(i).toObject().value("id").toString(), picked->aId());
        QCOMPARE(records.at(i).toObject().value("udid").toString(), VELSharedUDID::sharedUDID());
    }
    // The monitor URL was visited with the time in place of its placeholder.
    const QString visit = server.value("visits").toArray().first().toString();
    // The visit URL must have had its "[timestamp]" placeholder replaced by a time value.
    QVERIFY2(!visit.contains("[timestamp]") && visit.contains("t=17"), qPrintable(visit));
}

// QTEST_MAIN supplies the application object and runs every slot; the moc include provides the
// Q_OBJECT code for this class.
QTEST_MAIN(tst_Advertising)
#include "tst_advertising.moc"
