#include "SharingRequestCredential.h"

#include "platform/Clock.h"

bool SharingRequestCredential::isExpired() const
{
    return !m_expiresDate.isValid()
            || Clock::now().toSecsSinceEpoch() > m_expiresDate.toSecsSinceEpoch();
}
