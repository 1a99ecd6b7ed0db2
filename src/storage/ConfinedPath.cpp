#include "ConfinedPath.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool isWithin(const QString &path, const QString &directory)
{
    const QString prefix
            = directory.endsWith(QLatin1Char('/')) ? directory : directory + QLatin1Char('/');
    return path == directory || path.startsWith(prefix);
}

} // namespace

QString ConfinedPath::resolve(const QString &base, const QString &relative, LastLink last)
{
    const QString root = QDir::cleanPath(base);
    if (root.isEmpty())
        return QString();
    const QString joined = QDir::cleanPath(root + QLatin1Char('/') + relative);
    if (joined == root || !isWithin(joined, root))
        return QString();

    // ".." is gone by now; what is left to check is where the entries that exist really lead.
    // The nearest one on the way decides: everything below it is still to be made, and made
    // inside it.
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    if (realRoot.isEmpty())
        return QString();
    QString probe = last == KeepLastLink ? QFileInfo(joined).path() : joined;
    QFileInfo entry(probe);
    while (!entry.exists() && !entry.isSymLink() && probe.size() > root.size()) {
        probe = entry.path();
        entry = QFileInfo(probe);
    }
    // A dangling link has no canonical path: where it would lead is unknown, so it is refused.
    const QString real = entry.canonicalFilePath();
    if (real.isEmpty() || !isWithin(real, realRoot))
        return QString();
    return joined;
}
