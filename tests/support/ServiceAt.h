#pragma once

#include "api/VELHosts.h"
#include "api/VELService.h"

// Every host of the service at one base URL (a test server).
inline void pointServiceAt(const QString &base)
{
    VELHosts::setOverride(base, base);
    VELService::sharedInstance().setApiBaseUrlString(base);
}
