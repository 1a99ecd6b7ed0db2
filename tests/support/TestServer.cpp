/*
 * Runs a small HTTP/1.1 (or TLS) server on its own thread for tests, answering from fixed routes
 * or a handler and recording every request. The Worker lives on that thread and owns the listening
 * server and every connection; public methods either lock its mutex for shared data (routes,
 * handler, log, counters, pacing) or run on its thread with a blocking queued call when they touch
 * sockets. Each connection buffers bytes, parses whole requests with takeRequest(), answers one
 * request at a time through answerFor(), and then sends, delays, holds until release(), aborts,
 * truncates or streams endlessly as the response asks.
 */
#include "TestServer.h"

#include "SelfSignedCertificate.h"

#include "platform/Gzip.h"

#include <QAbstractSocket>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>

QByteArray TestRequest::path() const
{
    // Splits at the first '?': "/a?b=1?c" gives path "/a" and query "b=1?c".
    const qsizetype q = target.indexOf('?');
    return q < 0 ? target : target.left(q);
}

QByteArray TestRequest::query() const
{
    const qsizetype q = target.indexOf('?');
    return q < 0 ? QByteArray() : target.mid(q + 1);
}

QByteArray TestRequest::header(const QByteArray &name) const
{
    // Case-insensitive, first match wins; a missing header gives an empty array.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

TestResponse TestResponse::json(const QByteArray &body, int status)
{
    TestResponse response;
    response.status = status;
    response.headers = { { "Content-Type", "application/json; charset=utf-8" } };
    response.body = body;
    return response;
}

TestResponse TestResponse::text(const QByteArray &body, int status)
{
    TestResponse response;
    response.status = status;
    response.headers = { { "Content-Type", "text/plain; charset=utf-8" } };
    response.body = body;
    return response;
}

namespace {

QByteArray reasonPhrase(int status)
{
    // Codes not listed get the generic phrase "Status"; clients read the number, not the phrase.
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Parses one whole request from the front of the buffer; false while more bytes are needed.
bool takeRequest(QByteArray &buffer, TestRequest &request)
{
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return false;
    // Lines are split on '\n' and trimmed, which also drops each '\r'.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    // A missing method or target leaves that field empty rather than failing.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    TestRequest parsed;
    parsed.method = requestLine.value(0);
    parsed.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // Lines without a colon, or starting with one, are skipped.
        if (colon > 0)
            parsed.headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
    }
    qsizetype consumed = headerEnd + 4;
    if (parsed.header("Transfer-Encoding").toLower().contains("chunked")) {
        qsizetype at = consumed;
        for (;;) {
            // Example, body offsets from 0: "5\r\nhello\r\n0\r\n\r\n" reads size 5, needs 10
            // bytes, adds "hello", moves to 10; then size 0 needs 15 bytes and consumes all 15.
            const qsizetype sizeEnd = buffer.indexOf("\r\n", at);
            if (sizeEnd < 0)
                return false;
            bool ok = false;
            // Chunk extensions after ';' are ignored; the size is hex.
            const qsizetype size = buffer.mid(at, sizeEnd - at)
                                           .split(';')
                                           .value(0)
                                           .trimmed()
                                           .toLongLong(&ok, 16);
            // An unreadable size line is treated like missing bytes, so nothing is consumed.
            if (!ok)
                return false;
            // The whole chunk and its trailing CRLF must be buffered before any of it is used.
            if (buffer.size() < sizeEnd + 2 + size + 2)
                return false;
            if (size == 0) {
                consumed = sizeEnd + 4;
                break;
            }
            parsed.body += buffer.mid(sizeEnd + 2, size);
            at = sizeEnd + 2 + size + 2;
        }
    } else {
        // Without Content-Length the value converts to 0, so the request has no body.
        const qsizetype length = parsed.header("Content-Length").toLongLong();
        if (buffer.size() < consumed + length)
            return false;
        parsed.body = buffer.mid(consumed, length);
        consumed += length;
    }
    // Only this request's bytes go; a pipelined next request stays at the buffer's front.
    buffer.remove(0, consumed);
    request = parsed;
    return true;
}

} // namespace

class TestServer::Worker : public QObject
{
public:
    // Created in start(), which runs on the worker's thread, so the server and its sockets belong
    // to that thread.
    QTcpServer *server = nullptr; // made on the server's thread

    // Guards every field below it, since the test thread reads and changes them.
    mutable QMutex mutex;
    QList<TestRequest> requests;
    QHash<QByteArray, TestResponse> routes; // "METHOD path"
    Handler handler;
    // Requests taken but not yet finished; maxInFlight is the peak since the last clear().
    int inFlight = 0;
    int maxInFlight = 0;
    // Answers waiting for release(), each with its connection.
    QList<QPair<QPointer<QTcpSocket>, std::function<void()>>> held;
    qint64 readBytesPerTick = 0; // 0: read whatever arrives
    int readTickMs = 0;

    bool start(const QSslConfiguration &tls)
    {
        if (tls.isNull()) {
            server = new QTcpServer(this);
        } else {
            auto *secure = new QSslServer(this);
            secure->setSslConfiguration(tls);
            server = secure;
        }
        connect(server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = server->nextPendingConnection())
                serve(socket);
        });
        return server->listen(QHostAddress::LocalHost, 0);
    }

    void serve(QTcpSocket *socket)
    {
        // Per-connection state shared by the read handler and the pump.
        auto buffer = std::make_shared<QByteArray>();
        auto busy = std::make_shared<bool>(false);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto pump = std::make_shared<std::function<void()>>();
        *pump = [this, socket, buffer, busy, weakPump = std::weak_ptr(pump)] {
            TestRequest request;
            // busy keeps one request per connection in progress, so answers leave in request
            // order.
            if (*busy || !takeRequest(*buffer, request))
                return;
            *busy = true;
            const TestResponse response = answerFor(request);
            // QPointer because the socket deletes itself on disconnect while an answer may still
            // be delayed or held.
            auto finish = [this, socket = QPointer(socket), busy, weakPump, response, request] {
                {
                    QMutexLocker locker(&mutex);
                    // Counted down even when the connection has gone, so the in-flight count comes
                    // back down.
                    --inFlight;
                }
                if (!socket)
                    return;
                if (response.closeWithoutReply) {
                    socket->abort();
                    return;
                }
                if (response.endlessBody) {
                    sendEndlessly(socket, response);
                    // No further request on this connection is ever parsed.
                    return; // this connection answers nothing else
                }
                send(socket, response);
                if (response.truncateBody
                    || request.header("Connection").compare("close", Qt::CaseInsensitive) == 0) {
                    socket->disconnectFromHost();
                    return;
                }
                *busy = false;
                // Takes a request that arrived while this one was being answered.
                if (auto next = weakPump.lock())
                    (*next)();
            };
            if (response.held) {
                QMutexLocker locker(&mutex);
                held.append({ QPointer(socket), finish });
            } else if (response.delayMs > 0)
                QTimer::singleShot(response.delayMs, socket, finish);
            else
                finish();
        };
        qint64 pace = 0;
        int tick = 0;
        {
            // Pacing is read once per connection, so setReadPace() affects only connections
            // accepted afterwards.
            QMutexLocker locker(&mutex);
            pace = readBytesPerTick;
            tick = readTickMs;
        }
        if (pace > 0) {
            // A slow reader: the client's upload waits on the connection's back-pressure. A small
            // kernel buffer keeps that pressure close: left to grow, loopback takes megabytes
            // ahead of the reader and the client's progress runs far in front of it.
            socket->setReadBufferSize(pace);
            // Example: pace 16384 with a 10 ms tick reads at most 1,638,400 bytes a second.
            socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, int(pace));
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket, buffer, pump, pace] {
                buffer->append(socket->read(pace));
                (*pump)();
            });
            timer->start(tick);
            // A paced connection is read only by the timer; readyRead is left unconnected.
            return;
        }
        connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer, pump] {
            buffer->append(socket->readAll());
            (*pump)();
        });
    }

    TestResponse answerFor(const TestRequest &request)
    {
        Handler current;
        {
            // Recording and counting happen under the same lock as the route lookup, so requests()
            // and maxConcurrent() agree.
            QMutexLocker locker(&mutex);
            requests.append(request);
            maxInFlight = std::max(maxInFlight, ++inFlight);
            // Routes match method and path exactly, ignoring the query, and win over the handler.
            const auto route = routes.constFind(request.method + ' ' + request.path());
            if (route != routes.constEnd())
                return *route;
            // Copied so the handler runs without the mutex held; it may call back into TestServer,
            // whose methods take the non-recursive lock.
            current = handler;
        }
        if (current)
            return current(request);
        return TestResponse::text("not found", 404);
    }

    static void sendEndlessly(QTcpSocket *socket, const TestResponse &response)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
                + reasonPhrase(response.status) + "\r\n";
        for (const auto &[key, value] : response.headers)
            head += key + ": " + value + "\r\n";
        socket->write(head + "Transfer-Encoding: chunked\r\n\r\n");
        // An empty body streams "x"; the piece is repeated to about 64 KiB: a 10-byte body is
        // repeated 6553 times, giving a 65530-byte chunk with size line "fffa".
        QByteArray piece = response.body.isEmpty() ? QByteArray("x") : response.body;
        piece = piece.repeated(qMax<qsizetype>(1, 64 * 1024 / piece.size()));
        // A body already over 64 KiB is sent as one chunk; the terminating zero chunk is never
        // written.
        const QByteArray chunk = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        // A chunk a millisecond at most (64 MB/s), kept a few chunks ahead of the client so that
        // the server's memory stays small too. Unpaced, loopback outruns Qt's HTTP thread, whose
        // read loop then keeps a refusal from reaching it for tens of seconds.
        auto *pacer = new QTimer(socket);
        connect(pacer, &QTimer::timeout, socket, [socket, chunk] {
            if (socket->state() == QAbstractSocket::ConnectedState
                && socket->bytesToWrite() < 4 * chunk.size())
                socket->write(chunk);
        });
        pacer->start(1);
    }

    static void send(QTcpSocket *socket, const TestResponse &response)
    {
        // Content-Length is taken from the compressed body when gzip is asked for.
        QByteArray body = response.gzip ? Gzip::compress(response.body) : response.body;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
                + reasonPhrase(response.status) + "\r\n";
        bool hasLength = false;
        for (const auto &[key, value] : response.headers) {
            // A Content-Length the caller set is kept, even when it does not match the body.
            hasLength = hasLength || key.compare("Content-Length", Qt::CaseInsensitive) == 0;
            head += key + ": " + value + "\r\n";
        }
        if (response.gzip)
            head += "Content-Encoding: gzip\r\n";
        if (!hasLength)
            head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        head += "\r\n";
        // Truncation follows the length header: a 1000-byte body declares 1000 and sends 500.
        if (response.truncateBody)
            body.truncate(body.size() / 2);
        socket->write(head + body);
        // Pushes the bytes out now instead of waiting for the event loop.
        socket->flush();
    }
};

TestServer::TestServer() : m_thread(std::make_unique<QThread>())
{
    m_thread->setObjectName(QStringLiteral("TestServer"));
    // Made without a parent, as moveToThread() requires.
    m_worker = new Worker;
    m_worker->moveToThread(m_thread.get());
    m_thread->start();
}

TestServer::~TestServer()
{
    // The worker, and the server and sockets it owns, are destroyed on their own thread; the call
    // blocks until that is done, so it must not come from the worker thread.
    QMetaObject::invokeMethod(
            m_worker, [worker = m_worker] { delete worker; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

bool TestServer::listen()
{
    return listen(QSslConfiguration());
}

bool TestServer::listenTls(const QString &certificatePath, const QString &keyPath)
{
    QFile certificate(certificatePath);
    QFile key(keyPath);
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return false;
    // The key is read as RSA PEM; a failed parse leaves a null key and the server cannot complete
    // TLS handshakes.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(QSslCertificate::fromData(certificate.readAll(), QSsl::Pem));
    tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa, QSsl::Pem));
    // Set before listening so url() gives "https" from then on.
    m_tls = true;
    return listen(tls);
}

bool TestServer::listen(const QSslConfiguration &tls)
{
    bool listening = false;
    // Blocking, so listening and m_port are set when this returns; a failed listen leaves the port
    // 0.
    QMetaObject::invokeMethod(
            m_worker,
            [this, &listening, tls] {
                listening = m_worker->start(tls);
                m_port = m_worker->server->serverPort();
            },
            Qt::BlockingQueuedConnection);
    return listening;
}

bool TestServer::makeSelfSignedCertificate(const QString &certificatePath, const QString &keyPath)
{
    return SelfSignedCertificate::ensure(certificatePath, keyPath, 2);
}

bool TestServer::makeCertificateSignedBy(const QString &certificatePath, const QString &keyPath,
                                         const QString &issuerCertificatePath,
                                         const QString &issuerKeyPath, const QString &names)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  { "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                    "/CN=" + names.section(u':', 1).section(u',', 0, 0), "-addext",
                    "subjectAltName=" + names, "-CA", issuerCertificatePath, "-CAkey",
                    issuerKeyPath, "-keyout", keyPath, "-out", certificatePath });
    // Success needs openssl to end normally with code 0 within 30 s; a missing openssl fails the
    // wait.
    return openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit
            && openssl.exitCode() == 0;
}

quint16 TestServer::port() const
{
    return m_port;
}

QUrl TestServer::url(const QString &pathAndQuery) const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
                        .arg(m_port)
                        .arg(pathAndQuery));
}

void TestServer::route(const QByteArray &method, const QByteArray &path,
                       const TestResponse &response)
{
    QMutexLocker locker(&m_worker->mutex);
    // A later route for the same method and path replaces the earlier one.
    m_worker->routes.insert(method + ' ' + path, response);
}

void TestServer::setReadPace(qint64 bytesPerTick, int tickMs)
{
    QMutexLocker locker(&m_worker->mutex);
    m_worker->readBytesPerTick = bytesPerTick;
    m_worker->readTickMs = tickMs;
}

void TestServer::setHandler(Handler handler)
{
    QMutexLocker locker(&m_worker->mutex);
    m_worker->handler = std::move(handler);
}

QList<TestRequest> TestServer::requests() const
{
    QMutexLocker locker(&m_worker->mutex);
    return m_worker->requests;
}

int TestServer::requestCount() const
{
    QMutexLocker locker(&m_worker->mutex);
    return int(m_worker->requests.size());
}

QList<TestRequest> TestServer::requests(const QByteArray &path) const
{
    QList<TestRequest> those = requests();
    // Filtered on a copy taken under the lock, so the matching runs unlocked.
    those.removeIf([&path](const TestRequest &request) { return request.path() != path; });
    return those;
}

int TestServer::requestCount(const QByteArray &path) const
{
    return int(requests(path).size());
}

int TestServer::maxConcurrent() const
{
    QMutexLocker locker(&m_worker->mutex);
    return m_worker->maxInFlight;
}

int TestServer::heldCount() const
{
    // The connections live on the server's thread: their state is read there.
    int count = 0;
    // Socket state is read on the worker thread, where the sockets live; held answers whose
    // connection closed are not counted.
    QMetaObject::invokeMethod(
            m_worker,
            [this, &count] {
                QMutexLocker locker(&m_worker->mutex);
                count = int(std::count_if(
                        m_worker->held.cbegin(), m_worker->held.cend(), [](const auto &answer) {
                            return answer.first
                                    && answer.first->state() == QAbstractSocket::ConnectedState;
                        }));
            },
            Qt::BlockingQueuedConnection);
    return count;
}

int TestServer::release()
{
    int sent = 0;
    QMetaObject::invokeMethod(
            m_worker,
            [this, &sent] {
                QList<QPair<QPointer<QTcpSocket>, std::function<void()>>> ready;
                {
                    QMutexLocker locker(&m_worker->mutex);
                    // Swapped out under the lock, then run unlocked, since each finish step takes
                    // the mutex to count down.
                    ready.swap(m_worker->held);
                }
                for (const auto &[socket, finish] : ready) {
                    // Counts only answers whose connection is still open, but every finish step
                    // runs, so in-flight counts fall for closed ones too.
                    if (socket && socket->state() == QAbstractSocket::ConnectedState)
                        ++sent;
                    finish();
                }
            },
            Qt::BlockingQueuedConnection);
    return sent;
}

void TestServer::clear()
{
    QMutexLocker locker(&m_worker->mutex);
    m_worker->requests.clear();
    // Requests still open stay in the new peak, so maxConcurrent() never reads below what is in
    // flight.
    m_worker->maxInFlight = m_worker->inFlight;
}
