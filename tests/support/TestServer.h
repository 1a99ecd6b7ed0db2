#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QSslConfiguration>
#include <QUrl>

#include <functional>
#include <memory>

class QThread;

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request as it reached the server.
struct TestRequest
{
    QByteArray method;
    QByteArray target; // as sent: path and still-encoded query
    HeaderList headers;
    QByteArray body; // chunked bodies arrive here decoded

    QByteArray path() const;
    QByteArray query() const;
    // Case-insensitive; empty when absent.
    QByteArray header(const QByteArray &name) const;
};

// What the server answers, and how.
struct TestResponse
{
    int status = 200;
    HeaderList headers;
    QByteArray body;
    int delayMs = 0; // answer after this long; other connections are served meanwhile
    // Answer only when the test calls TestServer::release(); other connections are served
    // meanwhile.
    bool held = false;
    bool gzip = false;              // send the body gzip-compressed with "Content-Encoding: gzip"
    bool closeWithoutReply = false; // read the request, then drop the connection
    bool truncateBody = false;      // announce the whole body, send half of it, then close
    // Send the body (or filler when empty) over and over in chunks of about 64 KiB, never
    // ending, until the client hangs up.
    bool endlessBody = false;

    static TestResponse json(const QByteArray &body, int status = 200);
    static TestResponse text(const QByteArray &body, int status = 200);
};

// A scriptable HTTP/1.1 server on 127.0.0.1 with a thread of its own, so that clients blocking the
// test's thread are still answered. Answers come from exact routes (method and path), then from
// the handler, else 404.
class TestServer
{
public:
    using Handler = std::function<TestResponse(const TestRequest &)>;

    TestServer();
    ~TestServer();

    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    bool listen();
    // Serves HTTPS with the given PEM certificate (leaf first, then the rest of the chain it
    // presents) and RSA key.
    bool listenTls(const QString &certificatePath, const QString &keyPath);
    // A certificate for 127.0.0.1 and localhost, made with the openssl command.
    static bool makeSelfSignedCertificate(const QString &certificatePath, const QString &keyPath);
    // A certificate for the names (as openssl writes them: "IP:127.0.0.1,DNS:localhost") with a
    // key of its own, signed with the issuer's key, made with the openssl command.
    static bool makeCertificateSignedBy(const QString &certificatePath, const QString &keyPath,
                                        const QString &issuerCertificatePath,
                                        const QString &issuerKeyPath, const QString &names);
    quint16 port() const;
    QUrl url(const QString &pathAndQuery = QStringLiteral("/")) const;

    void route(const QByteArray &method, const QByteArray &path, const TestResponse &response);
    // Runs on the server's thread.
    void setHandler(Handler handler);
    // Connections made from now on read at most this many bytes every tick.
    void setReadPace(qint64 bytesPerTick, int tickMs);

    QList<TestRequest> requests() const;
    int requestCount() const;
    // Of those, the ones for this path (the query left out).
    QList<TestRequest> requests(const QByteArray &path) const;
    int requestCount(const QByteArray &path) const;
    // The most requests that were waiting for their answer at one time.
    int maxConcurrent() const;
    // Held answers whose client still waits for them (a client that hung up drops its own).
    int heldCount() const;
    // Sends every held answer to the clients still waiting; how many were sent.
    int release();
    void clear();

    class Worker;

private:
    bool listen(const QSslConfiguration &tls);

    std::unique_ptr<QThread> m_thread;
    Worker *m_worker = nullptr;
    quint16 m_port = 0;
    bool m_tls = false;
};
