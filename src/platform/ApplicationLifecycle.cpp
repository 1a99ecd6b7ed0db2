/*
 * Posts the platform's application notifications through the default notification center. Each
 * change of a window's visibility becomes a move between active and hidden, and stateChanged turns
 * that move into the notifications it means.
 */
#include "ApplicationLifecycle.h"

#include "NotificationCenter.h"

#include <QCoreApplication>

namespace {

void post(const QString &name, const QVariantMap &userInfo = {})
{
    NotificationCenter::defaultCenter().postNotification(name, userInfo);
}

bool inBackground(Qt::ApplicationState state)
{
    return state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
}

} // namespace

Qt::ApplicationState ApplicationLifecycle::stateOf(QWindow::Visibility visibility)
{
    // A desktop window is in use while it shows, whichever window has the keyboard: focus moving
    // between windows is not a new launch, and a window without a window manager never gets it.
    return visibility == QWindow::Hidden || visibility == QWindow::Minimized
            ? Qt::ApplicationHidden
            : Qt::ApplicationActive;
}

void ApplicationLifecycle::install(QWindow *window)
{
    auto *app = QCoreApplication::instance();
    if (!app || !window)
        return;
    // The last state is shared by every copy of the lambda and starts as inactive, so the first
    // call from install posts either did-become-active or did-enter-background.
    auto last = std::make_shared<Qt::ApplicationState>(Qt::ApplicationInactive);
    const auto follow = [last](QWindow::Visibility visibility) {
        const Qt::ApplicationState state = stateOf(visibility);
        stateChanged(*last, state);
        *last = state;
    };
    QObject::connect(window, &QWindow::visibilityChanged, app, follow);
    // Called once by hand so that the window's present state is posted now rather than at its next
    // change.
    follow(window->visibility());
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { post(kWillTerminate); });
}

void ApplicationLifecycle::finishLaunching(const QVariantMap &options)
{
    post(kDidFinishLaunching, options);
}

void ApplicationLifecycle::stateChanged(Qt::ApplicationState from, Qt::ApplicationState to)
{
    // For example, active to hidden posts will-resign-active then did-enter-background, and hidden
    // to active posts will-enter-foreground then did-become-active.
    if (from == to)
        return;
    if (from == Qt::ApplicationActive)
        post(kWillResignActive);
    if (!inBackground(from) && inBackground(to))
        post(kDidEnterBackground);
    if (inBackground(from) && !inBackground(to))
        post(kWillEnterForeground);
    if (to == Qt::ApplicationActive)
        post(kDidBecomeActive);
}
