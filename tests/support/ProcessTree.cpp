#include "ProcessTree.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The parent of a process; -1 when it is gone.
qint64 parentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // "pid (name) state ppid ...": the name may hold spaces and brackets.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : -1;
}

} // namespace

namespace ProcessTree {

QList<qint64> family(qint64 root)
{
    QHash<qint64, QList<qint64>> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (isPid)
            children[parentOf(pid)] << pid;
    }
    QList<qint64> found{ root };
    for (qsizetype i = 0; i < found.size(); ++i)
        found << children.value(found.at(i));
    return found;
}

QByteArray mappings(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

void endWithThisProcess(QProcess &child, void (*alsoInChild)())
{
    const pid_t parent = ::getpid();
    child.setChildProcessModifier([parent, alsoInChild] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // This process may have ended before the line above.
        if (::getppid() != parent)
            ::_exit(1);
        if (alsoInChild)
            alsoInChild();
    });
}

} // namespace ProcessTree
