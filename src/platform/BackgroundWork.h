#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

// Work done ahead for the interface, such as pictures drawn before they are shown. Background
// work runs on threads of its own that give way to the interface's thread and the QML loader's
// whenever they compete for a processor, and at full speed when one is free; work whose result
// is the next thing shown runs on the shared pool at full priority. Background work still queued
// when the application quits is dropped.
namespace BackgroundWork {

enum class Priority { Background, Foreground };

QThreadPool &pool();

namespace detail {
// Lowers the calling pool thread's priority the first time it runs work.
void yieldToForeground();
} // namespace detail

// The result of work started with `run`. Asked for before a pool thread has taken the work, it
// is made on the asking thread at that thread's priority; once taken, it is waited for.
template<typename Result>
class Job
{
public:
    Job() = default;
    bool isValid() const { return bool(m_state); }
    Result result() const
    {
        if (!m_state->taken.exchange(true))
            m_state->make();
        return m_state->promise.future().result();
    }

private:
    struct State
    {
        std::atomic<bool> taken{ false };
        std::function<Result()> work;
        QPromise<Result> promise;

        void make()
        {
            promise.addResult(work());
            promise.finish();
        }
    };
    explicit Job(std::shared_ptr<State> state) : m_state(std::move(state)) { }
    std::shared_ptr<State> m_state;

    template<typename Work>
    friend auto run(Work work, Priority priority);
};

// Background work must start no threads: a thread started from a pool thread would keep its
// lower priority (Qt's own, for converting a large picture, say).
template<typename Work>
auto run(Work work, Priority priority = Priority::Background)
{
    using Result = std::invoke_result_t<Work>;
    using State = typename Job<Result>::State;
    auto state = std::make_shared<State>();
    state->work = std::move(work);
    state->promise.start();
    QThreadPool &threads
            = priority == Priority::Background ? pool() : *QThreadPool::globalInstance();
    threads.start([state, priority] {
        if (state->taken.exchange(true))
            return;
        if (priority == Priority::Background)
            detail::yieldToForeground();
        state->make();
    });
    return Job<Result>(state);
}

} // namespace BackgroundWork
