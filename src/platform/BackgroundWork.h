#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <type_traits>

// Work done ahead for the interface, such as pictures decoded before they are shown: on threads
// of its own that give way to the interface's thread and the QML loader's whenever they compete
// for a processor, and run at full speed when one is free.
namespace BackgroundWork {

QThreadPool &pool();
// Lowers the calling pool thread's priority the first time it runs work.
void yieldToForeground();

// Runs `work` on the pool, never on the caller's thread: a wait for its result blocks until a
// pool thread has run it.
template<typename Work>
QFuture<std::invoke_result_t<Work>> run(Work work)
{
    using Result = std::invoke_result_t<Work>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    pool().start([promise, work = std::move(work)]() mutable {
        yieldToForeground();
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

} // namespace BackgroundWork
