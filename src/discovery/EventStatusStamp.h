#pragma once

#include "api/VELEvent.h"
#include "theme/VELSkinKeys.h"

// The stamp over an event the user wishes or participates in: its skin key, or none.
inline QString eventStatusStampKey(const VELEvent &event)
{
    const QString status = event.status();
    return status == VELEvent::kWishedStatus          ? kImageEventWishedStampKey
            : status == VELEvent::kParticipatedStatus ? kImageEventParticipatedStampKey
                                                      : QString();
}
