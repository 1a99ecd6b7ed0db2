#include "SystemHandoff.h"

#include "DesktopHandlers.h"

#include <QLoggingCategory>
#include <QProcess>

namespace {

Q_LOGGING_CATEGORY(lcHandoff, "velari.platform.handoff")

// A URL longer than this is no message of ours, and command lines have their limits too.
constexpr qsizetype kMaxUrlSize = 64 * 1024;

} // namespace

const QStringList &SystemHandoff::knownSchemes()
{
    static const QStringList schemes{
        QStringLiteral("http"),         QStringLiteral("https"),         QStringLiteral("mailto"),
        QStringLiteral("sms"),          QStringLiteral("appstream"),     QStringLiteral("weixin"),
        QStringLiteral("sinaweibosso"), QStringLiteral("sinaweibohdsso")
    };
    return schemes;
}

bool SystemHandoff::isKnownScheme(const QString &scheme)
{
    return knownSchemes().contains(scheme.toLower());
}

bool SystemHandoff::openUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || !isKnownScheme(scheme)) {
        qCWarning(lcHandoff) << "Refused to hand over a URL of scheme" << scheme;
        return false;
    }
    const QString encoded = url.toString(QUrl::FullyEncoded);
    if (encoded.size() > kMaxUrlSize) {
        qCWarning(lcHandoff) << "Refused to hand over a URL of" << encoded.size() << "characters";
        return false;
    }
    // The application the desktop's associations name, started directly: a generic opener
    // without a display hands URLs (message bodies and all) to whatever browser it finds.
    const QString application
            = DesktopHandlers::defaultApplication(QStringLiteral("x-scheme-handler/") + scheme);
    const QStringList command
            = application.isEmpty() ? QStringList() : DesktopHandlers::commandFor(application, url);
    if (command.isEmpty()) {
        qCInfo(lcHandoff) << "No application takes" << scheme << "URLs";
        return false;
    }
    // The URL is one argument, never read by a shell.
    if (!QProcess::startDetached(command.first(), command.mid(1))) {
        qCWarning(lcHandoff) << "The application for" << scheme << "URLs did not start";
        return false;
    }
    return true;
}
