/*
 * Derives every application directory from one root and creates it, with any missing parents, as
 * owner-only whenever its path is asked for, so a caller can use the returned path at once.
 * Library, Documents and tmp sit under the root, and Caches and Preferences sit under Library.
 * preferencesFilePath only ensures its directory, and keychainPath creates nothing.
 */
#include "ApplicationHome.h"

#include "ApplicationInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ensured(const QString &path)
{
    ApplicationHome::makeOwnerOnlyDirectory(path);
    return path;
}

} // namespace

QString ApplicationHome::rootPath()
{
    QString root = qEnvironmentVariable("VELARI_HOME");
    if (root.isEmpty()) {
        root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/'
                + ApplicationInfo::bundleIdentifier();
    }
    // A relative VELARI_HOME is resolved against the current directory and cleaned, so
    // "run/../home" becomes the working directory plus "/home".
    return ensured(QDir::cleanPath(QDir(root).absolutePath()));
}

QString ApplicationHome::libraryPath()
{
    return ensured(rootPath() + QStringLiteral("/Library"));
}

QString ApplicationHome::documentsPath()
{
    return ensured(rootPath() + QStringLiteral("/Documents"));
}

QString ApplicationHome::cachesPath()
{
    return ensured(libraryPath() + QStringLiteral("/Caches"));
}

QString ApplicationHome::temporaryPath()
{
    return ensured(rootPath() + QStringLiteral("/tmp"));
}

QString ApplicationHome::preferencesPath()
{
    return ensured(libraryPath() + QStringLiteral("/Preferences"));
}

QString ApplicationHome::preferencesFilePath()
{
    return preferencesPath() + u'/' + ApplicationInfo::bundleIdentifier() + QStringLiteral(".ini");
}

QString ApplicationHome::keychainPath()
{
    // The keychain outlives a reinstallation, so it sits beside the sandbox rather than in it;
    // a VELARI_HOME makes a self-contained device and takes its keychain along.
    if (!qEnvironmentVariableIsEmpty("VELARI_HOME"))
        return rootPath() + QStringLiteral("/Keychain");
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/velari-keychain");
}

bool ApplicationHome::makeOwnerOnlyDirectory(const QString &path)
{
    QFileInfo info(path);
    // An existing directory is accepted as it is, and its mode is left unchanged.
    if (info.isDir())
        return true;
    if (info.exists())
        return false;
    const QString parent = info.absolutePath();
    // Parents are made first; at the filesystem root, absolutePath returns the path itself, which
    // ends the recursion.
    if (parent != path && !makeOwnerOnlyDirectory(parent))
        return false;
    const QByteArray native = QFile::encodeName(path);
    // mkdir honours the umask; chmod afterwards makes the mode exact.
    if (::mkdir(native.constData(), 0700) != 0)
        return QFileInfo(path).isDir(); // made meanwhile by another thread or process
    ::chmod(native.constData(), 0700);
    return true;
}

bool ApplicationHome::isOwnerOnlyDirectory(const QString &path)
{
    struct stat info = {};
    // lstat does not follow a link, and the 077 mask covers every group and other permission bit,
    // so a directory with mode 0750 fails.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)
            && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}
