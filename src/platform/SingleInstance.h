#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QObject>

#include <optional>

#include <sys/types.h>

// One running instance per user: the first one listens on a local socket in the user's private
// runtime directory; a later start hands its message (a URL, a push payload) to it and ends.
// Both ends talk only to a peer of the same user. Messages arrive on the main thread.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Start {
        Listening,      // this process is the running instance from now on
        AlreadyRunning, // another instance of ours answers: hand it the message
        Unavailable,    // no private place for the socket: run on without one
    };

    // A message is one line; a longer one is dropped with its connection.
    static constexpr qsizetype kMaxMessageSize = 64 * 1024;

    explicit SingleInstance(const QString &path, QObject *parent = nullptr);

    Start listen();
    // Hands the message to the running instance; false when none of ours answers.
    static bool send(const QString &path, const QByteArray &message, int timeoutMs = 3000);

    // "<runtime directory>/<program>.socket"; empty when there is no private directory.
    static QString socketPath(const QString &program);
    // XDG_RUNTIME_DIR when it is the user's own and private, else the application's temporary
    // directory when that is; empty when neither is.
    static QString runtimeDirectory();
    // The user the process at the other end of a connected local socket runs as.
    static std::optional<uid_t> peerUid(qintptr socketDescriptor);

signals:
    void messageReceived(const QByteArray &message);

private:
    void accept(QLocalSocket *socket);

    QString m_path;
    QLocalServer m_server;
};
