#pragma once

#include <QString>
#include <QUrl>

// What of a URL may go into a log: scheme, host, port and path. User names and passwords, queries
// and fragments carry codes and tokens (sign-on call-backs, activation links) and stay out.
class VELRedaction
{
public:
    static QString url(const QUrl &url);
    static QString url(const QString &text) { return url(QUrl(text)); }
};
