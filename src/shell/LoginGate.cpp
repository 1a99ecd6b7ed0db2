#include "LoginGate.h"

#include "EVBaseViewController.h"
#include "NotificationNames.h"

#include "platform/NotificationCenter.h"

LoginGate::LoginGate(QObject *parent) : QObject(parent) { }

LoginGate::~LoginGate()
{
    close();
}

void LoginGate::open(std::function<void()> then, bool backToHotWhenDismiss)
{
    close();
    m_then = std::move(then);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, kNotificationLoginFinishedKey, [this](const Notification &) {
        const std::function<void()> then = std::exchange(m_then, {});
        close();
        if (then)
            then();
    });
    center.addObserver(this, kNotificationLoginCancelledKey,
                       [this](const Notification &) { close(); });
    EVBaseViewController::showLoginControllerBackToHotWhenDismiss(backToHotWhenDismiss);
}

void LoginGate::close()
{
    m_then = nullptr;
    NotificationCenter::defaultCenter().removeObserver(this);
}
