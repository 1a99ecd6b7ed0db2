/*
 * Checks SingleInstance, the local socket through which a later launch passes messages to the
 * running one: where socketPath puts the socket, that send and listen refuse directories other
 * users can reach, how peerUid identifies the other end, the 64 KiB line limit, and that a socket
 * held by another user receives nothing while connections from another user are dropped.
 * makeDirectory builds each directory shape under a scratch folder and RuntimeDirectory points
 * XDG_RUNTIME_DIR at it for one test. Cases that change owners or switch users need root and skip
 * otherwise; forked children report back through exit status or pipes.
 */
#include "TestHome.h"
#include "platform/ApplicationHome.h"
#include "platform/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <linux/capability.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>

namespace {

constexpr uid_t kOtherUser = 65534; // nobody

// Sets XDG_RUNTIME_DIR for one test and restores it afterwards.
class RuntimeDirectory
{
public:
    // A null path unsets the variable, which is how the -1 row gets no runtime directory; an empty
    // but non-null path is still set.
    explicit RuntimeDirectory(const QString &path)
        : m_previous(qgetenv("XDG_RUNTIME_DIR")),
          m_hadPrevious(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
    {
        if (path.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path));
    }
    ~RuntimeDirectory()
    {
        if (m_hadPrevious)
            qputenv("XDG_RUNTIME_DIR", m_previous);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

private:
    QByteArray m_previous;
    bool m_hadPrevious;
};

// How a directory is made for a case: its mode, and whether another user owns it or it is a
// symbolic link to a private directory.
enum class Shape { Private, Mode0755, Mode0770, Mode0777, OtherOwner, Symlink, Missing, Relative };

// Makes the directory "<base>/dir" in the given shape; its path.
QString makeDirectory(const QString &base, Shape shape)
{
    const QString path = base + QStringLiteral("/dir");
    const QByteArray native = QFile::encodeName(path);
    switch (shape) {
    // Nothing is created; the path names a directory that does not exist.
    case Shape::Missing: return path;
    // A path not starting at the root, created nowhere.
    case Shape::Relative: return QStringLiteral("relative/run");
    case Shape::Symlink: {
        const QString target = base + QStringLiteral("/target");
        ::mkdir(QFile::encodeName(target).constData(), 0700);
        ::chmod(QFile::encodeName(target).constData(), 0700);
        // The returned path is the link itself, pointing at the private target.
        QFile::link(target, path);
        return path;
    }
    default: break;
    }
    ::mkdir(native.constData(), 0700);
    // Set by chmod for the same reason: with a umask of 022, mkdir alone could never give 0770 or
    // 0777.
    const mode_t mode = shape == Shape::Mode0755 ? 0755
            : shape == Shape::Mode0770           ? 0770
            : shape == Shape::Mode0777           ? 0777
                                                 : 0700;
    ::chmod(native.constData(), mode);
    // chown to another user works only as root; on failure the path is null.
    if (shape == Shape::OtherOwner && ::chown(native.constData(), kOtherUser, kOtherUser) != 0)
        return QString();
    return path;
}

bool needsRoot(Shape shape)
{
    return shape == Shape::OtherOwner;
}

// Waits up to the time for a descriptor to become readable.
bool readable(int fd, int timeoutMs)
{
    pollfd waiting{ fd, POLLIN, 0 };
    // poll returns how many descriptors are ready, so 1 means readable; 0 is a timeout and -1 an
    // error.
    return ::poll(&waiting, 1, timeoutMs) == 1;
}

// In a forked child: becomes the other user, keeping the right to pass any file permission check
// (so that it reaches a socket in a private directory, as a squatter with such a right would).
// False when the system does not allow it.
bool becomeOtherUserPassingPermissions()
{
    // KEEPCAPS must be set before setresuid, or leaving root clears the permitted capabilities;
    // supplementary groups are cleared first, while still root.
    if (::prctl(PR_SET_KEEPCAPS, 1) != 0 || ::setgroups(0, nullptr) != 0
        || ::setresgid(kOtherUser, kOtherUser, kOtherUser) != 0
        || ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0)
        return false;
    __user_cap_header_struct header{ _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[2] = {};
    // Only CAP_DAC_OVERRIDE, in the first 32-bit word of the set, permitted and effective at once;
    // every other capability stays off.
    data[0].permitted = data[0].effective = 1u << CAP_DAC_OVERRIDE;
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Connects a descriptor to the socket at the path; -1 on failure.
int connectTo(const QByteArray &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // qstrncpy copies at most the size of sun_path, terminating NUL included.
    qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        return -1;
    return fd;
}

// The exit status a child uses when it cannot switch user; the parent turns it into a skip.
constexpr int kChildCannotSwitchUser = 77;

} // namespace

class tst_SingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void socketLivesInThePrivateRuntimeDirectory_data();
    void socketLivesInThePrivateRuntimeDirectory();
    void refusesDirectoriesOthersCanReach_data();
    void refusesDirectoriesOthersCanReach();
    void peerOfASocketPairIsUs();
    void messagesFlowEndToEnd();
    void lineLimit_data();
    void lineLimit();
    void squattedSocketIsNeverWrittenTo();
    void connectionsFromOtherUsersAreDropped();

private:
    std::unique_ptr<TestHome> m_home;
    // New for each test, holding the directories and sockets made for it.
    std::unique_ptr<QTemporaryDir> m_scratch;
};

void tst_SingleInstance::init()
{
    m_home = std::make_unique<TestHome>();
    m_scratch = std::make_unique<QTemporaryDir>();
    QVERIFY(m_scratch->isValid());
}

void tst_SingleInstance::cleanup()
{
    m_scratch.reset();
    m_home.reset();
}

void tst_SingleInstance::socketLivesInThePrivateRuntimeDirectory_data()
{
    QTest::addColumn<int>("shape"); // -1: XDG_RUNTIME_DIR unset
    QTest::addColumn<bool>("usesIt");
    QTest::newRow("private runtime directory") << int(Shape::Private) << true;
    QTest::newRow("no runtime directory") << -1 << false;
    QTest::newRow("others may enter") << int(Shape::Mode0755) << false;
    QTest::newRow("group may write") << int(Shape::Mode0770) << false;
    QTest::newRow("another user's") << int(Shape::OtherOwner) << false;
    QTest::newRow("link to a private directory") << int(Shape::Symlink) << false;
    QTest::newRow("missing") << int(Shape::Missing) << false;
    QTest::newRow("relative") << int(Shape::Relative) << false;
}

void tst_SingleInstance::socketLivesInThePrivateRuntimeDirectory()
{
    QFETCH(int, shape);
    QFETCH(bool, usesIt);
    // Giving a directory to another user needs root, so that row skips otherwise.
    if (shape >= 0 && needsRoot(Shape(shape)) && ::geteuid() != 0)
        QSKIP("needs root to give a directory to another user");
    const QString runtime = shape < 0 ? QString() : makeDirectory(m_scratch->path(), Shape(shape));
    RuntimeDirectory environment(runtime);

    const QString path = SingleInstance::socketPath(QStringLiteral("velari-events"));
    const QString directory = QFileInfo(path).absolutePath();
    // A refused runtime directory falls back to the application's temporary path, which the checks
    // below then require to be private too.
    QCOMPARE(directory, usesIt ? runtime : ApplicationHome::temporaryPath());
    struct stat info = {};
    // lstat rather than stat, so a symbolic link is seen as a link and not as its target.
    QCOMPARE(::lstat(QFile::encodeName(directory).constData(), &info), 0);
    QVERIFY(S_ISDIR(info.st_mode));
    QCOMPARE(info.st_uid, ::geteuid());
    // No group or other bits at all: e.g. 0700 gives 0, while 0755 would give 055.
    QCOMPARE(info.st_mode & 077, 0u);
}

void tst_SingleInstance::refusesDirectoriesOthersCanReach_data()
{
    QTest::addColumn<int>("shape");
    QTest::newRow("others may enter") << int(Shape::Mode0755);
    QTest::newRow("group may write") << int(Shape::Mode0770);
    QTest::newRow("anyone may write") << int(Shape::Mode0777);
    QTest::newRow("another user's") << int(Shape::OtherOwner);
    QTest::newRow("link to a private directory") << int(Shape::Symlink);
}

void tst_SingleInstance::refusesDirectoriesOthersCanReach()
{
    QFETCH(int, shape);
    if (needsRoot(Shape(shape)) && ::geteuid() != 0)
        QSKIP("needs root to give a directory to another user");
    const QString directory = makeDirectory(m_scratch->path(), Shape(shape));
    const QString path = directory + QStringLiteral("/velari-events.socket");
    // Someone listens there already.
    QLocalServer squatter;
    // Someone listens in the refused directory, so a send that went ahead would reach them.
    QVERIFY2(squatter.listen(path), qPrintable(squatter.errorString()));

    QVERIFY(!SingleInstance::send(path, "{\"url\":\"velari://activated?code=secret\"}"));
    // Zero timeout: only asks whether a connection already arrived during the send.
    QVERIFY(!squatter.waitForNewConnection(0));

    squatter.close();
    SingleInstance instance(path);
    QCOMPARE(instance.listen(), SingleInstance::Start::Unavailable);
    // listen refuses the directory and leaves no socket file in it.
    QVERIFY(!QFile::exists(path));
}

void tst_SingleInstance::peerOfASocketPairIsUs()
{
    int pair[2];
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // Both ends of a pair belong to this process, so each reports the effective uid.
    QCOMPARE(SingleInstance::peerUid(pair[0]), std::optional<uid_t>(::geteuid()));
    QCOMPARE(SingleInstance::peerUid(pair[1]), std::optional<uid_t>(::geteuid()));
    ::close(pair[0]);
    ::close(pair[1]);
    // Not a socket, or none at all: no one.
    int pipe[2];
    QCOMPARE(::pipe(pipe), 0);
    // A pipe carries no peer credentials, and -1 is no descriptor at all; both give nullopt.
    QCOMPARE(SingleInstance::peerUid(pipe[0]), std::nullopt);
    ::close(pipe[0]);
    ::close(pipe[1]);
    QCOMPARE(SingleInstance::peerUid(-1), std::nullopt);
}

void tst_SingleInstance::messagesFlowEndToEnd()
{
    const QString path = SingleInstance::socketPath(QStringLiteral("velari-events"));
    SingleInstance running(path);
    QCOMPARE(running.listen(), SingleInstance::Start::Listening);
    QSignalSpy received(&running, &SingleInstance::messageReceived);
    SingleInstance later(path);
    // A second listen on the same path finds the first and reports AlreadyRunning instead of
    // taking the path over.
    QCOMPARE(later.listen(), SingleInstance::Start::AlreadyRunning);

    QVERIFY(SingleInstance::send(path, "{\"url\":\"velari://activated?alias=wang\"}"));
    QVERIFY(SingleInstance::send(path, "{\"push\":{\"eid\":\"20000009\"}}"));
    // Both messages arrive, in the order they were sent.
    QTRY_COMPARE(received.size(), 2);
    QCOMPARE(received.at(0).at(0).toByteArray(), "{\"url\":\"velari://activated?alias=wang\"}");
    QCOMPARE(received.at(1).at(0).toByteArray(), "{\"push\":{\"eid\":\"20000009\"}}");
}

void tst_SingleInstance::lineLimit_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("endsTheLine");
    QTest::addColumn<bool>("accepted");
    // 65536 bytes plus the newline are accepted while 65537 are not, so the limit counts the line
    // without its end.
    QTest::newRow("64 KiB") << 64 * 1024 << true << true;
    QTest::newRow("one byte more") << 64 * 1024 + 1 << true << false;
    // 1 MiB with no newline at all must end in a hang-up rather than a message.
    QTest::newRow("1 MiB without an end") << 1024 * 1024 << false << false;
}

void tst_SingleInstance::lineLimit()
{
    QFETCH(int, length);
    QFETCH(bool, endsTheLine);
    QFETCH(bool, accepted);
    const QString path = SingleInstance::socketPath(QStringLiteral("velari-events"));
    SingleInstance running(path);
    QCOMPARE(running.listen(), SingleInstance::Start::Listening);
    QSignalSpy received(&running, &SingleInstance::messageReceived);

    QLocalSocket client;
    client.connectToServer(path);
    QVERIFY(client.waitForConnected(3000));
    const QByteArray line(length, 'a');
    client.write(endsTheLine ? line + '\n' : line);
    if (accepted) {
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toByteArray(), line);
        QCOMPARE(client.state(), QLocalSocket::ConnectedState);
    } else {
        // A refused line closes the connection, and nothing is emitted for it.
        QTRY_COMPARE(client.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(received.size(), 0);
    }
    // The instance still takes ordinary messages.
    QVERIFY(SingleInstance::send(path, "{\"push\":{}}"));
    // One more message either way: 2 after an accepted line, 1 after a refused one.
    QTRY_COMPARE(received.size(), accepted ? 2 : 1);
    QCOMPARE(received.last().first().toByteArray(), "{\"push\":{}}");
}

// Another user who gets a listening socket into the place of ours receives nothing.
void tst_SingleInstance::squattedSocketIsNeverWrittenTo()
{
    if (::geteuid() != 0)
        QSKIP("needs root to act as another user");
    const QString path = makeDirectory(m_scratch->path(), Shape::Private)
            + QStringLiteral("/velari-events.socket");
    const QByteArray native = QFile::encodeName(path);

    // Bound while still root so the socket file exists at the path; the child listens on this same
    // descriptor after becoming the other user.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, native.constData(), sizeof address.sun_path);
    QCOMPARE(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    int ready[2];
    int report[2];
    // ready tells the parent the child is listening; report carries the child's byte count back.
    QCOMPARE(::pipe(ready), 0);
    QCOMPARE(::pipe(report), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The squatter: listens as the other user and tells how many bytes reached it.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kOtherUser, kOtherUser, kOtherUser) != 0
            || ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0 || ::listen(listener, 4) != 0)
            ::_exit(kChildCannotSwitchUser);
        (void)!::write(ready[1], "r", 1);
        int total = 0;
        // Waits up to 5 s for a connection, then reads until 1 s passes without data or the peer
        // closes.
        if (readable(listener, 5000)) {
            const int connection = ::accept(listener, nullptr, nullptr);
            char buffer[4096];
            while (connection >= 0 && readable(connection, 1000)) {
                const ssize_t got = ::read(connection, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                total += int(got);
            }
        }
        (void)!::write(report[1], &total, sizeof total);
        ::_exit(0);
    }
    ::close(listener);
    ::close(ready[1]);
    ::close(report[1]);
    char byte = 0;
    // Blocks until the child listens; a child that exits first gives no byte, and the send is
    // skipped.
    const bool listening = ::read(ready[0], &byte, 1) == 1;
    bool sent = false;
    if (listening)
        sent = SingleInstance::send(path, "{\"url\":\"velari://activated?code=secret\"}");
    int total = -1;
    // Blocks until the child has counted and written its total.
    const bool reported = listening && ::read(report[0], &total, sizeof total) == sizeof total;
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(report[0]);
    // Checked after waitpid, so a child that could not switch user turns the case into a skip
    // instead of a failure.
    if (WIFEXITED(status) && WEXITSTATUS(status) == kChildCannotSwitchUser)
        QSKIP("this system does not let the test act as another user");
    QVERIFY(reported);
    // send refused, and the child counted 0 bytes, so nothing was written to it.
    QVERIFY(!sent);
    QCOMPARE(total, 0);
}

// A user who can reach the socket despite its directory (with the right to pass any file
// permission check) is hung up on before anything is read.
void tst_SingleInstance::connectionsFromOtherUsersAreDropped()
{
    if (::geteuid() != 0)
        QSKIP("needs root to act as another user");
    const QString path = makeDirectory(m_scratch->path(), Shape::Private)
            + QStringLiteral("/velari-events.socket");
    SingleInstance running(path);
    QCOMPARE(running.listen(), SingleInstance::Start::Listening);
    QSignalSpy received(&running, &SingleInstance::messageReceived);

    const QByteArray native = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child == 0) {
        // Exit 0: hung up on; 1: kept open; 2: could not connect.
        if (!becomeOtherUserPassingPermissions())
            ::_exit(kChildCannotSwitchUser);
        const int fd = connectTo(native);
        if (fd < 0)
            ::_exit(2);
        const char message[] = "{\"url\":\"velari://activated?alias=intruder\"}\n";
        (void)!::write(fd, message, sizeof message - 1);
        char buffer[16];
        // Hung up means readable with a read of 0 or less; 5 s of silence counts as kept open.
        const bool hungUp = readable(fd, 5000) && ::read(fd, buffer, sizeof buffer) <= 0;
        ::_exit(hungUp ? 0 : 1);
    }
    int status = 0;
    bool exited = false;
    const auto reaped
            = [&] { return exited = exited || ::waitpid(child, &status, WNOHANG) == child; };
    // Polls with the event loop running, so the server in this thread can accept and drop the
    // child's connection meanwhile; a blocking waitpid would stall it.
    QTRY_VERIFY_WITH_TIMEOUT(reaped(), 10000);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kChildCannotSwitchUser)
        QSKIP("this system does not let the test act as another user");
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    // One more turn of the event loop, so anything the server had read would have been emitted by
    // now.
    QCoreApplication::processEvents();
    QCOMPARE(received.size(), 0);
    // Our own user still gets through.
    QVERIFY(SingleInstance::send(path, "{\"push\":{}}"));
    QTRY_COMPARE(received.size(), 1);
}

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"
