/*
 * Starts one asynchronous component per URL on the given engine and owns them for its lifetime.
 * Each status change re-checks whether any component is still loading. Once none is, the queued
 * callbacks run on a later turn of the event loop. A failed component counts as done, because only
 * isLoading() is consulted.
 */
#include "QmlPrecompiler.h"

#include <QQmlComponent>

#include <algorithm>

QmlPrecompiler::QmlPrecompiler(QQmlEngine &engine, const QList<QUrl> &urls, QObject *parent)
    : QObject(parent)
{
    for (const QUrl &url : urls) {
        auto component = std::make_unique<QQmlComponent>(&engine, url, QQmlComponent::Asynchronous);
        connect(component.get(), &QQmlComponent::statusChanged, this, &QmlPrecompiler::check);
        // Owning each component keeps it, and its statusChanged connection, alive as long as the
        // precompiler.
        m_components.push_back(std::move(component));
    }
}

QmlPrecompiler::~QmlPrecompiler() = default;

bool QmlPrecompiler::isDone() const
{
    return std::none_of(m_components.begin(), m_components.end(),
                        [](const auto &component) { return component->isLoading(); });
}

void QmlPrecompiler::whenDone(std::function<void()> then)
{
    // Already done: `then` runs synchronously inside this call, not from the event loop.
    if (isDone())
        then();
    else
        m_waiting.push_back(std::move(then));
}

void QmlPrecompiler::check()
{
    if (!isDone() || m_waiting.empty())
        return;
    // Not from inside the loader's report: what waits may load QML itself.
    QMetaObject::invokeMethod(
            this,
            [this] {
                // exchange empties the list before any callback runs. A callback that calls
                // whenDone again therefore runs at once, since all files are done, and is not run
                // twice here.
                for (const std::function<void()> &then : std::exchange(m_waiting, {}))
                    then();
            },
            Qt::QueuedConnection);
}
