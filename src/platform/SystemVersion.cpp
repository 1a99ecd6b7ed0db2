#include "SystemVersion.h"

#include <QMutex>
#include <QSysInfo>

namespace {

struct Override
{
    QMutex mutex;
    QString version;
};

Override & override()
{
    static Override state;
    return state;
}

} // namespace

QString SystemVersion::current()
{
    Override &state = override();
    QMutexLocker locker(&state.mutex);
    return state.version.isEmpty() ? QSysInfo::productVersion() : state.version;
}

void SystemVersion::setOverride(const QString &version)
{
    Override &state = override();
    QMutexLocker locker(&state.mutex);
    state.version = version;
}
