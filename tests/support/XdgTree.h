#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// A desktop of the test's own: the XDG configuration and data directories point into a temporary
// tree (nothing of the machine's own applications is seen), the session is a plain one that
// xdg-open serves itself, and a display is named so that it opens URLs with their applications.
// Restores the environment when destroyed.
class XdgTree
{
public:
    XdgTree();
    ~XdgTree();

    XdgTree(const XdgTree &) = delete;
    XdgTree &operator=(const XdgTree &) = delete;

    bool isValid() const { return m_directory.isValid(); }
    QString configHome() const { return path("config"); }
    QString configDir() const { return path("etc-xdg"); }
    QString dataHome() const { return path("data"); }
    QString dataDir() const { return path("share"); }

    // Writes "<data dir>/applications/<id>" (the user's data directory unless another is given)
    // with the MIME types and Exec line; further lines are added to the entry, or replace a line
    // of the same key.
    QString addApplication(const QString &id, const QStringList &mimeTypes, const QString &exec,
                           const QStringList &extraLines = {}, const QString &dataDirectory = {});
    // A line "<mime type>=<ids>" in a group of the mimeapps.list in the directory (the user's
    // configuration directory unless another is given).
    void addAssociation(const QString &group, const QString &mimeType, const QString &ids,
                        const QString &directory = {});
    void setDefault(const QString &mimeType, const QString &ids, const QString &directory = {})
    {
        addAssociation(QStringLiteral("Default Applications"), mimeType, ids, directory);
    }

    // An application that writes the URL it is started with into a file, made the default for
    // the scheme; the file's path.
    QString addRecordingHandler(const QString &scheme);
    // What the recording handler of the scheme was started with; empty until it has run.
    static QByteArray recorded(const QString &file);

private:
    QString path(const char *name) const { return m_directory.path() + '/' + name; }

    QTemporaryDir m_directory;
    QHash<QByteArray, std::optional<QByteArray>> m_previous;
    QHash<QString, QStringList> m_lists; // mimeapps.list path -> its lines, group by group
};
