#pragma once

#include "ServiceReply.h"

#include <QList>
#include <QPair>
#include <QString>

struct ServiceRequest;

// What the social networks' authorize pages and token answers share.
namespace NetworkOAuth {

using Items = QList<QPair<QString, QString>>;

// A field of the form body, else of the URL's query; both read as forms are (a "+" is a space).
QString field(const ServiceRequest &request, const QString &name);
// Whether a redirect URI can be sent back in a Location header: an absolute URL with a host.
bool isRedirectUri(const QString &text);
// Whether a redirect URI is the application's registered one (a query of its own may follow);
// answers go nowhere else.
bool isRegisteredRedirectUri(const QString &text, const QString &registered);
// `bytes` random bytes as lower-case hex digits.
QString randomHex(int bytes);
qint64 nowSeconds();
// "key=value&..." with both percent-encoded (a "+" in a value stays a plus).
QString formEncoded(const Items &items);
// The 302 back to the redirect URI with the items, and the state when there is one, in its query
// (or in its fragment).
ServiceReply redirectBack(const QString &redirectUri, Items items, const QString &state,
                          bool fragment);
// A login page: the form posts `action` with the hidden fields, the login fields and a button
// named "action" for logging in ("login") and one for refusing ("refused"). `style` and `header`
// dress it in the network's colours; a message makes it a 400.
struct LoginForm
{
    QString title;
    QString style;
    QString header;
    QString action;
    Items hidden;
    QString loginField;
    QString loginPlaceholder;
    QString login;
    QString passwordField;
    QString passwordPlaceholder;
    QString loginButton;
    QString refuseButton;
};
ServiceReply loginPage(const LoginForm &form, const QString &message);
// The page a request with an unknown client or no redirect URI gets.
ServiceReply badClientPage(const QString &text);

} // namespace NetworkOAuth
