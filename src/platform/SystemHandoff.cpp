#include "SystemHandoff.h"

#include "DesktopHandlers.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

namespace {

Q_LOGGING_CATEGORY(lcHandoff, "velari.platform.handoff")

// A URL longer than this is no message of ours, and command lines have their limits too.
constexpr qsizetype kMaxUrlSize = 64 * 1024;

bool isWebScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Window-less platforms (offscreen, minimal) open nothing themselves; the desktop's own opener
// does what the windowed ones would.
bool platformOpensUrls()
{
    const QString platform = QGuiApplication::platformName();
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
            && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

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
    if (!isWebScheme(scheme) && !DesktopHandlers::hasSchemeHandler(scheme)) {
        qCInfo(lcHandoff) << "No application takes" << scheme << "URLs";
        return false;
    }
    if (platformOpensUrls())
        return QDesktopServices::openUrl(url);
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // The URL is one argument, never read by a shell.
    return !opener.isEmpty() && QProcess::startDetached(opener, { encoded });
}
