#pragma once

#include <QStringList>
#include <QUrl>

// Hands URLs to other applications of the desktop: only the schemes the application hands over on
// purpose, and only to an application that is there to take them.
namespace SystemHandoff {

// http, https, mailto, sms, appstream (the software centre's pages), weixin (WeChat) and the
// Weibo application's sign-on (sinaweibosso, sinaweibohdsso).
const QStringList &knownSchemes();
bool isKnownScheme(const QString &scheme);

// Whether the URL was handed over: the application the desktop associates with its scheme is
// started with it. Refused, with nothing started: an invalid URL, a scheme that is not known, and
// a scheme the desktop has no application for (web pages included: no browser is guessed).
bool openUrl(const QUrl &url);

} // namespace SystemHandoff
