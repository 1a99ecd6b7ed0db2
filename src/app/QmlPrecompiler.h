#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class QQmlComponent;
class QQmlEngine;

// Compiles QML files on the engine's loader thread while the caller goes on, so that a later load
// of the same files finds them compiled. A file that fails is done too: its load reports why.
class QmlPrecompiler : public QObject
{
    Q_OBJECT
public:
    QmlPrecompiler(QQmlEngine &engine, const QList<QUrl> &urls, QObject *parent = nullptr);
    ~QmlPrecompiler() override;

    bool isDone() const;
    // Runs `then` once every file is compiled: at once when they are, else from the event loop.
    void whenDone(std::function<void()> then);

private:
    void check();

    std::vector<std::unique_ptr<QQmlComponent>> m_components;
    std::vector<std::function<void()>> m_waiting;
};
