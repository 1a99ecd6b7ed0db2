#pragma once

#include <atomic>

// Whether the statistics host takes statistics; kept in the preferences, read once. The check
// answers on the main thread while uploads read the flag on the network queue.
class VELStatConfig
{
public:
    static VELStatConfig &localConfig();
    VELStatConfig();

    bool serviceAvailable() const { return m_serviceAvailable.load(); }
    // Stores the flag and flushes the preferences.
    void setServiceAvailable(bool available);

private:
    std::atomic<bool> m_serviceAvailable;
};
