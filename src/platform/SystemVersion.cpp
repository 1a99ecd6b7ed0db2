/*
 * Returns the platform's product version, or a text set in its place, from one mutex-guarded
 * static state that both methods share; an empty override means none.
 */
#include "SystemVersion.h"

#include <QMutex>
#include <QSysInfo>

namespace {

struct Setting
{
    QMutex mutex;
    QString version;
};

Setting &setting()
{
    static Setting state;
    return state;
}

} // namespace

QString SystemVersion::current()
{
    Setting &state = setting();
    QMutexLocker locker(&state.mutex);
    return state.version.isEmpty() ? QSysInfo::productVersion() : state.version;
}

void SystemVersion::setOverride(const QString &version)
{
    Setting &state = setting();
    QMutexLocker locker(&state.mutex);
    state.version = version;
}
