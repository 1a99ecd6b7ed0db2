#pragma once

#include "NavigationController.h"

#include "VELAlert.h"
#include <QPointer>

#include <QList>
#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The window's root: tabs of navigation stacks, one of them selected, modal stacks over them,
// and the alerts and action sheets waiting to be answered.
class TabBarController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")
    Q_PROPERTY(QList<QObject *> tabs READ tabObjects CONSTANT)
    Q_PROPERTY(QStringList titles READ titles CONSTANT)
    Q_PROPERTY(QStringList imageKeys READ imageKeys CONSTANT)
    Q_PROPERTY(
            int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(bool tabBarHidden READ isTabBarHidden NOTIFY tabBarHiddenChanged)
    Q_PROPERTY(QList<bool> shownTabs READ shownTabs NOTIFY selectedIndexChanged)
    Q_PROPERTY(NavigationController *modalController READ modalController NOTIFY modalChanged)
    Q_PROPERTY(VELAlert *currentAlert READ currentAlert NOTIFY alertsChanged)

public:
    struct Tab
    {
        EVBaseViewController *root;
        QString title;
        QString imageKey;
    };
    explicit TabBarController(const QList<Tab> &tabs, QObject *parent = nullptr);

    QList<NavigationController *> viewControllers() const { return m_tabs; }
    QList<QObject *> tabObjects() const;
    QStringList titles() const { return m_titles; }
    QStringList imageKeys() const { return m_imageKeys; }
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    NavigationController *selectedController() const { return m_tabs.value(m_selectedIndex); }
    // Whether each tab has been selected yet: a tab's screens are made when it first shows.
    QList<bool> shownTabs() const { return m_shown; }
    // The screen on top of the selected tab asked for the whole window.
    bool isTabBarHidden() const;

    // A screen shown modally in a navigation stack of its own, over everything.
    void presentModal(EVBaseViewController *screen, std::function<void()> onDismiss = {});
    // A stack kept by its owner between showings: dismissing it does not delete it, and a stack
    // already shown is not shown twice.
    void presentModal(NavigationController *kept, std::function<void()> onDismiss = {});
    Q_INVOKABLE void dismissModal();
    NavigationController *modalController() const
    {
        return m_modals.isEmpty() ? nullptr : m_modals.last();
    }

    // Takes the alert; it leaves when a button is pressed.
    void presentAlert(VELAlert *alert);
    VELAlert *currentAlert() const { return m_alerts.isEmpty() ? nullptr : m_alerts.first(); }

    // The screen the window shows: the top of the modal stack, else of the selected tab.
    EVBaseViewController *visibleController() const;

signals:
    void selectedIndexChanged();
    void tabBarHiddenChanged();
    void modalChanged();
    void alertsChanged();

private:
    void watch(NavigationController *navigation);
    // Tells the screens that were hidden and shown by the last change.
    void updateVisibleController();

    QPointer<EVBaseViewController> m_visible;
    QList<NavigationController *> m_tabs;
    QStringList m_titles;
    QStringList m_imageKeys;
    int m_selectedIndex = 0;
    QList<bool> m_shown;
    QList<NavigationController *> m_modals;
    QList<std::function<void()>> m_onDismiss;
    // The stacks made here for a screen; a kept stack belongs to whoever presented it.
    QSet<const NavigationController *> m_ownedModals;
    QList<VELAlert *> m_alerts;
};
