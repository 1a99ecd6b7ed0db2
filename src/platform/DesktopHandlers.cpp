/*
 * Finds the desktop application that opens a MIME type or URL scheme, and builds the command line
 * that opens a URL with it, following the freedesktop.org desktop entry and MIME applications
 * conventions. A small key-file reader and the escape, list and Exec parsers feed both tasks.
 * defaultApplication walks the mimeapps.list defaults, then the associations those files add, then
 * every desktop file that declares the type, checking each candidate with usableDesktopFile.
 * commandFor then reads the chosen file's Exec line and fills in its field codes.
 */
#include "DesktopHandlers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Desktop files and mimeapps.list files are a few kilobytes; anything this large is not one.
constexpr qint64 kMaxKeyFileSize = 1024 * 1024;
constexpr int kMaxDirectoryDepth = 8;

const QString kDesktopEntryGroup = QStringLiteral("Desktop Entry");
const QString kDefaultGroup = QStringLiteral("Default Applications");
const QString kAddedGroup = QStringLiteral("Added Associations");
const QString kRemovedGroup = QStringLiteral("Removed Associations");

using Group = QHash<QString, QString>;
using KeyFile = QHash<QString, Group>;

// The groups and their unlocalised keys; values as written (escapes left in).
KeyFile readKeyFile(const QString &path)
{
    KeyFile groups;
    QFile file(path);
    // A missing or unopenable file yields no groups, and a file over the limit yields none without
    // being read.
    if (file.size() > kMaxKeyFileSize || !file.open(QIODevice::ReadOnly))
        return groups;
    Group *group = nullptr;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2);
            // A repeated group adds nothing: the first one counts.
            group = groups.contains(name) ? nullptr : &groups[name];
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Skips lines outside a usable group, lines without "=", and lines starting with "=",
        // which have no key.
        if (!group || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // Localised keys such as Name[de] are skipped, and the first value of a key wins over
        // later repeats.
        if (!key.contains(QLatin1Char('[')) && !group->contains(key))
            group->insert(key, line.mid(equals + 1).trimmed());
    }
    return groups;
}

QString unescaped(const QString &value)
{
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A lone backslash at the very end is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            text.append(c);
            continue;
        }
        switch (value.at(++i).unicode()) {
        case 's': text.append(QLatin1Char(' ')); break;
        case 'n': text.append(QLatin1Char('\n')); break;
        case 't': text.append(QLatin1Char('\t')); break;
        case 'r': text.append(QLatin1Char('\r')); break;
        // Any other escaped character is kept without its backslash, so "\;" gives ";" and a
        // doubled backslash gives a single one.
        default: text.append(value.at(i)); break;
        }
    }
    return text;
}

// A list value: items end at ";" (a "\;" stays in its item); empty items are dropped.
QStringList listValue(const QString &value)
{
    QStringList items;
    QString item;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // The escaped pair is copied whole, so "\;" does not end the item and is undone only by
        // unescaped; "a.desktop;b\;c;;" gives "a.desktop" and "b;c".
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            item.append(c);
            item.append(value.at(++i));
        } else if (c == QLatin1Char(';')) {
            items.append(unescaped(item).trimmed());
            item.clear();
        } else {
            item.append(c);
        }
    }
    items.append(unescaped(item).trimmed());
    items.removeAll(QString());
    return items;
}

// An Exec line's arguments, quotes and escapes undone; field codes are left in.
QStringList execArguments(const QString &exec)
{
    // General escapes are undone before quoting is read, so "\s" becomes a space that splits
    // arguments unless it is quoted.
    const QString line = unescaped(exec).trimmed();
    QStringList arguments;
    QString argument;
    bool quoted = false;
    bool started = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        // Inside quotes a backslash takes the next character literally; outside quotes it stays as
        // an ordinary character.
        if (quoted && c == QLatin1Char('\\') && i + 1 < line.size()) {
            argument.append(line.at(++i));
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
            // Marking the argument as started lets an empty pair of quotes yield an empty
            // argument; "my app" --x gives "my app" and "--x".
            started = true;
        } else if (!quoted && c.isSpace()) {
            if (started)
                arguments.append(argument);
            argument.clear();
            started = false;
        } else {
            argument.append(c);
            started = true;
        }
    }
    if (started)
        arguments.append(argument);
    return arguments;
}

// The program an Exec line runs: its first argument.
QString execProgram(const QString &exec)
{
    return execArguments(exec).value(0);
}

// One argument with its field codes filled in; "%%" is a percent sign, codes that do not apply
// to a URL are dropped.
QString expandedArgument(const QString &argument, const QHash<QChar, QString> &values)
{
    QString expanded;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        const QChar c = argument.at(i);
        // A trailing percent sign is kept as it is.
        if (c != QLatin1Char('%') || i + 1 == argument.size()) {
            expanded.append(c);
            continue;
        }
        const QChar code = argument.at(++i);
        if (code == QLatin1Char('%'))
            expanded.append(code);
        else
            expanded.append(values.value(code));
    }
    return expanded;
}

bool isRunnable(const QString &program)
{
    if (program.isEmpty())
        return false;
    // A path with a slash must be absolute; a relative one such as "bin/app" is refused rather
    // than resolved against the working directory.
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo info(program);
        return info.isAbsolute() && info.isFile() && info.isExecutable();
    }
    // A bare name counts when it is found on PATH.
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// A desktop file ID names a file, never a path.
bool isPlainDesktopId(const QString &id)
{
    return id.size() <= 255 && id.endsWith(QLatin1String(".desktop"))
            && !id.startsWith(QLatin1Char('.')) && !id.contains(QLatin1Char('/'))
            && !id.contains(QChar(0));
}

// "vendor-app.desktop" is "vendor-app.desktop" or "vendor/app.desktop" under the directory.
QString locateIn(const QString &directory, const QString &name, int depth = 0)
{
    const QString direct = directory + QLatin1Char('/') + name;
    // A direct file wins; otherwise each dash in turn is tried as a subdirectory split.
    // "a-b-c.desktop" tries "a-b-c.desktop", then "a/b-c.desktop" and within it "a/b/c.desktop",
    // then "a-b/c.desktop".
    if (QFileInfo(direct).isFile())
        return direct;
    // The depth cap bounds the recursion for names with many dashes.
    if (depth >= kMaxDirectoryDepth)
        return QString();
    for (qsizetype dash = name.indexOf(QLatin1Char('-')); dash > 0;
         dash = name.indexOf(QLatin1Char('-'), dash + 1)) {
        const QString sub = directory + QLatin1Char('/') + name.left(dash);
        if (!QFileInfo(sub).isDir())
            continue;
        const QString found = locateIn(sub, name.mid(dash + 1), depth + 1);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

// The desktop file behind the ID, when it is there and runs something; a file in a more
// important directory hides those of the same ID further down, even when it is itself hidden.
QString usableDesktopFile(const QString &id)
{
    if (!isPlainDesktopId(id))
        return QString();
    for (const QString &directory : DesktopHandlers::applicationDirectories()) {
        const QString path = locateIn(directory, id);
        if (path.isEmpty())
            continue;
        const Group entry = readKeyFile(path).value(kDesktopEntryGroup);
        // Hidden is compared with the exact text "true", so any other value leaves the file
        // usable.
        const bool usable = entry.value(QStringLiteral("Type")) == QLatin1String("Application")
                && entry.value(QStringLiteral("Hidden")) != QLatin1String("true")
                && (!entry.contains(QStringLiteral("TryExec"))
                    || isRunnable(unescaped(entry.value(QStringLiteral("TryExec")))))
                && isRunnable(execProgram(entry.value(QStringLiteral("Exec"))));
        return usable ? path : QString();
    }
    return QString();
}

QString environmentPath(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // Relative paths are invalid there and are ignored.
    return QDir::isAbsolutePath(value) ? value : fallback;
}

QStringList environmentPaths(const char *variable, const QStringList &fallback)
{
    QStringList paths;
    // Relative entries are dropped, including the empty ones from "::" or an unset variable; when
    // none remain, the fallback is used.
    const QStringList values = qEnvironmentVariable(variable).split(QLatin1Char(':'));
    for (const QString &value : values) {
        if (QDir::isAbsolutePath(value))
            paths.append(value);
    }
    return paths.isEmpty() ? fallback : paths;
}

QStringList configDirectories()
{
    // The user's directory comes first, then the system ones in the order given.
    return QStringList{ environmentPath("XDG_CONFIG_HOME", QDir::homePath() + "/.config") }
    + environmentPaths("XDG_CONFIG_DIRS", { QStringLiteral("/etc/xdg") });
}

QStringList dataDirectories()
{
    return QStringList{ environmentPath("XDG_DATA_HOME", QDir::homePath() + "/.local/share") }
    + environmentPaths("XDG_DATA_DIRS",
                       { QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share") });
}

} // namespace

QStringList DesktopHandlers::applicationDirectories()
{
    QStringList directories;
    for (const QString &data : dataDirectories())
        directories.append(data + QStringLiteral("/applications"));
    return directories;
}

QStringList DesktopHandlers::mimeappsListFiles()
{
    QStringList desktops;
    // Each desktop name is lowercased, so "GNOME:ubuntu" gives "gnome" and "ubuntu"; names with a
    // slash are ignored, so they cannot point outside the directory.
    for (const QString &desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(':')) {
        if (!desktop.isEmpty() && !desktop.contains(QLatin1Char('/')))
            desktops.append(desktop.toLower());
    }
    QStringList files;
    for (const QString &directory : configDirectories() + applicationDirectories()) {
        // Within each directory the desktop-specific lists come before the generic one, so
        // ~/.config/gnome-mimeapps.list is read before ~/.config/mimeapps.list.
        for (const QString &desktop : desktops)
            files.append(directory + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list"));
        files.append(directory + QStringLiteral("/mimeapps.list"));
    }
    return files;
}

QString DesktopHandlers::defaultApplication(const QString &mimeType)
{
    if (mimeType.isEmpty())
        return QString();
    // The first installed default wins; associations count only when no default does.
    QSet<QString> removed;
    QStringList associated;
    for (const QString &list : mimeappsListFiles()) {
        if (!QFileInfo(list).isFile())
            continue;
        const KeyFile groups = readKeyFile(list);
        // Defaults are tried file by file, so a usable default in a more important file beats any
        // in a later one; an unusable default falls through to the next candidate.
        for (const QString &id : listValue(groups.value(kDefaultGroup).value(mimeType))) {
            const QString path = usableDesktopFile(id);
            if (!path.isEmpty())
                return path;
        }
        // A removal holds for its own file and every less important one.
        for (const QString &id : listValue(groups.value(kRemovedGroup).value(mimeType)))
            removed.insert(id);
        for (const QString &id : listValue(groups.value(kAddedGroup).value(mimeType))) {
            // Additions from more important files have already been kept, so a removal in a later
            // file does not take them back.
            if (!removed.contains(id))
                associated.append(id);
        }
    }
    for (const QString &id : std::as_const(associated)) {
        const QString path = usableDesktopFile(id);
        if (!path.isEmpty())
            return path;
    }
    // Then every application that says it opens the type, most important directory first.
    QSet<QString> seen;
    for (const QString &directory : applicationDirectories()) {
        const QString root = QDir(directory).absolutePath();
        QDirIterator files(root, { QStringLiteral("*.desktop") }, QDir::Files,
                           QDirIterator::Subdirectories);
        QStringList ids;
        while (files.hasNext()) {
            // Subdirectories turn into dashes, so "vendor/viewer.desktop" under the directory
            // gives the ID "vendor-viewer.desktop".
            const QString relative = files.next().mid(root.size() + 1);
            if (relative.count(QLatin1Char('/')) <= kMaxDirectoryDepth)
                ids.append(QString(relative).replace(QLatin1Char('/'), QLatin1Char('-')));
        }
        // Sorting fixes the order within a directory, since the iterator's order is not defined.
        ids.sort();
        for (const QString &id : std::as_const(ids)) {
            // An ID is judged only in the first directory that lists it, which matches how
            // usableDesktopFile resolves it.
            if (seen.contains(id))
                continue;
            seen.insert(id);
            if (removed.contains(id))
                continue;
            const QString path = usableDesktopFile(id);
            if (path.isEmpty())
                continue;
            const Group entry = readKeyFile(path).value(kDesktopEntryGroup);
            if (listValue(entry.value(QStringLiteral("MimeType"))).contains(mimeType))
                return path;
        }
    }
    return QString();
}

QStringList DesktopHandlers::commandFor(const QString &desktopFile, const QUrl &url)
{
    const Group entry = readKeyFile(desktopFile).value(kDesktopEntryGroup);
    const QStringList arguments = execArguments(entry.value(QStringLiteral("Exec")));
    const QString program = arguments.value(0);
    if (!isRunnable(program))
        return {};
    const QString text = url.toString(QUrl::FullyEncoded);
    // The program becomes a full path: a bare name is looked up on PATH, which isRunnable has
    // already confirmed.
    QStringList command{ program.contains(QLatin1Char('/'))
                                 ? program
                                 : QStandardPaths::findExecutable(program) };
    bool placed = false;
    const QHash<QChar, QString> values{
        { QLatin1Char('c'), unescaped(entry.value(QStringLiteral("Name"))) },
        { QLatin1Char('k'), desktopFile },
    };
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // Only a whole argument "%u" or "%U" takes the URL; inside a longer argument those codes
        // expand to nothing.
        if (argument == QLatin1String("%u") || argument == QLatin1String("%U")) {
            // One URL, placed once.
            if (!placed)
                command.append(text);
            placed = true;
        } else if (argument == QLatin1String("%f") || argument == QLatin1String("%F")) {
            continue; // files only; a URL is not one
        } else if (argument == QLatin1String("%i")) {
            const QString icon = unescaped(entry.value(QStringLiteral("Icon")));
            // %i becomes two arguments, --icon and the icon name, or nothing at all when Icon is
            // empty.
            if (!icon.isEmpty())
                command << QStringLiteral("--icon") << icon;
        } else {
            command.append(expandedArgument(argument, values));
        }
    }
    // An application that names no place for it still gets the URL it is opened with.
    if (!placed)
        command.append(text);
    // For example, the Exec line "viewer %U --title=%c" with the Name Viewer gives the viewer's
    // full path, then the URL, then "--title=Viewer".
    return command;
}

bool DesktopHandlers::hasSchemeHandler(const QString &scheme)
{
    if (scheme.isEmpty() || scheme.contains(QLatin1Char('/')))
        return false;
    // The scheme is lowercased, so "HTTPS" asks for x-scheme-handler/https; a scheme containing a
    // slash is refused before any lookup.
    return !defaultApplication(QStringLiteral("x-scheme-handler/") + scheme.toLower()).isEmpty();
}
