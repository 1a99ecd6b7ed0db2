/*
 * Runs VELService, its network queue, the OAuth store and raw VELHttpRequest objects against two
 * local TestServers: a plain HTTP one and a TLS one whose self-signed certificate is made once in
 * initTestCase. init points VELHosts and the shared service at these servers, sets the client
 * credentials and installs default JSON handlers, while logIn writes a session into the shared
 * store with a chosen time left. The tests check request signing (bearer or apikey), bodies and
 * headers, how statuses map to VELError, queue limits and cancellation, token refresh, and time
 * and size limits. finishedGet waits for a single completion.
 */
#include "TestHome.h"
#include "TestServer.h"
#include "api/VELHosts.h"
#include "api/VELNetworkQueue.h"
#include "api/VELOAuthStore.h"
#include "api/VELService.h"
#include "api/VelariQueryEvent.h"
#include "api/VelariQueryPhoto.h"
#include "platform/Clock.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

namespace {

// The client id is also the value expected after apikey= whenever a request is not signed with a
// bearer token.
const QString kClientId = QStringLiteral("0123456789abcdef0123456789abcdef");

} // namespace

// Registers TestResponse as a metatype so it can serve as a QTest data column in
// oversizedRepliesAreRefused_data.
Q_DECLARE_METATYPE(TestResponse)

class tst_Service : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests; if it fails, Qt Test runs no test function.
    void initTestCase();
    void init();
    void cleanup();

    void signing_data();
    void signing();
    void chineseKeywordEscapedOnce_data();
    void chineseKeywordEscapedOnce();
    void bodies_data();
    void bodies();
    void replies_data();
    void replies();
    void timeoutAndRefusedHost();
    void queueRunsFourAndUploadsSkipIt();
    void cancelledRequestNeverCallsBack();
    void cancellingSeveralInARowStartsNoneOfThem();
    void formDataUploadBody();
    void relatedUploadBody();
    void noCookiesAndGzipReplies();
    void refresh_data();
    void refresh();
    void delegateHearsFinishOrFailureOnce();
    void bearerOnlyToTheServiceOverHttps_data();
    void bearerOnlyToTheServiceOverHttps();
    void signedRequestsFollowNoRedirect();
    void serviceAuthorityVouchesForTheServiceOnly();
    void refreshedLoginMovesToHttps();
    void identifiersStayOnePathSegment_data();
    void identifiersStayOnePathSegment();
    void endedRequestsFreeTheirSlots();
    void refreshNeverBlocksTheMainThread();
    void failedRefreshWaitsBeforeTryingAgain();
    void idleTimeOutSparesAMovingUpload();
    void oversizedRepliesAreRefused_data();
    void oversizedRepliesAreRefused();

private:
    // Writes a logged-in session into the shared store, with an expiry secondsLeft from
    // Clock::now().
    void logIn(qint64 secondsLeft, const QString &token = QStringLiteral("tok-123"));
    // Issues a GET through the shared service and waits up to five seconds for its completion
    // block to run once.
    VELHttpRequest::Ptr finishedGet(const VELQuery &query);

    // All three are rebuilt in init and released in cleanup, so no test sees another test's
    // recorded requests.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestServer> m_server;
    // The service's HTTPS side, trusted through its own authority.
    std::unique_ptr<TestServer> m_secure;
    // Holds the certificate and key for the whole run; the directory is deleted when the fixture
    // is destroyed.
    QTemporaryDir m_certificates;
    // This PEM file is served by the TLS server and is also handed to VELHosts as the authority to
    // trust.
    QString m_certificate;
};

void tst_Service::initTestCase()
{
    m_certificate = m_certificates.filePath(QStringLiteral("service.pem"));
    // The key is written next to the certificate, and init reuses it for every TLS server.
    QVERIFY(TestServer::makeSelfSignedCertificate(
            m_certificate, m_certificates.filePath(QStringLiteral("service.key"))));
}

void tst_Service::init()
{
    m_home = std::make_unique<TestHome>();
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->listen());
    m_secure = std::make_unique<TestServer>();
    QVERIFY(m_secure->listenTls(m_certificate,
                                m_certificates.filePath(QStringLiteral("service.key"))));
    const QString base = m_server->url(QString()).toString();
    // VELHosts receives both base URLs and the certificate, so that apiBaseUrlString(true) can
    // later switch the service to the TLS server.
    VELHosts::setOverride(base, m_secure->url(QString()).toString(), m_certificate);
    VELService &service = VELService::sharedInstance();
    service.setClientId(kClientId);
    service.setClientSecret(QStringLiteral("fedcba9876543210"));
    // Each test starts on the plain HTTP base; tests that expect HTTPS switch explicitly with
    // apiBaseUrlString(true).
    service.setApiBaseUrlString(base);
    // A default answer for every path that a test does not route, so unrelated requests still
    // complete.
    m_server->setHandler([](const TestRequest &) { return TestResponse::json(R"({"ok":1})"); });
    m_secure->setHandler([](const TestRequest &) { return TestResponse::json(R"({"ok":1})"); });
}

void tst_Service::cleanup()
{
    // Both servers are stopped before the home is released.
    m_secure.reset();
    m_server.reset();
    m_home.reset();
}

void tst_Service::logIn(qint64 secondsLeft, const QString &token)
{
    VELOAuthStore &store = VELOAuthStore::sharedInstance();
    // The token tok-123, refresh token refresh-1 and user id 42 are the values later tests expect
    // in headers and in the refresh form.
    store.setAccessToken(token);
    store.setRefreshToken(QStringLiteral("refresh-1"));
    store.setUserId(42);
    // Measured from Clock::now(), so a test that moves the clock also moves this expiry.
    store.setExpiresIn(Clock::now().addSecs(secondsLeft));
    store.save();
}

VELHttpRequest::Ptr tst_Service::finishedGet(const VELQuery &query)
{
    int calls = 0;
    VELHttpRequest::Ptr request
            = VELService::sharedInstance().get(query, [&calls](VELHttpRequest &) { ++calls; });
    // The QTRY macro returns without a value on failure, which cannot compile in a function
    // returning a pointer; the immediately called lambda gives it a void scope. On a timeout the
    // failure is recorded and the request is returned anyway.
    [&] { QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 5000); }();
    return request;
}

void tst_Service::signing_data()
{
    // Ten hours left signs with the bearer token, while twenty minutes left sends the apikey as an
    // anonymous request does.
    QTest::addColumn<qint64>("secondsLeft"); // 0: logged out
    QTest::addColumn<bool>("bearer");
    QTest::newRow("anonymous") << qint64(0) << false;
    QTest::newRow("ten hours left") << qint64(10 * 3600) << true;
    QTest::newRow("twenty minutes left") << qint64(20 * 60) << false;
}

void tst_Service::signing()
{
    QFETCH(qint64, secondsLeft);
    QFETCH(bool, bearer);
    if (secondsLeft > 0) {
        // More than a day would skip the refresh; these tests are about signing only.
        logIn(secondsLeft);
        VELOAuthStore::sharedInstance().setUserId(0);
        VELOAuthStore::sharedInstance().save();
    }
    // Both rows are sent to the TLS server, so every request is read from m_secure.
    VELService::sharedInstance().setApiBaseUrlString(VELHosts::apiBaseUrlString(true));
    finishedGet(VelariQueryEvent::queryForEventsByLocation("108288", QString(), std::nullopt));
    finishedGet(VelariQueryEvent::queryForEventById("77"));

    const QList<TestRequest> seen = m_secure->requests();
    QCOMPARE(seen.size(), 2);
    if (bearer) {
        QCOMPARE(seen.at(0).header("Authorization"), QByteArray("Bearer tok-123"));
        // A signed list query carries only its parameters: count defaults to 30 when no start is
        // given, and no apikey is added.
        QCOMPARE(seen.at(0).query(), QByteArray("count=30&loc=108288"));
        QCOMPARE(seen.at(1).target, QByteArray("/v2/event/77"));
    } else {
        QVERIFY(seen.at(0).header("Authorization").isEmpty());
        // Unsigned, the query has three pairs with the apikey last; the other two may come in
        // either order.
        const QList<QByteArray> pairs = seen.at(0).query().split('&');
        QCOMPARE(pairs.size(), 3);
        QCOMPARE(pairs.last(), "apikey=" + kClientId.toLatin1());
        QVERIFY(pairs.contains("loc=108288") && pairs.contains("count=30"));
        QCOMPARE(seen.at(1).target, "/v2/event/77?apikey=" + kClientId.toLatin1());
    }
}

void tst_Service::chineseKeywordEscapedOnce_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::newRow("anonymous") << false;
    QTest::newRow("bearer") << true;
}

void tst_Service::chineseKeywordEscapedOnce()
{
    QFETCH(bool, loggedIn);
    if (loggedIn) {
        // Three days left is more than a day, so this row signs without first triggering a
        // refresh.
        logIn(3 * 86400);
        VELService::sharedInstance().setApiBaseUrlString(VELHosts::apiBaseUrlString(true));
    }
    finishedGet(VelariQueryEvent::queryForEventsByKey(QStringLiteral("摇滚&民谣"), "108288", 0));
    const TestRequest request = (loggedIn ? m_secure : m_server)->requests().constLast();
    // The UTF-8 bytes are percent-encoded once, and the & inside the keyword becomes %26 so that
    // it cannot split the query pair. Escaping twice would turn every % into %25 and fail this
    // check.
    QVERIFY(request.query().contains("q=%E6%91%87%E6%BB%9A%26%E6%B0%91%E8%B0%A3"));
    const QUrlQuery decoded(QString::fromLatin1(request.query()));
    QCOMPARE(decoded.queryItemValue("q", QUrl::FullyDecoded), QStringLiteral("摇滚&民谣"));
    // The apikey appears exactly when the request is not signed with a bearer token.
    QCOMPARE(decoded.queryItemValue("apikey").isEmpty(), loggedIn);
}

void tst_Service::bodies_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("contentLength");

    // Content-Length counts the UTF-8 bytes of the body: "text=hello!" is 11.
    QTest::newRow("form") << QByteArray("POST") << "text=hello!"
                          << QByteArray("application/x-www-form-urlencoded; charset=UTF-8")
                          << QByteArray("11");
    // A body that begins as an XML declaration is sent as Atom rather than as a form.
    QTest::newRow("atom") << QByteArray("POST")
                          << R"(<?xml version="1.0"?><entry xmlns="http://www.w3.org/2005/Atom"/>)"
                          << QByteArray("application/atom+xml") << QByteArray("65");
    // A POST with no body still carries the form content type, with a length of 0.
    QTest::newRow("no body") << QByteArray("POST") << QString()
                             << QByteArray("application/x-www-form-urlencoded; charset=UTF-8")
                             << QByteArray("0");
    QTest::newRow("put form") << QByteArray("PUT") << "a=1"
                              << QByteArray("application/x-www-form-urlencoded; charset=UTF-8")
                              << QByteArray("3");
    // A DELETE carries the Atom content type and a zero length.
    QTest::newRow("delete") << QByteArray("DELETE") << QString()
                            << QByteArray("application/atom+xml") << QByteArray("0");
}

void tst_Service::bodies()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, contentLength);
    VELService &service = VELService::sharedInstance();
    const VELQuery query = VelariQueryEvent::queryForWishEventById("7");
    int calls = 0;
    auto done = [&calls](VELHttpRequest &) { ++calls; };
    // Picks the service call by method; any method other than POST or PUT goes to deleteResource.
    if (method == "POST")
        service.post(query, body, done);
    else if (method == "PUT")
        service.put(query, body, done);
    else
        service.deleteResource(query, done);
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 5000);

    const TestRequest seen = m_server->requests().constLast();
    QCOMPARE(seen.method, method);
    // All rows target the wishers path of event 7, which is the path queryForWishEventById builds.
    QCOMPARE(seen.path(), QByteArray("/v2/event/7/wishers"));
    QCOMPARE(seen.header("Content-Type"), contentType);
    QCOMPARE(seen.header("Content-Length"), contentLength);
    QCOMPARE(seen.body, body.toUtf8());
}

void tst_Service::replies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("domain"); // empty: no error
    QTest::addColumn<int>("code");

    QTest::newRow("200") << 200 << QByteArray("{}") << QString() << 0;
    QTest::newRow("201") << 201 << QByteArray("{}") << QString() << 0;
    // Any of 200, 201 or 202 counts as success, even 202 with an empty body.
    QTest::newRow("202") << 202 << QByteArray() << QString() << 0;
    // 204 is reported as an error, with code 0.
    QTest::newRow("204") << 204 << QByteArray() << "VELErrorDomain" << 0;
    // A 400 whose body is JSON becomes an OAuth error carrying the body's code, with the body's
    // msg kept in details. A 400 with any other body becomes a plain error with code 0.
    QTest::newRow("400 with JSON") << 400 << QByteArray(R"({"code":103,"msg":"invalid token"})")
                                   << "VELOAuthErrorDomain" << 103;
    QTest::newRow("400 with HTML")
            << 400 << QByteArray("<html>bad</html>") << "VELErrorDomain" << 0;
    // A 401 maps to the request-level domain with code 3, whatever code the body holds.
    QTest::newRow("401") << 401 << QByteArray(R"({"code":106})") << "VELHTTPRequestErrorDomain"
                         << 3;
    QTest::newRow("403") << 403 << QByteArray(R"({"code":1})") << "VELErrorDomain" << 0;
    QTest::newRow("404") << 404 << QByteArray() << "VELErrorDomain" << 0;
    QTest::newRow("500") << 500 << QByteArray("oops") << "VELErrorDomain" << 0;
    // A redirect is not followed and is reported as an error like the other non-success statuses.
    QTest::newRow("302") << 302 << QByteArray() << "VELErrorDomain" << 0;
}

void tst_Service::replies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, domain);
    QFETCH(int, code);
    // The route answers event 1 with this row's status and body.
    m_server->route("GET", "/v2/event/1", TestResponse::json(body, status));
    const VELHttpRequest::Ptr request = finishedGet(VelariQueryEvent::queryForEventById("1"));
    QCOMPARE(request->responseStatusCode(), status);
    const std::optional<VELError> error = request->velariError();
    QCOMPARE(error.has_value(), !domain.isEmpty());
    if (!error)
        return;
    QCOMPARE(error->domain, domain);
    QCOMPARE(error->code, code);
    if (domain == "VELOAuthErrorDomain")
        QCOMPARE(error->details.value("msg").toString(), QStringLiteral("invalid token"));
}

void tst_Service::timeoutAndRefusedHost()
{
    TestResponse hang = TestResponse::text("late");
    // The reply is held for 3 s while the request allows only 0.3 s, so the time-out fires first.
    hang.delayMs = 3000;
    m_server->route("GET", "/slow", hang);
    VELHttpRequest::Ptr slow = VELHttpRequest::requestWithURL(m_server->url("/slow"));
    std::optional<VELError> slowError;
    slow->setCompletionBlock([&](VELHttpRequest &r) { slowError = r.velariError(); });
    slow->setTimeOutSeconds(0.3);
    slow->startAsynchronous();

    QTcpServer closed;
    // Listens and then closes, leaving a local port with nothing listening on it, so the
    // connection is refused.
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    VELHttpRequest::Ptr refused = VELHttpRequest::requestWithURL(
            QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port)));
    std::optional<VELError> refusedError;
    refused->setCompletionBlock([&](VELHttpRequest &r) { refusedError = r.velariError(); });
    refused->startAsynchronous();

    // Both requests run at the same time, and the test waits for both before checking either.
    QTRY_VERIFY_WITH_TIMEOUT(slowError && refusedError, 5000);
    QCOMPARE(slowError->domain, QStringLiteral("VELHTTPRequestErrorDomain"));
    // Code 2 marks a time-out and code 1 marks a connection failure, which also carries a
    // non-empty description.
    QCOMPARE(slowError->code, 2);
    QCOMPARE(refusedError->domain, QStringLiteral("VELHTTPRequestErrorDomain"));
    QCOMPARE(refusedError->code, 1);
    QVERIFY(!refusedError->details.value("NSLocalizedDescription").toString().isEmpty());
}

void tst_Service::queueRunsFourAndUploadsSkipIt()
{
    TestResponse slow = TestResponse::json("{}");
    // Each list reply takes 600 ms, long enough to keep four slots busy while the upload is sent
    // and answered.
    slow.delayMs = 600;
    m_server->route("GET", "/v2/event/list", slow);
    m_server->route("POST", "/v2/album/5", TestResponse::json("{}", 201));
    VELService &service = VELService::sharedInstance();
    int finished = 0;
    for (int i = 0; i < 5; ++i) {
        service.get(VelariQueryEvent::queryForEventsByLocation("108288", QString(), i * 30),
                    [&finished](VELHttpRequest &) { ++finished; });
    }
    // Right after the five calls, four are running and the fifth waits, so the limit is applied at
    // submission time.
    QCOMPARE(service.queue()->runningCount(), 4);
    QCOMPARE(service.queue()->pendingCount(), 1);

    bool uploaded = false;
    // post2 is not held back by the full queue: the upload is answered before any of the GETs.
    service.post2(VelariQueryPhoto::queryForAlbumByAlbumId("5"), "jpeg", "desc",
                  [&uploaded](VELHttpRequest &r) { uploaded = !r.velariError(); });
    // The upload is answered while all four slots still wait for their slow replies.
    QTRY_VERIFY_WITH_TIMEOUT(uploaded, 5000);
    QCOMPARE(finished, 0);
    // Four GETs plus the upload; the fifth GET has not been sent yet.
    QCOMPARE(m_server->requestCount(), 5);
    QTRY_COMPARE_WITH_TIMEOUT(finished, 5, 10000);
    // Four GETs and the upload overlapped; the fifth GET waited for a free slot.
    QCOMPARE(m_server->maxConcurrent(), 5);
    QCOMPARE(service.queue()->runningCount(), 0);
}

// Giving up the running request and then the next one waiting, in one go: the one in between
// is never sent, and the last takes the free slot once the caller is done.
void tst_Service::cancellingSeveralInARowStartsNoneOfThem()
{
    TestResponse slow = TestResponse::json("{}");
    slow.delayMs = 300;
    m_server->route("GET", "/slow", slow);
    // A queue with one slot, so only the first request runs and the other two wait.
    VELNetworkQueue queue(1);
    QList<VELHttpRequest::Ptr> requests;
    QList<int> answered;
    for (int i = 0; i < 3; ++i) {
        requests << VELHttpRequest::requestWithURL(
                m_server->url("/slow"), [&answered, i](VELHttpRequest &) { answered << i; });
        queue.addOperation(requests.last());
    }
    QVERIFY(requests[0]->isExecuting());
    requests[0]->clearDelegatesAndCancel();
    // Cancelling the running request does not start the next one within that call, so it can still
    // be cancelled before it is sent.
    QVERIFY(!requests[1]->isExecuting());
    requests[1]->clearDelegatesAndCancel();
    QCOMPARE(queue.runningCount(), 0);
    QCOMPARE(queue.pendingCount(), 1);
    // Only request 2 is ever answered, and it starts on a later turn of the event loop once the
    // cancellations are done.
    QTRY_COMPARE(answered, QList<int>{ 2 });
    QCOMPARE(queue.runningCount(), 0);
}

void tst_Service::cancelledRequestNeverCallsBack()
{
    TestResponse slow = TestResponse::json("{}");
    slow.delayMs = 300;
    m_server->route("GET", "/v2/event/list", slow);
    VELService &service = VELService::sharedInstance();
    // The service is a shared singleton, so this limit is put back to 4 further down for later
    // tests.
    service.setMaxConcurrentOperationCount(1);
    int calls = 0;
    VELHttpRequest::Ptr running
            = service.get(VelariQueryEvent::queryForEventsByLocation("1", QString(), std::nullopt),
                          [&calls](VELHttpRequest &) { ++calls; });
    VELHttpRequest::Ptr waiting
            = service.get(VelariQueryEvent::queryForEventsByLocation("2", QString(), std::nullopt),
                          [&calls](VELHttpRequest &) { ++calls; });
    bool thirdDone = false;
    service.get(VelariQueryEvent::queryForEventById("3"),
                [&thirdDone](VELHttpRequest &) { thirdDone = true; });
    running->clearDelegatesAndCancel();
    waiting->clearDelegatesAndCancel();
    QVERIFY(running->isCancelled() && waiting->isCancelled());
    // The freed slot serves the third request; the cancelled ones never call back.
    QTRY_VERIFY_WITH_TIMEOUT(thirdDone, 5000);
    // Waits longer than the 300 ms reply delay, so any late answer to a cancelled request would
    // have arrived and been counted.
    QTest::qWait(400);
    QCOMPARE(calls, 0);
    service.setMaxConcurrentOperationCount(4);

    // A request refused before sending reports on a later turn; cancelled and dropped before
    // then, it is gone and nothing is called.
    VELHttpRequest::Ptr refused = VELHttpRequest::requestWithURL(
            QUrl("http://127.0.0.1:9/token"), [&calls](VELHttpRequest &) { ++calls; });
    // The failure is not reported inside startAsynchronous but on a later turn of the event loop.
    refused->refuseBeforeSending(VELHttpRequest::insecureTransportError());
    refused->startAsynchronous();
    const std::weak_ptr<VELHttpRequest> gone = refused;
    refused->clearDelegatesAndCancel();
    refused.reset();
    // Once the test's pointer is dropped, nothing else keeps the request alive, so no pending
    // report remains that could call back.
    QVERIFY(gone.expired());
    QTest::qWait(50);
    QCOMPARE(calls, 0);
}

void tst_Service::formDataUploadBody()
{
    m_server->route("POST", "/v2/album/5", TestResponse::json("{}", 201));
    // The bytes contain a NUL, so the length comes from sizeof minus the terminator rather than
    // from a C-string length.
    static const char raw[] = "\xff\xd8\xff\xe0 binary \r\n\x00 end";
    const QByteArray jpeg(raw, sizeof raw - 1);
    QList<qint64> progress;
    bool done = false;
    VELService::sharedInstance().post2(
            VelariQueryPhoto::queryForAlbumByAlbumId("5"), jpeg, QStringLiteral("现场照片"),
            [&done](VELHttpRequest &) { done = true; },
            [&progress](qint64 sent, qint64) { progress << sent; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 5000);

    const TestRequest seen = m_server->requests().constLast();
    const QByteArray contentType = seen.header("Content-Type");
    QVERIFY(contentType.startsWith(
            "multipart/form-data; charset=utf-8; boundary=0xKhTmLbOuNdArY-"));
    // "boundary=" is 9 characters; the fixed prefix before the UUID is 16, which is why mid(16)
    // leaves only the UUID.
    const QByteArray boundary = contentType.mid(contentType.indexOf("boundary=") + 9);
    QVERIFY(!QUuid::fromString(QString::fromLatin1(boundary.mid(16))).isNull());
    // The expected layout uses CRLF lines: the desc field, then the image part named image.jpeg,
    // then the closing boundary with a trailing --.
    const QByteArray expected = "--" + boundary + "\r\n"
            + "Content-Disposition: form-data; name=\"desc\"\r\n\r\n"
            + QStringLiteral("现场照片").toUtf8() + "\r\n--" + boundary + "\r\n"
            + "Content-Disposition: form-data; name=\"image\"; filename=\"image.jpeg\"\r\n"
            + "Content-Type: image/jpeg\r\n\r\n" + jpeg + "\r\n--" + boundary + "--\r\n";
    QCOMPARE(seen.body, expected);
    QCOMPARE(seen.header("Content-Length"), QByteArray::number(expected.size()));
    // Nobody is logged in, so the upload is signed with the apikey only.
    QCOMPARE(seen.query(), "apikey=" + kClientId.toLatin1());
    QVERIFY(!progress.isEmpty());
    // Progress never goes backwards and ends at the full body size.
    QCOMPARE(progress.last(), qint64(expected.size()));
    QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));
}

void tst_Service::relatedUploadBody()
{
    m_server->route("POST", "/v2/album/5", TestResponse::json("{}", 201));
    bool done = false;
    VELService::sharedInstance().post(VelariQueryPhoto::queryForAlbumByAlbumId("5"),
                                      QByteArray("JPEGDATA"), QStringLiteral("<b>&</b>"),
                                      [&done](VELHttpRequest &) { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
    const TestRequest seen = m_server->requests().constLast();
    const QByteArray contentType = seen.header("Content-Type");
    QVERIFY(contentType.startsWith("multipart/related; boundary=\""));
    // Offset 29 skips the prefix up to and including the opening quote, and chopped(1) drops the
    // closing quote.
    const QByteArray boundary = contentType.mid(29).chopped(1);
    QCOMPARE(seen.header("MIME-version"), QByteArray("1.0"));
    // The parts of this multipart/related body are separated by bare LF rather than CRLF.
    QVERIFY(seen.body.startsWith("--" + boundary
                                 + "\nContent-Type: application/atom+xml\n\n<?xml"));
    QVERIFY(seen.body.contains("xmlns:ns0=\"http://www.w3.org/2005/Atom\""));
    // The text is escaped inside the ns0-prefixed Atom content element.
    QVERIFY(seen.body.contains("<ns0:content>&lt;b&gt;&amp;&lt;/b&gt;</ns0:content>"));
    QVERIFY(seen.body.contains("</ns0:entry>\n--" + boundary + "\nContent-Type: image/jpeg\n\n"
                               + QByteArray("JPEGDATA").toBase64() + "\n--" + boundary + "--"));
    QVERIFY(seen.body.endsWith("--" + boundary + "--"));
}

void tst_Service::noCookiesAndGzipReplies()
{
    TestResponse cookie = TestResponse::json(R"({"events":[]})");
    // The reply both sets a cookie and is gzip-compressed.
    cookie.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("session=abc; Path=/")));
    cookie.gzip = true;
    m_server->route("GET", "/v2/event/1", cookie);
    const VELHttpRequest::Ptr first = finishedGet(VelariQueryEvent::queryForEventById("1"));
    // responseString shows the decompressed JSON, not the gzip bytes.
    QCOMPARE(first->responseString(), QStringLiteral(R"({"events":[]})"));
    finishedGet(VelariQueryEvent::queryForEventById("1"));
    const QList<TestRequest> seen = m_server->requests();
    QCOMPARE(seen.size(), 2);
    // The second request carries no Cookie header, so the cookie from the first reply was never
    // stored.
    QVERIFY(seen.at(1).header("Cookie").isEmpty());
    QVERIFY(seen.at(0).header("Accept-Encoding").contains("gzip"));
}

void tst_Service::refresh_data()
{
    QTest::addColumn<int>("outcome"); // 0 success, 1 refused, 2 transport failure
    QTest::newRow("success replaces the tokens") << 0;
    QTest::newRow("refusal removes them") << 1;
    QTest::newRow("transport failure keeps them") << 2;
}

void tst_Service::refresh()
{
    QFETCH(int, outcome);
    // The session has five hours left.
    logIn(3600 * 5); // less than a day left: the next request refreshes first
    VELService::sharedInstance().setApiBaseUrlString(VELHosts::apiBaseUrlString(true));
    if (outcome == 0) {
        m_secure->route(
                "POST", "/service/auth2/token",
                TestResponse::json(R"({"access_token":"new-access","refresh_token":"new-refresh",
                                               "expires_in":604800,"velari_user_id":"42"})"));
    } else if (outcome == 1) {
        m_secure->route("POST", "/service/auth2/token",
                        TestResponse::json(R"({"code":119,"msg":"invalid refresh token"})", 400));
    } else {
        TestResponse dropped;
        // The server closes the connection without answering, which is a transport failure rather
        // than a refusal.
        dropped.closeWithoutReply = true;
        m_secure->route("POST", "/service/auth2/token", dropped);
    }
    finishedGet(VelariQueryEvent::queryForEventById("1"));

    // Qt resends a request once when the connection closes before any reply, so a dropped
    // refresh may arrive twice; the event request comes after it either way.
    const QList<TestRequest> seen = m_secure->requests();
    QVERIFY(seen.size() >= 2);
    QCOMPARE(seen.at(0).path(), QByteArray("/service/auth2/token"));
    // The request just before the event request is the last refresh attempt, so no refresh comes
    // after it.
    QCOMPARE(seen.at(seen.size() - 2).path(), QByteArray("/service/auth2/token"));
    // The refresh is a form with grant_type, the stored refresh token and both client credentials.
    const QUrlQuery form(QString::fromUtf8(seen.at(0).body));
    QCOMPARE(form.queryItemValue("grant_type"), QStringLiteral("refresh_token"));
    QCOMPARE(form.queryItemValue("refresh_token"), QStringLiteral("refresh-1"));
    QCOMPARE(form.queryItemValue("client_id"), kClientId);
    QCOMPARE(form.queryItemValue("client_secret"), QStringLiteral("fedcba9876543210"));

    VELOAuthStore &store = VELOAuthStore::sharedInstance();
    const TestRequest sent = seen.constLast();
    QCOMPARE(sent.path(), QByteArray("/v2/event/1"));
    if (outcome == 0) {
        QCOMPARE(store.accessToken(), QStringLiteral("new-access"));
        QCOMPARE(store.refreshToken(), QStringLiteral("new-refresh"));
        // The user id arrives as the string "42" and is read as a number; the new expiry, a week
        // away, no longer calls for a refresh.
        QCOMPARE(store.userId(), 42);
        QVERIFY(!store.shouldRefreshToken());
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer new-access"));
    } else if (outcome == 1) {
        // A 400 refusal clears the session, so the event request goes out anonymously with the
        // apikey.
        QVERIFY(store.accessToken().isEmpty());
        QCOMPARE(store.userId(), 0);
        QVERIFY(sent.query().startsWith("apikey="));
    } else {
        // A dropped connection keeps the old tokens, and the event request is still signed with
        // them.
        QCOMPARE(store.accessToken(), QStringLiteral("tok-123"));
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok-123"));
    }
}

// Records the status of each finish and the error code of each failure, so the test can count how
// often each callback fires.
class CountingDelegate : public VELHttpRequestDelegate
{
public:
    void requestFinished(VELHttpRequest *request) override
    {
        finished << request->responseStatusCode();
    }
    void requestFailed(VELHttpRequest *request) override { failed << request->error()->code; }
    QList<int> finished;
    QList<int> failed;
};

void tst_Service::delegateHearsFinishOrFailureOnce()
{
    m_server->route("GET", "/v2/event/1", TestResponse::json("{}", 404));
    TestResponse dropped;
    dropped.closeWithoutReply = true;
    // The DELETE's connection is closed without a reply, which gives that request a transport
    // failure.
    m_server->route("DELETE", "/v2/event/2/wishers", dropped);
    CountingDelegate delegate;
    VELService &service = VELService::sharedInstance();
    service.get(VelariQueryEvent::queryForEventById("1"), &delegate);
    service.deleteResource(VelariQueryEvent::queryForWishEventById("2"), &delegate);
    // A status is an answer, not a failure of the exchange.
    QTRY_COMPARE_WITH_TIMEOUT(delegate.finished, QList<int>({ 404 }), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(delegate.failed, QList<int>({ 1 }), 5000);
    QTest::qWait(100);
    // After a further 100 ms there are still exactly two callbacks, so neither request reported
    // twice.
    QCOMPARE(delegate.finished.size() + delegate.failed.size(), 2);
}

void tst_Service::bearerOnlyToTheServiceOverHttps_data()
{
    QTest::addColumn<bool>("secure");
    QTest::addColumn<bool>("query");   // an API query, else a picture
    QTest::addColumn<QString>("host"); // "" for the service's own
    QTest::addColumn<bool>("bearer");
    QTest::addColumn<bool>("apikey");
    QTest::newRow("API over HTTPS") << true << true << QString() << true << false;
    QTest::newRow("API over HTTP") << false << true << QString() << false << true;
    // Pictures on the service host get the apikey but never the bearer token, even over HTTPS.
    QTest::newRow("picture on the service over HTTPS")
            << true << false << QString() << false << true;
    QTest::newRow("picture on the service over HTTP")
            << false << false << QString() << false << true;
    // Any host an event record names: neither the token nor the key goes there.
    QTest::newRow("picture on another host")
            << false << false << QStringLiteral("localhost") << false << false;
}

// The token is valid for days; only an encrypted query of the service's API may carry it.
void tst_Service::bearerOnlyToTheServiceOverHttps()
{
    QFETCH(bool, secure);
    QFETCH(bool, query);
    QFETCH(QString, host);
    QFETCH(bool, bearer);
    QFETCH(bool, apikey);
    // Three days left means no refresh, so each row sends exactly one request.
    logIn(3 * 86400);
    TestServer &server = secure ? *m_secure : *m_server;
    VELService &service = VELService::sharedInstance();
    if (query) {
        service.setApiBaseUrlString(VELHosts::apiBaseUrlString(secure));
        finishedGet(VelariQueryEvent::queryForEventById("9"));
    } else {
        // Pictures go through addRequest as raw URLs rather than as service queries.
        QUrl url = server.url(QStringLiteral("/pics/9.jpg"));
        // A different host name reaches the same server, which tells it apart only by the name
        // used in the URL.
        if (!host.isEmpty())
            url.setHost(host);
        int calls = 0;
        service.addRequest(
                VELHttpRequest::requestWithURL(url, [&calls](VELHttpRequest &) { ++calls; }));
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 5000);
    }
    // Exactly one request per row reaches the chosen server.
    QCOMPARE(server.requestCount(), 1);
    const TestRequest seen = server.requests().constFirst();
    QCOMPARE(seen.header("Authorization"), bearer ? QByteArray("Bearer tok-123") : QByteArray());
    QCOMPARE(seen.query().contains("apikey="), apikey);
}

// A signed request answers a redirect with a failure: Qt would take the token along.
void tst_Service::signedRequestsFollowNoRedirect()
{
    logIn(3 * 86400);
    VELService &service = VELService::sharedInstance();
    service.setApiBaseUrlString(VELHosts::apiBaseUrlString(true));
    TestResponse moved = TestResponse::text("moved", 302);
    // The Location points at the same TLS server, so a followed redirect would show up there as a
    // second request.
    moved.headers = { { "Location", m_secure->url(QStringLiteral("/elsewhere")).toEncoded() } };
    m_secure->route("GET", "/v2/event/7", moved);
    VELHttpRequest::Ptr request = finishedGet(VelariQueryEvent::queryForEventById("7"));
    // Only the original request arrived, so the redirect was not followed, and the 302 status is
    // still reported along with the error.
    QCOMPARE(m_secure->requestCount(), 1);
    QVERIFY(request->velariError());
    QCOMPARE(request->responseStatusCode(), 302);
}

// The certificate authority given for a self-signed service is not trusted for other hosts.
void tst_Service::serviceAuthorityVouchesForTheServiceOnly()
{
    QUrl other = m_secure->url(QStringLiteral("/elsewhere"));
    other.setHost(QStringLiteral("localhost")); // the certificate names it too
    std::optional<VELError> otherError, serviceError;
    VELHttpRequest::Ptr toOther = VELHttpRequest::requestWithURL(other, [&](VELHttpRequest &r) {
        // A sentinel with code -1 stands for no error; it lets the optional be set on success too,
        // so the wait can cover both outcomes.
        otherError = r.velariError().value_or(VELError{ QStringLiteral("none"), -1, {} });
    });
    toOther->startAsynchronous();
    VELHttpRequest::Ptr toService = VELHttpRequest::requestWithURL(
            m_secure->url(QStringLiteral("/v2/event/1")), [&](VELHttpRequest &r) {
                serviceError = r.velariError().value_or(VELError{ QStringLiteral("none"), -1, {} });
            });
    toService->startAsynchronous();
    QTRY_VERIFY_WITH_TIMEOUT(otherError && serviceError, 10000);
    QCOMPARE(serviceError->code, -1);
    QCOMPARE(otherError->domain, QStringLiteral("VELHTTPRequestErrorDomain"));
    // The TLS handshake to the other host name fails with code 1 even though the certificate names
    // it too.
    QCOMPARE(otherError->code, 1);
    // Only the request to the service's own URL got through to the server.
    QCOMPARE(m_secure->requestCount(), 1);
}

// Launched with 20 minutes left the client started anonymous on HTTP; once the refresh brings a
// fresh token, the request goes over HTTPS with it, and so does everything after.
void tst_Service::refreshedLoginMovesToHttps()
{
    logIn(20 * 60);
    VELService &service = VELService::sharedInstance();
    // init left the service on the plain base, and twenty minutes left does not change that.
    QVERIFY(service.apiBaseUrlString().startsWith(u"http://"));
    m_secure->route(
            "POST", "/service/auth2/token",
            TestResponse::json(R"({"access_token":"new-access","refresh_token":"new-refresh",
                                           "expires_in":604800,"velari_user_id":42})"));
    finishedGet(VelariQueryEvent::queryForEventById("5"));
    // Neither the refresh nor the event request went to the plain server.
    QCOMPARE(m_server->requestCount(), 0);
    const QList<TestRequest> seen = m_secure->requests();
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.at(1).target, QByteArray("/v2/event/5"));
    QCOMPARE(seen.at(1).header("Authorization"), QByteArray("Bearer new-access"));
    QVERIFY(service.apiBaseUrlString().startsWith(u"https://"));
}

void tst_Service::identifiersStayOnePathSegment_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("path");
    // Reserved characters are percent-encoded within one segment: # becomes %23, ? %3F, = %3D, /
    // %2F and % %25.
    QTest::newRow("fragment") << QStringLiteral("12#x") << QByteArray("/v2/event/12%23x");
    QTest::newRow("query") << QStringLiteral("12?apikey=stolen")
                           << QByteArray("/v2/event/12%3Fapikey%3Dstolen");
    QTest::newRow("slashes") << QStringLiteral("../../v2/user/1")
                             << QByteArray("/v2/event/..%2F..%2Fv2%2Fuser%2F1");
    // The ids ".." and "." would be dot segments in a path, so they are refused before sending,
    // with code 5.
    QTest::newRow("parent") << QStringLiteral("..") << QByteArray(); // no such request
    QTest::newRow("itself") << QStringLiteral(".") << QByteArray();
    QTest::newRow("percent") << QStringLiteral("50%") << QByteArray("/v2/event/50%25");
    QTest::newRow("plain") << QStringLiteral("20000001") << QByteArray("/v2/event/20000001");
}

// An event id from a push payload goes into the path: it stays one segment, and the request
// stays signed.
void tst_Service::identifiersStayOnePathSegment()
{
    QFETCH(QString, id);
    QFETCH(QByteArray, path);
    VELHttpRequest::Ptr request = finishedGet(VelariQueryEvent::queryForEventById(id));
    if (path.isEmpty()) {
        QCOMPARE(m_server->requestCount(), 0);
        QCOMPARE(request->velariError()->domain, QStringLiteral("VELHTTPRequestErrorDomain"));
        QCOMPARE(request->velariError()->code, 5);
        return;
    }
    QCOMPARE(m_server->requestCount(), 1);
    const TestRequest seen = m_server->requests().constFirst();
    // The apikey is still appended after the encoded segment.
    QCOMPARE(seen.target, path + "?apikey=" + kClientId.toLatin1());
}

// Handed to the queue after it has ended, a request must not hold one of the four slots.
void tst_Service::endedRequestsFreeTheirSlots()
{
    VELService &service = VELService::sharedInstance();
    for (int i = 0; i < 4; ++i) {
        VELHttpRequest::Ptr cancelled
                = VELHttpRequest::requestWithURL(m_server->url(QStringLiteral("/x")));
        // Cancelled before being queued, so none of these ever reaches the server.
        cancelled->cancel();
        service.addRequest(cancelled);
    }
    VELHttpRequest::Ptr finished = finishedGet(VelariQueryEvent::queryForEventById("1"));
    // A request that has already finished is queued again; it must neither run nor take a slot.
    service.addRequest(finished);
    QCOMPARE(service.queue()->runningCount(), 0);
    finishedGet(VelariQueryEvent::queryForEventById("2"));
    // Only the two event GETs were sent: every cancelled request stayed unsent and the re-queued
    // one was not sent again.
    QCOMPARE(m_server->requestCount(), 2);
}

// The refresh takes three seconds: the main thread keeps turning meanwhile, and the requests made
// during it leave after it, in order, with the new token.
void tst_Service::refreshNeverBlocksTheMainThread()
{
    logIn(3600 * 5);
    VELService &service = VELService::sharedInstance();
    service.setApiBaseUrlString(VELHosts::apiBaseUrlString(true));
    TestResponse tokens
            = TestResponse::json(R"({"access_token":"new-access","refresh_token":"new-refresh",
                                                "expires_in":604800,"velari_user_id":42})");
    // The token reply is held back three seconds.
    tokens.delayMs = 3000;
    m_secure->route("POST", "/service/auth2/token", tokens);
    int ticks = 0;
    QTimer ticker;
    // Counts timer ticks only while a refresh is in progress; every tick proves the event loop
    // turned meanwhile.
    connect(&ticker, &QTimer::timeout, this, [&] { ticks += service.isRefreshing() ? 1 : 0; });
    ticker.start(50);
    // One at a time, so that the order they reach the server is the order they left in.
    service.setMaxConcurrentOperationCount(1);

    QList<int> finished;
    for (int i = 1; i <= 5; ++i) {
        service.get(VelariQueryEvent::queryForEventById(QString::number(i)),
                    [&finished, i](VELHttpRequest &) { finished << i; });
    }
    // The refresh has already begun by the time the calls return, so requests made after it must
    // wait for it.
    QVERIFY(service.isRefreshing());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 5, 10000);
    // At 50 ms per tick, 30 ticks means at least 1.5 s of the three-second refresh passed with the
    // main thread free.
    QVERIFY2(ticks >= 30, qPrintable(QString::number(ticks)));

    const QList<TestRequest> seen = m_secure->requests();
    QCOMPARE(seen.size(), 6);
    QCOMPARE(seen.at(0).path(), QByteArray("/service/auth2/token"));
    QStringList order;
    for (int i = 1; i <= 5; ++i) {
        // Every queued request went out after the refresh and carried the new token.
        QCOMPARE(seen.at(i).header("Authorization"), QByteArray("Bearer new-access"));
        order << QString::fromLatin1(seen.at(i).path());
    }
    QCOMPARE(order,
             (QStringList{ "/v2/event/1", "/v2/event/2", "/v2/event/3", "/v2/event/4",
                           "/v2/event/5" }));
    service.setMaxConcurrentOperationCount(4);
}

// A refresh that fails is not tried at every request: the old token serves, and the next try
// comes minutes later.
void tst_Service::failedRefreshWaitsBeforeTryingAgain()
{
    logIn(3600 * 5);
    VELService &service = VELService::sharedInstance();
    service.setApiBaseUrlString(VELHosts::apiBaseUrlString(true));
    // An HTML 503 reply makes the refresh fail.
    m_secure->route("POST", "/service/auth2/token", TestResponse::text("<html>down</html>", 503));
    const auto refreshes = [this] {
        const QList<TestRequest> seen = m_secure->requests();
        return std::count_if(seen.cbegin(), seen.cend(), [](const TestRequest &r) {
            return r.path() == "/service/auth2/token";
        });
    };
    finishedGet(VelariQueryEvent::queryForEventById("1"));
    finishedGet(VelariQueryEvent::queryForEventById("2"));
    // Two requests led to one refresh attempt, and both used the old token.
    QCOMPARE(refreshes(), 1);
    QCOMPARE(m_secure->requests().constLast().header("Authorization"),
             QByteArray("Bearer tok-123"));

    // Moves the clock one second past the retry interval, so the next request tries to refresh
    // again.
    Clock::setNow(Clock::now().addSecs(VELService::kRefreshRetrySeconds + 1));
    finishedGet(VelariQueryEvent::queryForEventById("3"));
    QCOMPARE(refreshes(), 2);
    // Puts Clock back on real time, since other tests share it.
    Clock::reset();
}

// Thirty idle seconds end an exchange, not thirty busy ones: an upload that a slow link keeps
// moving runs past the time-out.
void tst_Service::idleTimeOutSparesAMovingUpload()
{
    // About 6 s of upload at 5 MB/s against a 3-second time-out: wide enough margins for a
    // loaded machine, where the server thread may stall for a moment, and for the megabytes the
    // client's kernel buffer still holds after its last progress report.
    m_server->setReadPace(256 * 1024, 50);
    m_server->route("POST", "/upload", TestResponse::json("{}", 201));
    const QByteArray body(32 * 1024 * 1024, 'x');
    VELHttpRequest::Ptr upload
            = VELHttpRequest::requestWithURL(m_server->url(QStringLiteral("/upload")));
    upload->setRequestMethod("POST");
    upload->setPostBody(body);
    // The three-second limit is shorter than the whole upload, so the request only succeeds if
    // progress keeps restarting the idle timer.
    upload->setTimeOutSeconds(3);
    QList<qint64> progress;
    upload->setUploadProgress([&progress](qint64 sent, qint64) { progress.append(sent); });
    QElapsedTimer elapsed;
    elapsed.start();
    std::optional<VELError> error;
    bool done = false;
    upload->setCompletionBlock([&](VELHttpRequest &r) {
        error = r.velariError();
        done = true;
    });
    upload->startAsynchronous();
    QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
    QVERIFY2(!error,
             qPrintable(error ? error->details.value("NSLocalizedDescription").toString()
                              : QString()));
    // Over 4.5 s shows the upload really outlasted the time-out by a wide margin.
    QVERIFY2(elapsed.elapsed() > 4500, "the upload was not slow enough to show anything");
    // What a progress bar shows: many steps forward, ending at the whole body.
    QVERIFY2(progress.size() >= 10, qPrintable(QString::number(progress.size())));
    QVERIFY(std::is_sorted(progress.begin(), progress.end()));
    QCOMPARE(progress.constLast(), body.size());
    // The server received every byte of the body.
    QCOMPARE(m_server->requests().constFirst().body.size(), body.size());
}

void tst_Service::oversizedRepliesAreRefused_data()
{
    QTest::addColumn<TestResponse>("response");
    QTest::addColumn<qint64>("limit"); // 0: the default for service replies

    // The announced body never comes: only the header's refusal ends the wait early.
    TestResponse announced = TestResponse::json("{}");
    announced.headers.append(
            qMakePair(QByteArray("Content-Length"),
                      QByteArray::number(VELHttpRequest::kDefaultMaximumResponseSize + 1)));
    QTest::newRow("announced past the default") << announced << qint64(0);
    TestResponse endless = TestResponse::json(QByteArray());
    // The chunked body never ends, so only a running byte count can stop it.
    endless.endlessBody = true;
    QTest::newRow("endless chunked body") << endless << qint64(0);
    // A 2000-byte reply against a 1000-byte limit set on the request.
    QTest::newRow("past a request's own limit")
            << TestResponse::json(QByteArray(2000, ' ')) << qint64(1000);
}

void tst_Service::oversizedRepliesAreRefused()
{
    QFETCH(TestResponse, response);
    QFETCH(qint64, limit);
    m_server->route("GET", "/big", response);
    VELHttpRequest::Ptr request = VELHttpRequest::requestWithURL(m_server->url("/big"));
    // Zero keeps the default maximum.
    if (limit > 0)
        request->setMaximumResponseSize(limit);
    std::optional<VELError> error;
    bool done = false;
    request->setCompletionBlock([&](VELHttpRequest &r) {
        error = r.velariError();
        done = true;
    });
    request->startAsynchronous();
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QVERIFY(error);
    QCOMPARE(error->domain, QStringLiteral("VELHTTPRequestErrorDomain"));
    QCOMPARE(error->code, int(VELHttpRequest::UnhandledException));
    QVERIFY(error->details.value(VELHttpRequest::kResponseTooLargeKey).toBool());
    QVERIFY(request->isResponseTooLarge());
    // Whatever had been received is discarded rather than handed to the caller.
    QVERIFY(request->responseData().isEmpty());
}

// Creates a QCoreApplication without a GUI; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_Service)
#include "tst_service.moc"
