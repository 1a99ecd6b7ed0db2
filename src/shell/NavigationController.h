#pragma once

#include "EVBaseViewController.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// A stack of screens, root first. It owns them; a popped screen stays until its view has gone
// (the view says so with releaseScreen()), else until the stack goes. The QML StackView follows
// the signals.
class NavigationController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the tab container")
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    Q_PROPERTY(EVBaseViewController *topController READ topController NOTIFY depthChanged)
    Q_PROPERTY(int transitionMilliseconds READ transitionMilliseconds CONSTANT)

public:
    // How the stack's view goes to its new top: at once, with the standard slide, or with one of
    // the vertical moves some screens ask for (the whole view moves, its navigation bar with it),
    // or fading in over the old one.
    enum class Transition { Immediate, Standard, MoveInFromTop, RevealFromBottom, Fade };
    Q_ENUM(Transition)
    // How long the vertical moves and the fade take.
    static constexpr int kTransitionMilliseconds = 500;

    explicit NavigationController(EVBaseViewController *root, QObject *parent = nullptr);

    int depth() const { return int(m_screens.size()); }
    EVBaseViewController *rootController() const { return m_screens.value(0); }
    EVBaseViewController *topController() const
    {
        return m_screens.isEmpty() ? nullptr : m_screens.last();
    }
    QList<EVBaseViewController *> screens() const { return m_screens; }

    void push(EVBaseViewController *screen, bool animated = true);
    void push(EVBaseViewController *screen, Transition transition);
    // The root stays.
    Q_INVOKABLE void pop(bool animated = true);
    void pop(Transition transition);
    void popToRoot(bool animated = true);
    // The view of a popped screen has gone.
    Q_INVOKABLE void releaseScreen(EVBaseViewController *screen);
    int transitionMilliseconds() const { return kTransitionMilliseconds; }

signals:
    void pushed(EVBaseViewController *screen, NavigationController::Transition transition);
    void poppedTo(int depth, NavigationController::Transition transition);
    void depthChanged();

private:
    QList<EVBaseViewController *> m_screens;
    QList<EVBaseViewController *> m_popped;
};
