#pragma once

#include <QList>

class QProcess;

// Processes as /proc shows them, for the tests and benchmarks that look at the web engine's, and
// the children the tests and benchmarks start.
namespace ProcessTree {

// The process and every process below it.
QList<qint64> family(qint64 root);

// The process's memory map ("/proc/PID/maps"); empty when it is gone.
QByteArray mappings(qint64 pid);

// The child, once started, gets SIGTERM when this process ends, a crash included, so that no
// test leaves a program running; `alsoInChild` runs in the child before its program. Before the
// child's start.
void endWithThisProcess(QProcess &child, void (*alsoInChild)() = nullptr);

} // namespace ProcessTree
