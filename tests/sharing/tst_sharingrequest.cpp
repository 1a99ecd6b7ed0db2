/*
 * Tests SharingRequest, a single exchange with a social network, against a TLS test server on
 * loopback. It covers the exact multipart body, that added parts go with one post only, the
 * Content-Type of form posts, how responses become success or errors, that plain HTTP is refused,
 * and that a cancelled or released request reports nothing. init gives each test a fresh TestHome
 * and server. It redirects the hosts to that server with the certificate made once in
 * initTestCase, and installs a default handler that answers a small JSON body. Outcomes go to a
 * RequestRecorder, and the server's recorded requests show what went over the wire.
 */
#include "SharingRecorders.h"
#include "TestHome.h"
#include "TestServer.h"
#include "api/VELHosts.h"
#include "sharing/SharingRequest.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A network whose bodies say {"error_code": N} when something went wrong.
class NetworkRequest : public SharingRequest
{
protected:
    // Reports an error only when the body is an object holding error_code, and uses that value as
    // the code. A non-object body converts to an empty object, so it counts as no error here.
    std::optional<VELError> errorFromRequestResponse(const QJsonValue &body) const override
    {
        if (!body.toObject().contains(u"error_code"))
            return std::nullopt;
        return VELError{ QStringLiteral("NetworkDomain"),
                         body.toObject().value(u"error_code").toInt(),
                         {} };
    }
};

// Encodes the image as JPEG at quality 80; the expected body requires the request to encode a
// picture part in exactly this way.
QByteArray jpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(TestResponse)

// One exchange with a social network, against an HTTPS server on loopback.
class tst_SharingRequest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void multipartBodyByteForByte();
    void noPartsSendsNothing();
    void partsGoWithTheirPost();
    void formPostContentType_data();
    void formPostContentType();
    void outcomes_data();
    void outcomes();
    void plainHttpIsRefused();
    void cancelledRequestSaysNothing();

private:
    QUrl url(const QString &path) const { return m_server->url(path); }

    QTemporaryDir m_certificates;
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestServer> m_server;
};

void tst_SharingRequest::initTestCase()
{
    QVERIFY(TestServer::makeSelfSignedCertificate(m_certificates.filePath("cert.pem"),
                                                  m_certificates.filePath("key.pem")));
}

void tst_SharingRequest::init()
{
    m_home = std::make_unique<TestHome>();
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->listenTls(m_certificates.filePath("cert.pem"),
                                m_certificates.filePath("key.pem")));
    VELHosts::setOverride(QStringLiteral("http://127.0.0.1:9"), m_server->url(QString()).toString(),
                          m_certificates.filePath("cert.pem"));
    m_server->setHandler([](const TestRequest &) { return TestResponse::json(R"({"id": 1})"); });
}

void tst_SharingRequest::cleanup()
{
    m_server.reset();
    m_home.reset();
}

void tst_SharingRequest::multipartBodyByteForByte()
{
    // A 4x3 red picture given as image/png under a .jpg name; the body must still carry it as JPEG
    // bytes with image/jpeg.
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    RequestRecorder recorder;
    SharingRequest request;
    request.setDelegate(&recorder);
    // A string part gets no type header, while raw bytes with a type get one. The null QVariant
    // part is left out of the body entirely.
    request.addMultipart(QStringLiteral("tok 令牌"), QString(), QStringLiteral("access_token"));
    request.addMultipart(QByteArray("\x00\x01raw", 5), QStringLiteral("application/octet-stream"),
                         QStringLiteral("raw"), QString());
    request.addMultipart(picture, QStringLiteral("image/png"), QStringLiteral("pic"),
                         QStringLiteral("image.jpg"));
    request.addMultipart(QVariant(), QStringLiteral("text/plain"), QStringLiteral("ignored"));
    // The caller's Content-Type is replaced by the multipart one, while other headers such as
    // X-Extra pass through.
    request.postMultipartRequestURL(url("/upload"),
                                    { { "Content-Type", "text/plain" }, { "X-Extra", "1" } });
    QTRY_COMPARE(recorder.finished, 1);

    // The boundary is a fixed string. Each part starts with it, a blank line separates a part's
    // headers from its data, and the final boundary ends with two extra dashes. The raw bytes
    // begin with a zero byte, so their length of 5 is given explicitly.
    const QByteArray expected
            = QByteArray("--alkdjfalj\r\n"
                         "Content-Disposition: form-data; name=\"access_token\"\r\n"
                         "\r\n"
                         "tok 令牌\r\n"
                         "--alkdjfalj\r\n"
                         "Content-Disposition: form-data; name=\"raw\"\r\n"
                         "Content-Type: application/octet-stream\r\n\r\n")
            + QByteArray("\x00\x01raw", 5)
            + "\r\n--alkdjfalj\r\n"
              "Content-Disposition: form-data; name=\"pic\"; filename=\"image.jpg\"\r\n"
              "Content-Type: image/jpeg\r\n\r\n"
            + jpeg(picture) + "\r\n--alkdjfalj--\r\n";
    const TestRequest seen = m_server->requests().constLast();
    QCOMPARE(seen.method, "POST");
    QCOMPARE(seen.body, expected);
    QCOMPARE(seen.header("Content-Type"), "multipart/form-data; charset=utf-8; boundary=alkdjfalj");
    // Content-Length must count the whole body exactly.
    QCOMPARE(seen.header("Content-Length"), QByteArray::number(expected.size()));
    QCOMPARE(seen.header("X-Extra"), "1");
}

void tst_SharingRequest::noPartsSendsNothing()
{
    RequestRecorder recorder;
    SharingRequest request;
    request.setDelegate(&recorder);
    request.postMultipartRequestURL(url("/upload"), {});
    QVERIFY(!request.isRunning());
    // The 200 ms wait gives any request that was wrongly started time to arrive.
    QTest::qWait(200);
    QCOMPARE(m_server->requests().size(), 0);
    QCOMPARE(recorder.calls(), 0);
}

// A post takes the parts added before it: the next one starts with none.
void tst_SharingRequest::partsGoWithTheirPost()
{
    RequestRecorder recorder;
    SharingRequest request;
    request.setDelegate(&recorder);
    request.addMultipart(QStringLiteral("first"), QString(), QStringLiteral("status"));
    request.postMultipartRequestURL(url("/upload"), {});
    QTRY_COMPARE(recorder.finished, 1);
    request.addMultipart(QStringLiteral("second"), QString(), QStringLiteral("status"));
    request.postMultipartRequestURL(url("/upload"), {});
    QTRY_COMPARE(recorder.finished, 2);
    const QByteArray body = m_server->requests().constLast().body;
    // The second body holds only its own part. A third post with nothing added sends nothing, so
    // the server's count stays at two.
    QVERIFY2(body.contains("second") && !body.contains("first"), body.constData());
    QCOMPARE(body.count("Content-Disposition"), 1);
    request.postMultipartRequestURL(url("/upload"), {});
    QVERIFY(!request.isRunning());
    QCOMPARE(m_server->requests().size(), 2);
}

void tst_SharingRequest::formPostContentType_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QByteArray>("sent");
    // A Content-Type header from the caller wins over the given type, and the given type wins over
    // the form default.
    QTest::newRow("caller's header wins")
            << QByteArray("application/json") << "text/plain" << QByteArray("application/json");
    QTest::newRow("given type") << QByteArray() << "text/plain" << QByteArray("text/plain");
    QTest::newRow("form by default")
            << QByteArray() << QString() << QByteArray("application/x-www-form-urlencoded");
}

void tst_SharingRequest::formPostContentType()
{
    QFETCH(QByteArray, header);
    QFETCH(QString, given);
    QFETCH(QByteArray, sent);
    RequestRecorder recorder;
    SharingRequest request;
    request.setDelegate(&recorder);
    SharingRequest::Headers headers;
    if (!header.isEmpty())
        headers.append({ "Content-Type", header });
    request.postRequestURL(url("/form"), headers, QByteArray("status=a+b"), given);
    QTRY_COMPARE(recorder.finished, 1);
    const TestRequest seen = m_server->requests().constLast();
    QCOMPARE(seen.header("Content-Type"), sent);
    QCOMPARE(seen.body, "status=a+b");
    // "status=a+b" is 10 bytes, which is the length expected.
    QCOMPARE(seen.header("Content-Length"), "10");

    // Without a body, none and no length.
    request.postRequestURL(url("/form?grant_type=x"), {}, std::nullopt);
    QTRY_COMPARE(recorder.finished, 2);
    QCOMPARE(m_server->requests().constLast().body, QByteArray());
    const QByteArray length = m_server->requests().constLast().header("Content-Length");
    QVERIFY2(length.isEmpty() || length == "0", length.constData());
}

void tst_SharingRequest::outcomes_data()
{
    QTest::addColumn<TestResponse>("response");
    // A 2xx status is success whether or not the body is JSON. Any other status, 302 included,
    // fails in the HTTP-status domain with the status as its code. A body that carries error_code
    // gives the network's domain and number instead, whatever the status.
    QTest::addColumn<QString>("domain"); // empty: success
    QTest::addColumn<int>("code");
    QTest::newRow("200 JSON") << TestResponse::json(R"({"id": 5})") << QString() << 0;
    QTest::newRow("201 not JSON") << TestResponse::text("done", 201) << QString() << 0;
    QTest::newRow("500 HTML") << TestResponse::text("<html>oops</html>", 500)
                              << SharingRequest::kHTTPStatusErrorDomain << 500;
    QTest::newRow("302") << TestResponse::text("", 302) << SharingRequest::kHTTPStatusErrorDomain
                         << 302;
    QTest::newRow("200 with the network's error")
            << TestResponse::json(R"({"error_code": 21327})") << "NetworkDomain" << 21327;
    QTest::newRow("400 with the network's error")
            << TestResponse::json(R"({"error_code": 10001})", 400) << "NetworkDomain" << 10001;
    // The network refusing its credential, not the events service asking for a login.
    QTest::newRow("401 without the network's error")
            << TestResponse::text("", 401) << SharingRequest::kHTTPStatusErrorDomain << 401;
    QTest::newRow("401 with the network's error")
            << TestResponse::json(R"({"error_code": 21332})", 401) << "NetworkDomain" << 21332;
}

void tst_SharingRequest::outcomes()
{
    QFETCH(TestResponse, response);
    QFETCH(QString, domain);
    QFETCH(int, code);
    m_server->setHandler([response](const TestRequest &) { return response; });
    RequestRecorder recorder;
    NetworkRequest request;
    request.setDelegate(&recorder);
    request.getRequestURL(url("/call"), { { "Authorization", "OAuth2 t" } });
    QTRY_COMPARE(recorder.calls(), 1);
    // A short wait after the first callback shows that no second one follows.
    QTest::qWait(50);
    QCOMPARE(recorder.calls(), 1);
    if (domain.isEmpty()) {
        QCOMPARE(recorder.finished, 1);
        // On success the raw body is kept exactly as it arrived.
        QCOMPARE(request.responseData(), response.body);
    } else {
        QCOMPARE(recorder.failures.first().domain, domain);
        QCOMPARE(recorder.failures.first().code, code);
    }
    // The caller's headers go out with the request whatever the outcome.
    QCOMPARE(m_server->requests().constLast().header("Authorization"), "OAuth2 t");
}

// Tokens travel only encrypted.
void tst_SharingRequest::plainHttpIsRefused()
{
    // A plain-HTTP server on loopback. Posting a token there must fail with UnableToCreateRequest
    // before any connection, so this server sees nothing.
    TestServer plain;
    QVERIFY(plain.listen());
    RequestRecorder recorder;
    SharingRequest request;
    request.setDelegate(&recorder);
    request.postRequestURL(plain.url("/2/statuses/update.json"), {}, QByteArray("access_token=t"));
    QTRY_COMPARE(recorder.failures.size(), 1);
    QCOMPARE(recorder.failures.first().domain, VELHttpRequest::kErrorDomain);
    QCOMPARE(recorder.failures.first().code, int(VELHttpRequest::UnableToCreateRequest));
    QCOMPARE(plain.requests().size(), 0);
}

void tst_SharingRequest::cancelledRequestSaysNothing()
{
    TestResponse slow = TestResponse::json("{}");
    // The 300 ms delay keeps the request running long enough to be cancelled, and later to be
    // destroyed while still running.
    slow.delayMs = 300;
    m_server->setHandler([slow](const TestRequest &) { return slow; });
    RequestRecorder recorder;
    {
        SharingRequest request;
        request.setDelegate(&recorder);
        request.getRequestURL(url("/slow"), {});
        QVERIFY(request.isRunning());
        // Cancelling ends the request at once, with no callback.
        request.cancelRequest();
        QVERIFY(!request.isRunning());
        // Released while running: cancelled too.
        request.sendRequest();
        QVERIFY(request.isRunning());
    }
    // Waiting past the delay gives any late answer time to arrive, and none may reach the
    // recorder.
    QTest::qWait(500);
    QCOMPARE(recorder.calls(), 0);
}

QTEST_MAIN(tst_SharingRequest)
#include "tst_sharingrequest.moc"
