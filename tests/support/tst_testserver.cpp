/*
 * Checks each scripting feature of TestServer with a QNetworkAccessManager on the test's thread.
 * init gives every test function a fresh listening server and manager, and cleanup destroys the
 * manager before the server. Each test scripts routes or a handler, sends requests through get,
 * waits with QTRY macros for the replies to finish, then compares what the client received with
 * what the server recorded or counted.
 */
#include "TestServer.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

// The scripted server is what later network tests stand on, so its scripting must do what it says.
class tst_TestServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void answersRoutesThenHandlerThenNotFound();
    void recordsWhatTheClientSent();
    void gzipBodiesAreDecodedByTheClient();
    void delayedAnswersDoNotBlockOthers();
    void heldAnswersWaitForTheirRelease();
    void brokenAnswers_data();
    void brokenAnswers();
    void endlessBodyStreamsUntilTheClientHangsUp();

private:
    QNetworkReply *get(const QString &path);

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

void tst_TestServer::init()
{
    // A new server per test, so routes, recorded requests and counters never carry over.
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->listen());
    m_manager = std::make_unique<QNetworkAccessManager>();
}

void tst_TestServer::cleanup()
{
    // The client goes before the server it connects to.
    m_manager.reset();
    m_server.reset();
}

QNetworkReply *tst_TestServer::get(const QString &path)
{
    QNetworkRequest request(m_server->url(path));
    // A server that stops sending fails the reply after 5 s without data, in step with the QTRY
    // time-outs.
    request.setTransferTimeout(5000);
    // The caller owns the reply; the tests hold it in a std::unique_ptr.
    return m_manager->get(request);
}

void tst_TestServer::answersRoutesThenHandlerThenNotFound()
{
    // A status other than 200 and an extra header show that routed answers carry both as scripted.
    TestResponse created = TestResponse::json(R"({"ok":true})", 201);
    created.headers.append(qMakePair(QByteArray("X-Trace"), QByteArray("abc")));
    m_server->route("GET", "/v2/event/list", created);
    // Runs on the server's thread, so it captures nothing from the test.
    m_server->setHandler([](const TestRequest &request) {
        return request.path() == "/dynamic" ? TestResponse::text("from handler " + request.query())
                                            : TestResponse::text("missing", 404);
    });

    // The query is present, yet the route matches on method and path alone.
    std::unique_ptr<QNetworkReply> routed(get(QStringLiteral("/v2/event/list?loc=108288")));
    QTRY_VERIFY_WITH_TIMEOUT(routed->isFinished(), 5000);
    QCOMPARE(routed->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
    QCOMPARE(routed->rawHeader("X-Trace"), QByteArray("abc"));
    QCOMPARE(routed->readAll(), QByteArray(R"({"ok":true})"));

    std::unique_ptr<QNetworkReply> handled(get(QStringLiteral("/dynamic?q=a%26b")));
    QTRY_VERIFY_WITH_TIMEOUT(handled->isFinished(), 5000);
    // The query reaches the handler still encoded: "%26" stays three characters.
    QCOMPARE(handled->readAll(), QByteArray("from handler q=a%26b"));

    std::unique_ptr<QNetworkReply> missing(get(QStringLiteral("/nothing")));
    QTRY_VERIFY_WITH_TIMEOUT(missing->isFinished(), 5000);
    // Here the handler's own 404 answers; the server's fallback is reached only without a handler.
    QCOMPARE(missing->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
}

void tst_TestServer::recordsWhatTheClientSent()
{
    QNetworkRequest request(m_server->url(QStringLiteral("/upload?a=1")));
    request.setRawHeader("Authorization", "Bearer t0k");
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    // Percent-encoded bytes show that the body is recorded byte for byte.
    std::unique_ptr<QNetworkReply> reply(m_manager->post(request, QByteArray("text=%E4%BD%A0")));
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);

    const QList<TestRequest> seen = m_server->requests();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().method, QByteArray("POST"));
    QCOMPARE(seen.first().path(), QByteArray("/upload"));
    QCOMPARE(seen.first().query(), QByteArray("a=1"));
    // A lower-case name checks that header lookup ignores case.
    QCOMPARE(seen.first().header("authorization"), QByteArray("Bearer t0k"));
    QCOMPARE(seen.first().body, QByteArray("text=%E4%BD%A0"));
}

void tst_TestServer::gzipBodiesAreDecodedByTheClient()
{
    // Repetition gives a body worth compressing; comparing with packed.body, still uncompressed,
    // shows the client undid the gzip.
    TestResponse packed = TestResponse::json(QByteArray(R"({"title":"音乐节"})").repeated(100));
    packed.gzip = true;
    m_server->route("GET", "/packed", packed);
    std::unique_ptr<QNetworkReply> reply(get(QStringLiteral("/packed")));
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->readAll(), packed.body);
}

void tst_TestServer::delayedAnswersDoNotBlockOthers()
{
    TestResponse slow = TestResponse::text("slow");
    slow.delayMs = 400;
    m_server->route("GET", "/slow", slow);
    m_server->route("GET", "/fast", TestResponse::text("fast"));

    std::unique_ptr<QNetworkReply> first(get(QStringLiteral("/slow")));
    std::unique_ptr<QNetworkReply> second(get(QStringLiteral("/fast")));
    QTRY_VERIFY_WITH_TIMEOUT(second->isFinished(), 5000);
    // The fast answer came while the slow one still waited, so a delay holds up only its own
    // connection.
    QVERIFY(!first->isFinished());
    QTRY_VERIFY_WITH_TIMEOUT(first->isFinished(), 5000);
    QCOMPARE(first->readAll(), QByteArray("slow"));
    // Both requests were waiting at once.
    QCOMPARE(m_server->maxConcurrent(), 2);
}

// A held answer goes only when released, other answers meanwhile; one whose client hung up is
// neither counted nor sent.
void tst_TestServer::heldAnswersWaitForTheirRelease()
{
    TestResponse held = TestResponse::text("held");
    held.held = true;
    m_server->route("GET", "/held", held);
    m_server->route("GET", "/fast", TestResponse::text("fast"));

    std::unique_ptr<QNetworkReply> first(get(QStringLiteral("/held")));
    // A second held request on the same route, whose client hangs up below.
    std::unique_ptr<QNetworkReply> gone(get(QStringLiteral("/held")));
    // Requests reach the server's thread asynchronously, hence polling.
    QTRY_COMPARE(m_server->heldCount(), 2);
    std::unique_ptr<QNetworkReply> second(get(QStringLiteral("/fast")));
    QTRY_VERIFY_WITH_TIMEOUT(second->isFinished(), 5000);
    QVERIFY(!first->isFinished());
    // Closing the connection makes the server drop that held answer, so the count falls from 2 to
    // 1.
    gone->abort();
    QTRY_COMPARE(m_server->heldCount(), 1);
    QVERIFY(!first->isFinished());
    // Only the client still waiting gets its answer.
    QCOMPARE(m_server->release(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(first->isFinished(), 5000);
    QCOMPARE(first->readAll(), QByteArray("held"));
    QCOMPARE(m_server->heldCount(), 0);
    // Nothing held: release sends nothing and returns 0.
    QCOMPARE(m_server->release(), 0);
}

void tst_TestServer::brokenAnswers_data()
{
    QTest::addColumn<bool>("closeWithoutReply");
    QTest::addColumn<bool>("truncateBody");
    QTest::newRow("closed without a reply") << true << false;
    QTest::newRow("truncated body") << false << true;
}

void tst_TestServer::brokenAnswers()
{
    QFETCH(bool, closeWithoutReply);
    QFETCH(bool, truncateBody);
    // Repeated 20 times, the body is long enough that half of it is a real, partial body.
    TestResponse broken = TestResponse::json(QByteArray(R"({"events":[]})").repeated(20));
    broken.closeWithoutReply = closeWithoutReply;
    broken.truncateBody = truncateBody;
    m_server->route("GET", "/broken", broken);
    std::unique_ptr<QNetworkReply> reply(get(QStringLiteral("/broken")));
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
    // Either break must reach the client as an error, not as a finished, partial reply.
    QVERIFY(reply->error() != QNetworkReply::NoError);
}

void tst_TestServer::endlessBodyStreamsUntilTheClientHangsUp()
{
    // A 16-byte body, so the stream must start with it twice over.
    TestResponse endless = TestResponse::text("0123456789abcdef");
    endless.endlessBody = true;
    m_server->route("GET", "/endless", endless);
    // A machine busy with other tests may starve the stream a while: a long transfer time-out.
    QNetworkRequest request(m_server->url(QStringLiteral("/endless")));
    request.setTransferTimeout(20000);
    std::unique_ptr<QNetworkReply> reply(m_manager->get(request));
    // Back-pressure: without a bound the client's network thread buffers the stream unread.
    reply->setReadBufferSize(256 * 1024);
    QByteArray received;
    bool endedByItself = false;
    // 1024 * 1024 is 1,048,576 bytes, about 16 chunks of 64 KiB; aborting inside readyRead stops
    // reading at once.
    connect(reply.get(), &QNetworkReply::readyRead, this, [&] {
        received += reply->readAll();
        if (received.size() > 1024 * 1024)
            reply->abort(); // at once: the stream outpaces a test's polling
    });
    // After abort the reply finishes with OperationCanceledError; any other outcome means the
    // stream ended without the client.
    connect(reply.get(), &QNetworkReply::finished, this,
            [&] { endedByItself = reply->error() != QNetworkReply::OperationCanceledError; });
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 25000);
    QVERIFY(!endedByItself);
    QVERIFY(received.size() > 1024 * 1024);
    QVERIFY(received.startsWith("0123456789abcdef0123456789abcdef"));
    // The server goes on serving others.
    m_server->route("GET", "/after", TestResponse::text("after"));
    QNetworkRequest next(m_server->url(QStringLiteral("/after")));
    next.setTransferTimeout(20000); // the server may still be noticing the hang-up
    std::unique_ptr<QNetworkReply> after(m_manager->get(next));
    QTRY_VERIFY_WITH_TIMEOUT(after->isFinished(), 25000);
    QVERIFY2(after->error() == QNetworkReply::NoError, qPrintable(after->errorString()));
    QCOMPARE(after->readAll(), QByteArray("after"));
}

// A QCoreApplication is enough: no window is shown.
QTEST_GUILESS_MAIN(tst_TestServer)
#include "tst_testserver.moc"
