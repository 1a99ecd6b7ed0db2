/*
 * Exercises the statistics engine's upload paths end to end against a local TestServer, or against
 * a StandIn host in the two tests that need a slow reply or a crash upload. Each test records
 * events through the shared engine, reads the resulting log files through the shared storage,
 * triggers an upload and then judges the outcome by the requests the server saw, the files left on
 * disk and the stored upload times. init routes the service check to "1" and bulk posts to "ok",
 * points both hosts at the server, and pins reachability and the clock, so payload fields and time
 * thresholds are deterministic. Every upload trigger is followed by settle() before anything is
 * asserted.
 */
#include "MultipartBody.h"
#include "StandIn.h"
#include "TestHome.h"
#include "TestServer.h"
#include "api/VELHosts.h"
#include "foundation/VELLogger.h"
#include "platform/Clock.h"
#include "platform/Gzip.h"
#include "platform/Preferences.h"
#include "platform/Reachability.h"
#include "stat/VELMobileStatDefaultValues.h"
#include "stat/VELMobileStatEventStorage.h"
#include "stat/VELMobileStatImp.h"
#include "stat/VELStatConfig.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Passed as the app key on every start, and expected back verbatim in the query of the service
// check and of single-event posts.
const QString kKey = QStringLiteral("0b5fd1c7a3e94f2d8c6a1e0f7b3d9a42");

VELMobileStatImp &engine()
{
    return VELMobileStatImp::sharedInstance();
}

VELMobileStatEventStorage &storage()
{
    return VELMobileStatEventStorage::sharedInstance();
}

// Waits for pending disk writes first, so events recorded just before the call already show up as
// files. Important files come before normal ones, and each group is oldest first.
QStringList storedFiles()
{
    storage().waitForWrites();
    return storage().sortedPathsOfImportantLogFilesByTimeIncrease()
            + storage().sortedPathsOfNormalLogFilesByTimeIncrease();
}

int uploadRequests(const TestServer &server)
{
    // Counts only POSTs to the root path, so the GET of the service check and any other route
    // never count. Each matching request adds its bool as 1.
    int count = 0;
    for (const TestRequest &request : server.requests())
        count += request.method == "POST" && request.path() == "/";
    return count;
}

// What the stand-in's statistics host kept.
QJsonArray uploadsAt(const StandIn &host)
{
    bool done = false;
    QJsonArray uploads;
    auto list = VELHttpRequest::requestWithURL(
            QUrl(host.httpUrl() + "/stat/uploads"), [&](VELHttpRequest &reply) {
                uploads = QJsonDocument::fromJson(reply.responseData()).array();
                done = true;
            });
    list->startAsynchronous();
    // qWaitFor keeps the event loop running, which lets the reply callback set done. After 10 s it
    // gives up with a warning and returns an empty array, which then fails the callers' size
    // checks.
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        qWarning("no answer from the statistics host");
    return uploads;
}

} // namespace

// Each slot runs between init and cleanup, so every test gets its own home and server, while the
// engine and the event storage are process-wide shared instances.
class tst_StatUpload : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void uploadBodyAndPayload();
    void statusDecidesTheFile_data();
    void statusDecidesTheFile();
    void failedUploadLogsNoEvents();
    void checkAnsweringZeroStopsUploads();
    void thresholds();
    void sameFileQueuedTwiceIsSentOnce();
    void immediateSendFallsBackToStorage();
    void recordingWhileTheHostIsSlow();
    void crashReportFromTheLastRunIsSent();

private:
    // Starts the engine against the test server, which answers the check with "1".
    void startOnTestServer(int policy = 1);
    // Waits for uploads and for the callbacks they post to the main thread.
    void settle();

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestServer> m_server;
};

void tst_StatUpload::init()
{
    m_home = std::make_unique<TestHome>();
    m_server = std::make_unique<TestServer>();
    // The server must be listening before its URL is read below. That one base URL then serves as
    // both the check host and the upload host.
    QVERIFY(m_server->listen());
    // Pinning the network type is what makes each uploaded event carry "net" "3G" in
    // uploadBodyAndPayload.
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWWAN);
    m_server->route("GET", "/check", TestResponse::text("1"));
    m_server->route("POST", "/", TestResponse::text("ok"));
    const QString base = m_server->url(QString()).toString();
    VELHosts::setOverride(base, base);
    Clock::setNow(QDateTime(QDate(2026, 12, 11), QTime(9, 0), Qt::UTC));
}

void tst_StatUpload::cleanup()
{
    // Drains the engine's network queue before the server and home are released, so no request
    // from this test is still in flight against them.
    engine().waitForNetworkQueue();
    m_home.reset();
    m_server.reset();
}

void tst_StatUpload::startOnTestServer(int policy)
{
    // Policy 1 unless a test asks otherwise. immediateSendFallsBackToStorage passes 7, under which
    // each event is posted as soon as it is recorded.
    engine().startWithAppkey(kKey, "Vidad_eZaved", policy, "AppStore");
    QTRY_VERIFY(m_server->requestCount() >= 1); // the service check
}

void tst_StatUpload::settle()
{
    // The queue is drained first, then the posted callbacks run, which may delete or keep log
    // files, and only after that are the resulting disk writes awaited.
    engine().waitForNetworkQueue();
    QCoreApplication::processEvents();
    storage().waitForWrites();
}

void tst_StatUpload::uploadBodyAndPayload()
{
    startOnTestServer();
    engine().bindUser("1001", "token");
    // The empty label in the middle checks that an event without a label is still uploaded and
    // still carries an lb key.
    for (const char *label : { "Refresh", "", "Slide" })
        engine().event("HotEventsPage", QString::fromLatin1(label), 1);
    const QStringList files = storedFiles();
    // All three events land in a single log file before the upload.
    QCOMPARE(files.size(), 1);
    engine().uploadAllEvents();
    settle();

    QCOMPARE(uploadRequests(*m_server), 1);
    const TestRequest upload = m_server->requests().last();
    // The multipart body opens with CRLF and then the dashed boundary line, and the boundary in
    // Content-Type also starts with dashes.
    QVERIFY(upload.body.startsWith("\r\n--------"));
    const QByteArray type = upload.header("Content-Type");
    QVERIFY(type.startsWith("multipart/form-data; boundary=------"));
    const auto parts = MultipartBody::parse(type, upload.body);
    QVERIFY(parts);
    // A QMap sorts by name, so the key list below is compared alphabetically rather than in part
    // order, and a repeated field name would keep only its last body.
    QMap<QByteArray, QByteArray> fields;
    for (const auto &part : *parts)
        fields.insert(part.dispositionParameter("name"), part.body);
    QCOMPARE(fields.keys(),
             QList<QByteArray>({ "apikey", "app_name", "token", "userid", "ziplogs" }));
    QCOMPARE(fields.value("app_name"), "Vidad_eZaved");
    QCOMPARE(fields.value("userid"), "1001");
    // The token travels as the hex MD5 of the value bindUser received, not as given.
    QCOMPARE(fields.value("token"),
             QCryptographicHash::hash("token", QCryptographicHash::Md5).toHex());

    // ziplogs holds gzip-compressed JSON whose logs array carries app info (ai), device info (di)
    // and events (ets).
    const auto json = Gzip::decompress(fields.value("ziplogs"));
    QVERIFY(json);
    const QJsonObject log
            = QJsonDocument::fromJson(*json).object().value("logs").toArray().at(0).toObject();
    QCOMPARE(log.value("ai").toObject().value("sv").toString(), "1.4.1");
    QCOMPARE(log.value("ai").toObject().value("ui").toString(), "1001");
    QCOMPARE(log.value("ai").toObject().value("ch").toString(), "AppStore");
    // The device id is expected to be exactly 40 characters long.
    QCOMPARE(log.value("di").toObject().value("did").toString().size(), 40);
    const QJsonArray events = log.value("ets").toArray();
    QCOMPARE(events.size(), 3);
    QCOMPARE(events.at(0).toObject().value("lb").toString(), "Refresh");
    QVERIFY(events.at(1).toObject().contains("lb"));
    QCOMPARE(events.at(2).toObject().value("nm").toString(), "HotEventsPage");
    QCOMPARE(events.at(2).toObject().value("net").toString(), "3G");

    // A successful upload deletes the sent file and records both the in-memory upload time and the
    // normal-events upload time in preferences.
    QVERIFY(!QFile::exists(files.first()));
    QVERIFY(engine().lastUploadTime());
    QVERIFY(Preferences::standard().contains(
            VELMobileStatDefaultValues::kNormalEventsUploadTimeKey));
}

void tst_StatUpload::statusDecidesTheFile_data()
{
    // The status alone decides whether the sent file goes: 200 and 204 delete it, while 300, 301
    // and 500 keep it.
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("200") << 200 << true;
    QTest::newRow("204") << 204 << true;
    QTest::newRow("300 was taken for success") << 300 << false;
    QTest::newRow("301") << 301 << false;
    QTest::newRow("500") << 500 << false;
}

void tst_StatUpload::statusDecidesTheFile()
{
    QFETCH(int, status);
    QFETCH(bool, deleted);
    TestResponse answer;
    answer.status = status;
    m_server->route("POST", "/", answer);
    startOnTestServer();
    engine().event("EventDetailPage", QStringLiteral("Wish"), 1);
    const QString file = storedFiles().value(0);
    engine().uploadAllNormalEvents();
    settle();
    QCOMPARE(uploadRequests(*m_server), 1);
    QCOMPARE(!QFile::exists(file), deleted);
    // A kept file is free for the next upload.
    QVERIFY(!storage().isSendingEventLogFile(file));
    // The upload time is set only when the file was deleted, so a kept file leaves lastUploadTime
    // unset.
    QCOMPARE(bool(engine().lastUploadTime()), deleted);
}

// The events of a failed upload stay in their file; the log says that it failed, not what they were
// or whose.
void tst_StatUpload::failedUploadLogsNoEvents()
{
    // The log goes to a file in a temporary directory, and that file is detached from the logger
    // before it is read back.
    QTemporaryDir directory;
    const QString path = directory.filePath("stat.log");
    VELLogger::sharedLogger().addFileWithPath(path);
    TestResponse answer;
    answer.status = 500;
    m_server->route("POST", "/", answer);
    startOnTestServer();
    engine().bindUser("7654321", "t0ken-stat");
    engine().event("EventDetailPage", QStringLiteral("Label-5ecret"), 1);
    engine().uploadAllNormalEvents();
    settle();
    VELLogger::sharedLogger().removeFileWithPath(path);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QVERIFY2(written.contains("Failed to send events"), written.constData());
    // Neither the bound user id and token nor the event's label or name may appear, although the
    // failure message must.
    for (const char *secret : { "7654321", "t0ken-stat", "Label-5ecret", "EventDetailPage" })
        QVERIFY2(!written.contains(secret), secret);
}

void tst_StatUpload::checkAnsweringZeroStopsUploads()
{
    // Replaces the default check answer before start, so the engine's own check also receives "0".
    m_server->route("GET", "/check", TestResponse::text("0"));
    int answered = -1;
    engine().startWithAppkey(kKey, "Vidad_eZaved", 1, "AppStore");
    // The callback receives the parsed answer. "0" yields 0, and the engine then reports the
    // service unavailable.
    engine().sendRequestServiceAvailable([&answered](int available) { answered = available; });
    QTRY_COMPARE(answered, 0);
    QVERIFY(!engine().isServiceAvailable());
    // The first request is the check, whose query starts with app name, app key, SDK version and
    // device id, in that order.
    const TestRequest check = m_server->requests().first();
    QVERIFY(check.query().startsWith("app_name=Vidad_eZaved&apikey=" + kKey.toLatin1()
                                     + "&sdkVersion=1.4.1&did="));

    engine().event("MyEventsPage", QStringLiteral("Tickets"), 1);
    const QString file = storedFiles().value(0);
    // With the service unavailable, uploading sends no request and leaves the log file in place.
    engine().uploadAllEvents();
    settle();
    QCOMPARE(uploadRequests(*m_server), 0);
    QVERIFY(QFile::exists(file));

    // The answer "yes" is expected to count as available, like "1", and to be stored in the local
    // config, after which uploads resume.
    m_server->route("GET", "/check", TestResponse::text("yes"));
    engine().sendRequestServiceAvailable([&answered](int available) { answered = available; });
    QTRY_COMPARE(answered, 1);
    QVERIFY(VELStatConfig::localConfig().serviceAvailable());
    engine().uploadAllEvents();
    settle();
    QCOMPARE(uploadRequests(*m_server), 1);
}

void tst_StatUpload::thresholds()
{
    startOnTestServer();
    // The clock runs from 09:00 to 09:59, then 10:01, then 25 h and a further 48 h later. Each
    // step records one event and expects the POST count to move only where a threshold is passed.
    auto record = [] {
        engine().event("HotEventsPage", QStringLiteral("Slide"), 1);
        storage().waitForWrites();
    };
    // No upload yet in this run: everything goes.
    record();
    engine().uploadAllEventsIfNeeded();
    settle();
    QCOMPARE(uploadRequests(*m_server), 1);

    record();
    // 59 minutes after the first upload, neither the all-events trigger nor the important-events
    // trigger uploads. Two more minutes, 61 in all, passes the threshold.
    Clock::setNow(Clock::now().addSecs(59 * 60));
    engine().uploadAllEventsIfNeeded();
    engine().uploadImportantEventsIfNeeded();
    settle();
    QCOMPARE(uploadRequests(*m_server), 1);
    Clock::setNow(Clock::now().addSecs(2 * 60));
    engine().uploadAllEventsIfNeeded();
    settle();
    QCOMPARE(uploadRequests(*m_server), 2);

    // The stored normal upload date forces normal files once it is over a day old.
    record();
    // Right after an upload the stored date is fresh, so nothing is forced. 25 hours later it is
    // over a day old.
    engine().forceUploadNormalEventsIfMoreThanOneDayIfNeeded();
    settle();
    QCOMPARE(uploadRequests(*m_server), 2);
    Clock::setNow(Clock::now().addSecs(25 * 3600));
    engine().forceUploadNormalEventsIfMoreThanOneDayIfNeeded();
    settle();
    QCOMPARE(uploadRequests(*m_server), 3);

    // Without a stored date nothing is forced.
    Preferences::standard().remove(VELMobileStatDefaultValues::kNormalEventsUploadTimeKey);
    record();
    Clock::setNow(Clock::now().addSecs(48 * 3600));
    engine().forceUploadNormalEventsIfMoreThanOneDayIfNeeded();
    settle();
    QCOMPARE(uploadRequests(*m_server), 3);
}

void tst_StatUpload::sameFileQueuedTwiceIsSentOnce()
{
    TestResponse slow = TestResponse::text("ok");
    // Delaying the answer by 200 ms keeps the first send in flight while the second send and the
    // bulk upload ask for the same file.
    slow.delayMs = 200;
    m_server->route("POST", "/", slow);
    startOnTestServer();
    engine().event("SettingsPage", QStringLiteral("Logout"), 1);
    const QString file = storedFiles().value(0);
    engine().sendEventsInFile(file, {}, {});
    engine().sendEventsInFile(file, {}, {});
    engine().uploadAllNormalEvents();
    settle();
    QCOMPARE(uploadRequests(*m_server), 1);
    QVERIFY(!QFile::exists(file));
}

void tst_StatUpload::immediateSendFallsBackToStorage()
{
    // Under policy 7 each event is posted on its own as a form body "logs=<json>". The query
    // carries app name, app key and device id but no SDK version, and nothing is stored on disk
    // when the post succeeds.
    startOnTestServer(7);
    engine().event("EventSharePage", QStringLiteral("WeChat"), 1);
    settle();
    QCOMPARE(uploadRequests(*m_server), 1);
    const TestRequest single = m_server->requests().last();
    QVERIFY(single.query().startsWith("app_name=Vidad_eZaved&apikey=" + kKey.toLatin1() + "&did="));
    QVERIFY(single.body.startsWith("logs={"));
    // mid(5) skips the five characters of "logs=" and leaves the JSON.
    const QJsonObject payload = QJsonDocument::fromJson(single.body.mid(5)).object();
    QCOMPARE(payload.value("logs")
                     .toArray()
                     .at(0)
                     .toObject()
                     .value("ets")
                     .toArray()
                     .at(0)
                     .toObject()
                     .value("lb")
                     .toString(),
             "WeChat");
    QVERIFY(storedFiles().isEmpty());

    // A 503 answer makes the immediate send fail, and the event then falls back to one stored log
    // file.
    m_server->route("POST", "/", TestResponse::text("busy", 503));
    engine().event("EventSharePage", QStringLiteral("Mail"), 1);
    settle();
    QCOMPARE(uploadRequests(*m_server), 2);
    QCOMPARE(storedFiles().size(), 1);
}

void tst_StatUpload::recordingWhileTheHostIsSlow()
{
    StandIn host;
    QVERIFY2(host.start({ "--statistics-delay-ms", "1500" }), qPrintable(host.errorOutput()));
    VELHosts::setOverride(host.httpUrl(), host.httpUrl());
    engine().startWithAppkey(kKey, "Vidad_eZaved", 1, "AppStore");
    for (int i = 0; i < 50; ++i)
        engine().event("EventBrowsePage", QString::number(i), 1);
    const QString first = storedFiles().value(0);
    engine().uploadAllEvents();
    // While the host holds its answer, the main thread goes on recording.
    for (int i = 0; i < 1000; ++i)
        engine().event("EventBrowsePage", QStringLiteral("more"), 1);
    QVERIFY2(QFile::exists(first), "the upload should still be waiting for the host");
    settle();
    QVERIFY(!QFile::exists(first));

    int stored = 0;
    for (const QString &file : storedFiles()) {
        QFile content(file);
        QVERIFY(content.open(QIODevice::ReadOnly));
        // Each stored event has one nm key, so counting "<key>nm</key>" counts events. All 1000
        // recorded during the wait must be there, and none of the 50 that were sent.
        stored += int(content.readAll().count("<key>nm</key>"));
    }
    const QJsonArray uploads = uploadsAt(host);
    QCOMPARE(uploads.size(), 1);
    // The host reports a single upload carrying exactly the 50 events of the first file.
    QCOMPARE(uploads.at(0).toObject().value("events").toInt(), 50);
    QCOMPARE(stored, 1000);
}

void tst_StatUpload::crashReportFromTheLastRunIsSent()
{
    // The probe must exit by crashing and leave a pending crash report behind for this run to
    // send.
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Copies the home variable into the child's environment, so the child writes where this test
    // reads.
    environment.insert("VELARI_HOME", qEnvironmentVariable("VELARI_HOME"));
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(CRASH_PROBE_PATH));
    QVERIFY(probe.waitForFinished(20000));
    QCOMPARE(probe.exitStatus(), QProcess::CrashExit);
    const QString pending = VELMobileStatDefaultValues::filePathOfPendingCrashReport();
    QVERIFY(QFile::exists(pending));

    StandIn host;
    QVERIFY2(host.start(), qPrintable(host.errorOutput()));
    VELHosts::setOverride(host.httpUrl(), host.httpUrl());
    engine().startWithAppkey(kKey, "Vidad_eZaved", 1, "AppStore");
    engine().enableCrashReport();
    // After sending, the pending file must be gone and the latest crash log must mention SIGSEGV.
    engine().sendCrashReport();
    settle();
    QTRY_VERIFY(!QFile::exists(pending));
    QFile latest(VELMobileStatDefaultValues::filePathOfCrashLog());
    QVERIFY(latest.open(QIODevice::ReadOnly));
    QVERIFY(latest.readAll().contains("SIGSEGV"));

    const QJsonArray uploads = uploadsAt(host);
    QCOMPARE(uploads.size(), 1);
    // The host keeps the upload as a crash with a SIGSEGV-based identity, a payload holding the
    // signal line and a backtrace, and an info JSON whose content_type is crash_report.
    const QJsonObject crash = uploads.at(0).toObject();
    QCOMPARE(crash.value("kind").toString(), "crash");
    QVERIFY(crash.value("identity").toString().startsWith("SIGSEGV-"));
    QVERIFY(crash.value("payload").toString().contains("signal: 11 (SIGSEGV)"));
    QVERIFY(crash.value("payload").toString().contains("backtrace:"));
    QCOMPARE(QJsonDocument::fromJson(crash.value("info").toString().toUtf8())
                     .object()
                     .value("content_type"),
             "crash_report");
}

QTEST_MAIN(tst_StatUpload)
#include "tst_statupload.moc"
