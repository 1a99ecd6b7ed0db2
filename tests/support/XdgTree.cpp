/*
 * Gives a test a private XDG desktop: it points the XDG variables into a temporary tree, writes
 * desktop entries and mimeapps.list files there, and puts the environment back when destroyed. The
 * constructor records each variable of kVariables, or its absence, before changing any, and the
 * destructor restores exactly those. addAssociation keeps each mimeapps.list's lines in memory and
 * rewrites the whole file on every call. addRecordingHandler joins addApplication and setDefault
 * to a shell script, whose output the test then reads through recorded.
 */
#include "XdgTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Every variable the constructor sets or unsets is listed here; one left out would stay changed
// after the tree is gone.
const QList<QByteArray> kVariables{
    "XDG_CONFIG_HOME",          "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS",
    "XDG_CURRENT_DESKTOP",      "DISPLAY",         "BROWSER",       "KDE_FULL_SESSION",
    "GNOME_DESKTOP_SESSION_ID", "DESKTOP_SESSION"
};

bool writeFile(const QString &path, const QByteArray &content)
{
    // Parents are made first, so an entry can go into a data directory that nothing has created
    // yet.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // False when opening fails or fewer bytes than the content were written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(content) == content.size();
}

} // namespace

XdgTree::XdgTree()
{
    // std::nullopt marks a variable that was unset, not set empty, so the destructor unsets it
    // again.
    for (const QByteArray &name : kVariables)
        m_previous.insert(name,
                          qEnvironmentVariableIsSet(name.constData())
                                  ? std::optional<QByteArray>(qgetenv(name.constData()))
                                  : std::nullopt);
    // Making the applications subdirectories also makes the four XDG directories above them.
    for (const QString &directory :
         { configHome(), configDir(), dataHome() + "/applications", dataDir() + "/applications" })
        QDir().mkpath(directory);
    // encodeName gives the path in the local 8-bit file name encoding that the environment holds.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(configDir()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(dataDir()));
    qputenv("XDG_CURRENT_DESKTOP", "X-Generic");
    // xdg-open hands URLs to their applications only in a graphical session; nothing connects
    // to this display.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("DISPLAY", ":99");
    // With these gone, the X-Generic desktop set above is the only one left to detect.
    for (const char *name : { "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "DESKTOP_SESSION" })
        qunsetenv(name);
    // Where xdg-open finds no application it tries browsers: none of the machine's own.
    qputenv("BROWSER", "false");
}

XdgTree::~XdgTree()
{
    for (auto it = m_previous.cbegin(); it != m_previous.cend(); ++it) {
        if (it.value())
            qputenv(it.key().constData(), *it.value());
        else
            qunsetenv(it.key().constData());
    }
}

QString XdgTree::addApplication(const QString &id, const QStringList &mimeTypes,
                                const QString &exec, const QStringList &extraLines,
                                const QString &dataDirectory)
{
    // For example, id "viewer.desktop" with no directory given goes to
    // "<tree>/data/applications/viewer.desktop".
    const QString file = (dataDirectory.isEmpty() ? dataHome() : dataDirectory)
            + QStringLiteral("/applications/") + id;
    QStringList lines{ "[Desktop Entry]", "Type=Application", "Name=" + id, "Exec=" + exec };
    // For example, {"text/plain", "text/html"} gives "MimeType=text/plain;text/html;".
    if (!mimeTypes.isEmpty())
        lines << "MimeType=" + mimeTypes.join(';') + ';';
    for (const QString &extra : extraLines) {
        // A key given again replaces the one above.
        const QString key = extra.section('=', 0, 0) + '=';
        // The key keeps its '=', so an extra "Exec=run %u" removes "Exec=..." but not "ExecX=...";
        // the new line then goes last.
        lines.removeIf([&key](const QString &line) { return line.startsWith(key); });
        lines << extra;
    }
    writeFile(file, (lines.join('\n') + '\n').toUtf8());
    return file;
}

void XdgTree::addAssociation(const QString &group, const QString &mimeType, const QString &ids,
                             const QString &directory)
{
    const QString list = (directory.isEmpty() ? configHome() : directory) + "/mimeapps.list";
    // operator[] starts an empty list the first time a path is named, so the file holds only what
    // this object wrote.
    QStringList &lines = m_lists[list];
    const QString header = '[' + group + ']';
    qsizetype at = lines.indexOf(header);
    if (at < 0) {
        lines << header;
        at = lines.size() - 1;
    }
    // Each line goes right under its group's header, so later lines come before earlier ones, and
    // a MIME type given twice keeps both lines.
    lines.insert(at + 1, mimeType + '=' + ids);
    writeFile(list, (lines.join('\n') + '\n').toUtf8());
}

QString XdgTree::addRecordingHandler(const QString &scheme)
{
    // For example, scheme "mailto" records into "<tree>/handled-mailto".
    const QString output = path("handled-") + scheme;
    const QString script = path("handler-") + scheme + ".sh";
    // Written whole, then renamed: the test never reads half a URL.
    writeFile(script,
              QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.part' && mv '%1.part' '%1'\n")
                      .arg(output)
                      .toUtf8());
    // Owner-only and executable, so that the Exec line can start the script directly.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString id = "recording-" + scheme + ".desktop";
    // "%u" hands the one URL to the script as $1.
    addApplication(id, { "x-scheme-handler/" + scheme }, script + " %u");
    setDefault("x-scheme-handler/" + scheme, id);
    return output;
}

QByteArray XdgTree::recorded(const QString &file)
{
    QFile handled(file);
    // Empty too while the handler is still writing, since the file appears only at the rename.
    return handled.open(QIODevice::ReadOnly) ? handled.readAll() : QByteArray();
}
