/*
 * Chooses the network status from a test override, then Qt's network information once watchSystem
 * has run, then the interface list. Both fields are atomics, so any thread may read them.
 * setOverride always emits reachabilityChanged, and the backend's changes are forwarded to it.
 */
#include "Reachability.h"

#include "SharedInstances.h"

#include <QNetworkInformation>
#include <QNetworkInterface>

Reachability &Reachability::sharedInstance()
{
    return SharedInstance<Reachability>::get();
}

Reachability::Reachability() = default;

void Reachability::watchSystem()
{
    if (m_watching.load())
        return;
    // Sampling before and after lets listeners hear of a change that the switch to the backend
    // causes. m_watching is set even if no backend loads; systemStatus then finds no instance and
    // keeps reading interfaces.
    const Status before = systemStatus();
    if (QNetworkInformation::loadDefaultBackend() && QNetworkInformation::instance())
        connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
                &Reachability::reachabilityChanged);
    m_watching.store(true);
    if (systemStatus() != before)
        emit reachabilityChanged();
}

Reachability::Status Reachability::currentStatus() const
{
    // -1 means no override; otherwise it holds the Status value.
    const int fixed = m_override.load();
    if (fixed >= 0)
        return Status(fixed);
    return systemStatus();
}

void Reachability::setOverride(std::optional<Status> status)
{
    m_override.store(status ? int(*status) : -1);
    emit reachabilityChanged();
}

Reachability::Status Reachability::systemStatus() const
{
    QNetworkInformation *information
            = m_watching.load() ? QNetworkInformation::instance() : nullptr;
    if (information) {
        if (information->reachability() == QNetworkInformation::Reachability::Online)
            return information->transportMedium() == QNetworkInformation::TransportMedium::WiFi
                    ? Status::ViaWiFi
                    : Status::ViaWWAN;
        // A known state other than online, e.g. disconnected, counts as not reachable; only
        // Unknown falls through to the interfaces.
        if (information->reachability() != QNetworkInformation::Reachability::Unknown)
            return Status::NotReachable;
    }
    // No backend (no system bus here): an interface that is up and not loopback.
    Status status = Status::NotReachable;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp)
            || !flags.testFlag(QNetworkInterface::IsRunning)
            || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        // A running Wi-Fi interface wins at once; any other usable one gives ViaWWAN.
        if (interface.type() == QNetworkInterface::Wifi)
            return Status::ViaWiFi;
        status = Status::ViaWWAN;
    }
    return status;
}
