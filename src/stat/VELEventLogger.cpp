/*
 * Fans each logging call out to both VELMobileStat and the in-memory analytics recorder, after a
 * one-time start that configures both. The start guard is process-wide, so later starts are
 * ignored until resetForTesting clears it.
 */
#include "VELEventLogger.h"

#include "VELAnalyticsSDK.h"
#include "VELMobileStat.h"

#include "platform/ApplicationInfo.h"

#include <atomic>

namespace {

std::atomic<bool> g_started{ false };

} // namespace

// Maps the caller's report policy to the analytics code: 1 stays 1, 3 becomes 5, and every other
// value becomes 0.
int VELEventLogger::analyticsPolicyCode(int reportPolicy)
{
    switch (reportPolicy) {
    case 1: return 1;
    case 3: return 5;
    }
    return 0;
}

void VELEventLogger::startWithAppKey(const QString &appKey, const QString &appName,
                                     const QString &analyticsAppKey,
                                     const QString &analyticsChannel, int reportPolicy)
{
    // exchange sets the flag and returns its old value in one step, so only the first of several
    // concurrent starts goes on.
    if (g_started.exchange(true))
        return;
    VELMobileStat::startWithAppkey(appKey, appName);
    QString channel = ApplicationInfo::publishChannel();
    // The published channel takes precedence; the channel passed in applies only when none is
    // published.
    if (channel.isEmpty())
        channel = analyticsChannel;
    VELAnalyticsSDK::sharedInstance().startWithAppkey(analyticsAppKey,
                                                      analyticsPolicyCode(reportPolicy), channel);
}

void VELEventLogger::setUserID(const QString &userId, const QString &token)
{
    VELMobileStat::bindUser(userId, token);
}

void VELEventLogger::unbindUser()
{
    VELMobileStat::unBindUser();
}

void VELEventLogger::event(const QString &name, const QString &label)
{
    VELMobileStat::event(name, label);
    VELAnalyticsSDK::sharedInstance().event(name, label);
}

void VELEventLogger::event(const QString &name)
{
    VELMobileStat::event(name);
    VELAnalyticsSDK::sharedInstance().event(name);
}

void VELEventLogger::beginEvent(const QString &name)
{
    VELMobileStat::beginEvent(name);
    VELAnalyticsSDK::sharedInstance().beginEvent(name);
}

void VELEventLogger::endEvent(const QString &name)
{
    VELMobileStat::endEvent(name);
    VELAnalyticsSDK::sharedInstance().endEvent(name);
}

void VELEventLogger::resetForTesting()
{
    g_started = false;
}
