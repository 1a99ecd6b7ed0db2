#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcTermination, "velari.platform.termination")

constexpr int kSignals[] = { SIGHUP, SIGINT, SIGTERM };

// The handler's end of the pair; one process, one pair.
int g_writeEnd = -1;

void onSignal(int number)
{
    const unsigned char byte = static_cast<unsigned char>(number);
    const int saved = errno;
    // Only async-signal-safe calls here; a full pipe already holds a quit.
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

std::unique_ptr<TerminationSignals> TerminationSignals::quitOnTermination()
{
    if (g_writeEnd >= 0)
        return nullptr;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
        qCWarning(lcTermination, "No socket pair for the termination signals");
        return nullptr;
    }
    std::unique_ptr<TerminationSignals> watcher(new TerminationSignals);
    g_writeEnd = ends[1];
    watcher->m_notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, watcher.get());
    connect(watcher->m_notifier, &QSocketNotifier::activated, watcher.get(),
            &TerminationSignals::readSignal);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Once caught, the next one is the system's again: a quit that hangs can still be ended.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int number : kSignals)
        ::sigaction(number, &action, nullptr);
    return watcher;
}

TerminationSignals::~TerminationSignals()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int number : kSignals)
        ::sigaction(number, &action, nullptr);
    const int readEnd = int(m_notifier->socket());
    delete m_notifier;
    ::close(readEnd);
    ::close(g_writeEnd);
    g_writeEnd = -1;
}

void TerminationSignals::readSignal()
{
    unsigned char byte = 0;
    if (::read(int(m_notifier->socket()), &byte, 1) != 1)
        return;
    qCInfo(lcTermination, "Quitting on signal %d", int(byte));
    QCoreApplication::quit();
}
