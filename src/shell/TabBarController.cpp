/*
 * Keeps the window's screens: a navigation stack per tab, modal stacks over them and a queue of
 * alerts. Each change that can alter the frontmost screen ends in updateVisibleController(): a tab
 * switch, a push or pop in a watched stack, or a modal shown or dismissed. m_modals and
 * m_onDismiss are parallel lists, so an index into one names the other's entry.
 */
#include "TabBarController.h"

TabBarController::TabBarController(const QList<Tab> &tabs, QObject *parent) : QObject(parent)
{
    for (const Tab &tab : tabs) {
        auto *navigation = new NavigationController(tab.root, this);
        connect(navigation, &NavigationController::depthChanged, this,
                &TabBarController::tabBarHiddenChanged);
        watch(navigation);
        m_tabs.append(navigation);
        m_titles.append(tab.title);
        m_imageKeys.append(tab.imageKey);
        // Only the first tab starts as shown, matching the initial m_selectedIndex of 0.
        m_shown.append(m_shown.isEmpty());
    }
    updateVisibleController();
}

void TabBarController::watch(NavigationController *navigation)
{
    connect(navigation, &NavigationController::depthChanged, this,
            &TabBarController::updateVisibleController);
}

EVBaseViewController *TabBarController::visibleController() const
{
    const NavigationController *navigation
            = modalController() ? modalController() : selectedController();
    return navigation ? navigation->topController() : nullptr;
}

void TabBarController::updateVisibleController()
{
    EVBaseViewController *visible = visibleController();
    // A change that leaves the same screen on top tells no one, so a push in a tab hidden behind a
    // modal is silent.
    if (visible == m_visible)
        return;
    // m_visible is a QPointer, so a screen destroyed since it was shown reads as null and is
    // skipped.
    if (m_visible)
        m_visible->setViewVisible(false);
    m_visible = visible;
    if (visible)
        visible->setViewVisible(true);
}

QList<QObject *> TabBarController::tabObjects() const
{
    return QList<QObject *>(m_tabs.cbegin(), m_tabs.cend());
}

void TabBarController::setSelectedIndex(int index)
{
    if (index == m_selectedIndex || index < 0 || index >= m_tabs.size())
        return;
    m_selectedIndex = index;
    m_shown[index] = true;
    emit selectedIndexChanged();
    emit tabBarHiddenChanged();
    updateVisibleController();
}

bool TabBarController::isTabBarHidden() const
{
    const NavigationController *navigation = selectedController();
    const EVBaseViewController *top = navigation ? navigation->topController() : nullptr;
    // The depth() > 1 check keeps the bar for a tab's root screen even if that screen asks to hide
    // it.
    return top && navigation->depth() > 1 && top->hidesBottomBarWhenPushed();
}

void TabBarController::presentModal(EVBaseViewController *screen, std::function<void()> onDismiss)
{
    auto *navigation = new NavigationController(screen, this);
    watch(navigation);
    m_ownedModals.insert(navigation);
    m_modals.append(navigation);
    m_onDismiss.append(std::move(onDismiss));
    emit modalChanged();
    updateVisibleController();
}

void TabBarController::presentModal(NavigationController *kept, std::function<void()> onDismiss)
{
    if (!kept || m_modals.contains(kept))
        return;
    watch(kept);
    // Its owner may let it go while it shows.
    connect(kept, &QObject::destroyed, this, [this, kept] {
        // The stack is found by index so that its dismiss callback is dropped with it; that
        // callback is not called.
        const qsizetype index = m_modals.indexOf(kept);
        if (index < 0)
            return;
        m_modals.removeAt(index);
        m_onDismiss.removeAt(index);
        emit modalChanged();
        updateVisibleController();
    });
    m_modals.append(kept);
    m_onDismiss.append(std::move(onDismiss));
    emit modalChanged();
    updateVisibleController();
}

void TabBarController::dismissModal()
{
    if (m_modals.isEmpty())
        return;
    NavigationController *navigation = m_modals.takeLast();
    // Only stacks made by the screen overload are deleted; a kept stack just loses its connections
    // to this controller, so a later showing does not watch it twice.
    if (m_ownedModals.remove(navigation))
        navigation->deleteLater();
    else
        disconnect(navigation, nullptr, this, nullptr);
    // The callback runs last, after the new frontmost screen has been told it is visible.
    const std::function<void()> done = m_onDismiss.takeLast();
    emit modalChanged();
    updateVisibleController();
    if (done)
        done();
}

void TabBarController::presentAlert(VELAlert *alert)
{
    // The alert becomes a child of this controller, and QML shows the first queued alert, so each
    // finished alert reveals the next.
    alert->setParent(this);
    m_alerts.append(alert);
    connect(alert, &VELAlert::finished, this, [this, alert] {
        m_alerts.removeOne(alert);
        alert->deleteLater();
        emit alertsChanged();
    });
    emit alertsChanged();
}
