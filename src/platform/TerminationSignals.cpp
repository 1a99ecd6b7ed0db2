#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcTermination, "velari.platform.termination")

constexpr int kSignals[] = { SIGHUP, SIGINT, SIGTERM };
constexpr int kSignalCount = int(std::size(kSignals));

// The handler's end of the pair; one process, one pair.
std::atomic<int> g_writeEnd{ -1 };
static_assert(std::atomic<int>::is_always_lock_free);
// What each signal did before, restored when the watch ends.
struct sigaction g_before[kSignalCount];
bool g_caught[kSignalCount];

void onSignal(int number)
{
    const int saved = errno;
    // The next one, of whichever kind, is the system's again: a quit that hangs can be ended.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (int i = 0; i < kSignalCount; ++i)
        if (g_caught[i])
            ::sigaction(kSignals[i], &fallback, nullptr);
    const unsigned char byte = static_cast<unsigned char>(number);
    // Only async-signal-safe calls here; a full pipe already holds a quit.
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd.load(), &byte, 1);
    errno = saved;
}

} // namespace

std::unique_ptr<TerminationSignals> TerminationSignals::quitOnTermination()
{
    if (g_writeEnd.load() >= 0)
        return nullptr;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
        qCWarning(lcTermination, "No socket pair for the termination signals");
        return nullptr;
    }
    std::unique_ptr<TerminationSignals> watcher(new TerminationSignals);
    g_writeEnd.store(ends[1]);
    watcher->m_notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, watcher.get());
    connect(watcher->m_notifier, &QSocketNotifier::activated, watcher.get(),
            &TerminationSignals::readSignal);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int number : kSignals)
        sigaddset(&action.sa_mask, number);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < kSignalCount; ++i) {
        ::sigaction(kSignals[i], nullptr, &g_before[i]);
        // A signal the starter chose to ignore (nohup, a background job) stays ignored.
        g_caught[i] = g_before[i].sa_handler != SIG_IGN;
        if (g_caught[i])
            ::sigaction(kSignals[i], &action, nullptr);
    }
    return watcher;
}

TerminationSignals::~TerminationSignals()
{
    for (int i = 0; i < kSignalCount; ++i)
        if (g_caught[i])
            ::sigaction(kSignals[i], &g_before[i], nullptr);
    const int readEnd = int(m_notifier->socket());
    delete m_notifier;
    ::close(readEnd);
    ::close(g_writeEnd.exchange(-1));
}

void TerminationSignals::readSignal()
{
    unsigned char byte = 0;
    if (::read(int(m_notifier->socket()), &byte, 1) != 1)
        return;
    qCInfo(lcTermination, "Quitting on signal %d", int(byte));
    QCoreApplication::quit();
}
