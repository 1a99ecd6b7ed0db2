/*
 * Emits frameShown once, for the first frame swapped after a scene synchronisation in which
 * `shown` returned true, and then drops both of its window connections.
 */
#include "FirstContentFrame.h"

#include <QQuickWindow>

FirstContentFrame::FirstContentFrame(QQuickWindow *window, std::function<bool()> shown,
                                     QObject *parent)
    : QObject(parent), m_shown(std::move(shown))
{
    m_synchronized = connect(
            window, &QQuickWindow::afterSynchronizing, this,
            [this] {
                // Runs on whatever thread renders. The flag is atomic because the swap handler
                // reads and clears it, and once it is set `shown` is not asked again.
                if (!m_inFrame && m_shown())
                    m_inFrame = true;
            },
            Qt::DirectConnection);
    m_swapped = connect(
            window, &QQuickWindow::frameSwapped, this,
            [this] {
                // exchange clears the flag in the same step that reads it, so a swap with no
                // marked synchronisation before it is ignored.
                if (!m_inFrame.exchange(false))
                    return;
                disconnect(m_synchronized);
                disconnect(m_swapped);
                // Queued, so receivers get the signal on this object's thread rather than the
                // rendering thread.
                QMetaObject::invokeMethod(this, &FirstContentFrame::frameShown,
                                          Qt::QueuedConnection);
            },
            Qt::DirectConnection);
}
