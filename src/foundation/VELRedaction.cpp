/*
 * Reduces a URL to text fit for a log: an empty URL stays empty, and an invalid one becomes a
 * fixed marker.
 */
#include "VELRedaction.h"

QString VELRedaction::url(const QUrl &url)
{
    if (url.isEmpty())
        return QString();
    if (!url.isValid())
        return QStringLiteral("(invalid URL)");
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}
