#pragma once

#include <QList>

// Processes as /proc shows them, for the tests and benchmarks that look at the web engine's.
namespace ProcessTree {

// The parent of a process; -1 when it is gone.
qint64 parentOf(qint64 pid);

// The process and every process below it.
QList<qint64> family(qint64 root);

} // namespace ProcessTree
