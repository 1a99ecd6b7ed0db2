#pragma once

#include <QObject>

#include <atomic>
#include <optional>

// Whether the device has a network, and whether it is on a local wireless link. Reads Qt's
// network information once watchSystem() has loaded a backend, else the up, non-loopback
// interfaces (wireless when the interface is Wi-Fi). Tests set the answer. Any thread may read it.
class Reachability : public QObject
{
    Q_OBJECT
public:
    enum class Status { NotReachable = 0, ViaWWAN = 1, ViaWiFi = 2 };
    Q_ENUM(Status)

    static Reachability &sharedInstance();
    Reachability();

    Status currentStatus() const;
    bool isReachable() const { return currentStatus() != Status::NotReachable; }
    // Fixes the answer (tests); an empty optional returns to the system's.
    void setOverride(std::optional<Status> status);
    // Loads the system's backend (a plugin that talks over the system bus) and follows its
    // changes. The application does it once its first screen is up, off the launch's path;
    // until then the interfaces answer. On the main thread; later calls do nothing.
    void watchSystem();

signals:
    void reachabilityChanged();

private:
    Status systemStatus() const;
    std::atomic<int> m_override{ -1 };
    std::atomic<bool> m_watching{ false }; // the backend is loaded (or none would load)
};
