#include "SingleInstance.h"

#include "ApplicationHome.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

#include <memory>

#include <sys/socket.h>
#include <unistd.h>

namespace {

bool isOurs(const QLocalSocket &socket)
{
    return SingleInstance::peerUid(socket.socketDescriptor()) == ::geteuid();
}

// Only a directory that no one else can enter or write keeps another user from taking the
// socket's name first.
bool inPrivateDirectory(const QString &path)
{
    return !path.isEmpty() && QDir::isAbsolutePath(path)
            && ApplicationHome::isOwnerOnlyDirectory(QFileInfo(path).absolutePath());
}

} // namespace

SingleInstance::SingleInstance(const QString &path, QObject *parent) : QObject(parent), m_path(path)
{
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection())
            accept(socket);
    });
}

void SingleInstance::accept(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!isOurs(*socket)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    auto pending = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket, pending] {
        pending->append(socket->readAll());
        // One message per line; a line longer than any message is not kept waiting for its end.
        qsizetype start = 0;
        for (qsizetype end; (end = pending->indexOf('\n', start)) >= 0; start = end + 1) {
            if (end - start > kMaxMessageSize) {
                socket->abort();
                return;
            }
            emit messageReceived(pending->sliced(start, end - start).trimmed());
        }
        pending->remove(0, start);
        if (pending->size() > kMaxMessageSize)
            socket->abort();
    });
}

QString SingleInstance::runtimeDirectory()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && ApplicationHome::isOwnerOnlyDirectory(runtime))
        return QDir::cleanPath(runtime);
    const QString temporary = ApplicationHome::temporaryPath();
    return ApplicationHome::isOwnerOnlyDirectory(temporary) ? temporary : QString();
}

QString SingleInstance::socketPath(const QString &program)
{
    const QString directory = runtimeDirectory();
    return directory.isEmpty() ? QString() : directory + u'/' + program + QStringLiteral(".socket");
}

std::optional<uid_t> SingleInstance::peerUid(qintptr socketDescriptor)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (socketDescriptor < 0
        || ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0
        || size != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

SingleInstance::Start SingleInstance::listen()
{
    if (!inPrivateDirectory(m_path))
        return Start::Unavailable;
    // No access options: with them Qt binds elsewhere and renames over the name, taking it from
    // a running instance.
    if (m_server.listen(m_path))
        return Start::Listening;
    // A socket left by an instance that died: take it over, unless one of ours answers on it.
    QLocalSocket probe;
    probe.connectToServer(m_path);
    if (probe.waitForConnected(500))
        return isOurs(probe) ? Start::AlreadyRunning : Start::Unavailable;
    QLocalServer::removeServer(m_path);
    return m_server.listen(m_path) ? Start::Listening : Start::Unavailable;
}

bool SingleInstance::send(const QString &path, const QByteArray &message, int timeoutMs)
{
    if (message.size() > kMaxMessageSize || message.contains('\n') || !inPrivateDirectory(path))
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // Whoever listens there gets nothing unless it is us.
    if (!isOurs(socket)) {
        socket.abort();
        return false;
    }
    socket.write(message + '\n');
    const bool written = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return written;
}
