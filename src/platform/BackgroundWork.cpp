#include "BackgroundWork.h"

#include <sys/resource.h>
#include <unistd.h>

namespace BackgroundWork {

namespace {

// A weight of about a tenth of the interface's when both want a processor.
constexpr int kNiceness = 10;

} // namespace

QThreadPool &pool()
{
    static QThreadPool threads;
    return threads;
}

void yieldToForeground()
{
    // Linux keeps a niceness for each thread; once lowered it cannot be raised again, which is
    // why only this pool's threads lower theirs.
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    const pid_t thread = ::gettid();
    ::setpriority(PRIO_PROCESS, id_t(thread),
                  qMax(::getpriority(PRIO_PROCESS, id_t(thread)), kNiceness));
}

} // namespace BackgroundWork
