#include "BackgroundWork.h"

#include <QCoreApplication>

#include <sys/resource.h>
#include <unistd.h>

namespace BackgroundWork {

namespace {

// A weight of about a tenth of the interface's when both want a processor.
constexpr int kNiceness = 10;

// Nothing of it runs once the application is going: what is queued is dropped (a later ask makes
// it on the asking thread), what runs is waited for.
void drain()
{
    pool().clear();
    pool().waitForDone();
}

} // namespace

QThreadPool &pool()
{
    static QThreadPool threads;
    static const bool drainedAtTheEnd = [] {
        // Before the application's windows and fonts go, whether or not its event loop ran.
        qAddPostRoutine(drain);
        if (auto *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, drain);
        return true;
    }();
    Q_UNUSED(drainedAtTheEnd);
    return threads;
}

namespace detail {

void yieldToForeground()
{
    // Linux keeps a niceness for each thread, and a thread started from one inherits it; once
    // lowered it cannot be raised again. Only this pool's threads lower theirs.
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    const pid_t thread = ::gettid();
    ::setpriority(PRIO_PROCESS, id_t(thread),
                  qMax(::getpriority(PRIO_PROCESS, id_t(thread)), kNiceness));
}

} // namespace detail

} // namespace BackgroundWork
