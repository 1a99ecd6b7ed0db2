#pragma once

#include <QObject>

#include <atomic>
#include <functional>

class QQuickWindow;

// The first frame a window puts on screen once `shown` holds: how long a launch took as its user
// saw it. `shown` is asked while the scene is synchronised, when the window's items may be read
// from whatever thread renders.
class FirstContentFrame : public QObject
{
    Q_OBJECT
public:
    FirstContentFrame(QQuickWindow *window, std::function<bool()> shown, QObject *parent = nullptr);

signals:
    // Once, on the GUI thread.
    void frameShown();

private:
    std::function<bool()> m_shown;
    std::atomic<bool> m_inFrame{ false };
    QMetaObject::Connection m_synchronized;
    QMetaObject::Connection m_swapped;
};
