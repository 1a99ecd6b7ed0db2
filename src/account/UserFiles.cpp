#include "UserFiles.h"

#include "storage/VELFileCache.h"
#include "storage/VELSettings.h"

void UserFiles::forget()
{
    VELFileCache::saveMyParticipateEventsFileStr(QString());
    VELFileCache::saveMyWishEventsFileStr(QString());
    VELFileCache::saveMyProfileFileStr(QString());
    VELFileCache::saveMyTicketsFileStr(QString());
    // Not known for the next account until the reminder screen reads the service's.
    VELSettings::sharedInstance().setNotificationType(-1);
}
