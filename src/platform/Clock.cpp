#include "Clock.h"

#include "SharedInstances.h"

#include <QElapsedTimer>
#include <QMutex>

namespace {

struct ClockState
{
    QMutex mutex;
    QDateTime fixed;
    QTimeZone zone;
    // The system's zone as last looked up: the lookup reads files, and times are read by the
    // hundred when a list fills, so it is looked up again only once a second.
    QTimeZone system;
    QElapsedTimer systemAge;

    QTimeZone current()
    {
        if (zone.isValid())
            return zone;
        if (!systemAge.isValid() || systemAge.hasExpired(1000)) {
            system = QTimeZone::systemTimeZone();
            systemAge.start();
        }
        return system;
    }
};

ClockState &state()
{
    static ClockState clock;
    static const bool registered = (SharedInstances::registerReset(&Clock::reset), true);
    Q_UNUSED(registered);
    return clock;
}

} // namespace

QDateTime Clock::now()
{
    ClockState &clock = state();
    QMutexLocker locker(&clock.mutex);
    // From UTC: the C library's local time would read the zone file on every call.
    return (clock.fixed.isValid() ? clock.fixed : QDateTime::currentDateTimeUtc())
            .toTimeZone(clock.current());
}

QTimeZone Clock::timeZone()
{
    ClockState &clock = state();
    QMutexLocker locker(&clock.mutex);
    return clock.current();
}

void Clock::setNow(const QDateTime &moment)
{
    ClockState &clock = state();
    QMutexLocker locker(&clock.mutex);
    clock.fixed = moment;
}

void Clock::setTimeZone(const QTimeZone &zone)
{
    ClockState &clock = state();
    QMutexLocker locker(&clock.mutex);
    clock.zone = zone;
}

void Clock::reset()
{
    ClockState &clock = state();
    QMutexLocker locker(&clock.mutex);
    clock.fixed = QDateTime();
    clock.zone = QTimeZone();
}
