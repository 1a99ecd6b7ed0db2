#include "NavigationController.h"

NavigationController::NavigationController(EVBaseViewController *root, QObject *parent)
    : QObject(parent)
{
    root->setParent(this);
    m_screens.append(root);
}

namespace {

NavigationController::Transition slideOr(bool animated)
{
    return animated ? NavigationController::Transition::Standard
                    : NavigationController::Transition::Immediate;
}

} // namespace

void NavigationController::push(EVBaseViewController *screen, bool animated)
{
    push(screen, slideOr(animated));
}

void NavigationController::push(EVBaseViewController *screen, Transition transition)
{
    screen->setParent(this);
    m_screens.append(screen);
    emit pushed(screen, transition);
    emit depthChanged();
}

void NavigationController::pop(bool animated)
{
    pop(slideOr(animated));
}

void NavigationController::pop(Transition transition)
{
    if (m_screens.size() <= 1)
        return;
    m_popped.append(m_screens.takeLast());
    emit poppedTo(depth(), transition);
    emit depthChanged();
}

void NavigationController::popToRoot(bool animated)
{
    if (m_screens.size() <= 1)
        return;
    while (m_screens.size() > 1)
        m_popped.append(m_screens.takeLast());
    emit poppedTo(1, slideOr(animated));
    emit depthChanged();
}

void NavigationController::releaseScreen(EVBaseViewController *screen)
{
    if (m_popped.removeOne(screen))
        screen->deleteLater();
}
