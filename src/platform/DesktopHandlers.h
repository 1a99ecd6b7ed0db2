#pragma once

#include <QString>
#include <QStringList>

class QUrl;

// Which application the desktop opens a MIME type with, read the freedesktop.org way: the
// mimeapps.list files of the configuration and data directories (desktop-specific ones first),
// then the applications that name the type in their desktop files. An application counts only
// while its desktop file is there, is not hidden and names a program that can be run.
// The directories come from the environment on every call, so that a changed desktop (or a test's
// own tree) is seen at once.
class DesktopHandlers
{
public:
    // The desktop file of the application that opens the type; empty when there is none.
    static QString defaultApplication(const QString &mimeType);
    // Whether something opens URLs of the scheme ("mailto", "sms").
    static bool hasSchemeHandler(const QString &scheme);
    // The program and arguments that open the URL with the application of the desktop file, as
    // its Exec line says (field codes filled in); empty when it names nothing that can run.
    static QStringList commandFor(const QString &desktopFile, const QUrl &url);

    // The directories searched, most important first.
    static QStringList mimeappsListFiles();
    static QStringList applicationDirectories();
};
