/*
 * Helpers shared by the social-network sign-in pages: reading a request field from a form body or
 * the URL query, checking a redirect URI against the registered one, building the 302 that carries
 * results back in a query or fragment, and rendering the login and bad-client HTML pages.
 * formEncoded() builds the item text that redirectBack() appends to the redirect URI. loginPage()
 * and badClientPage() fill string templates with QString::arg(). randomHex() and nowSeconds()
 * supply random hex strings and the current Unix time in seconds.
 */
#include "NetworkOAuth.h"

#include "ServiceRequest.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

namespace NetworkOAuth {

QString field(const ServiceRequest &request, const QString &name)
{
    // Parses the text as a query string and copies out the named item. It returns false only when
    // the name is absent, so a present but empty value still counts as found and stops the search.
    const auto read = [&name](QString text, QString *value) {
        // Encoded pluses stay encoded until the items are decoded.
        text.replace(QLatin1Char('+'), QLatin1Char(' '));
        const QUrlQuery items(text);
        if (!items.hasQueryItem(name))
            return false;
        *value = items.queryItemValue(name, QUrl::FullyDecoded);
        return true;
    };
    QString value;
    // The body is read only for a form content type, and a match there wins over the query. A JSON
    // body or a missing header falls through to the URL's query.
    if (request.header("Content-Type").startsWith("application/x-www-form-urlencoded")
        && read(QString::fromUtf8(request.body), &value))
        return value;
    // FullyEncoded keeps %2B and %26 escaped in the text, so the lambda splits on real separators
    // and decodes only once.
    if (read(request.query.query(QUrl::FullyEncoded), &value))
        return value;
    // A name absent from both places gives an empty string, the same as an empty value.
    return {};
}

bool isRedirectUri(const QString &text)
{
    // StrictMode makes QUrl reject malformed input instead of correcting it.
    const QUrl url(text, QUrl::StrictMode);
    // The CR/LF check keeps the text from breaking the Location header it is later written into. A
    // relative path, or a URL with no host, is refused.
    return url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty()
            && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'));
}

bool isRegisteredRedirectUri(const QString &text, const QString &registered)
{
    if (!isRedirectUri(text))
        return false;
    const QUrl url(text, QUrl::StrictMode);
    const QUrl expected(registered, QUrl::StrictMode);
    const auto place = QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::NormalizePathSegments;
    // A candidate that carries a fragment is refused outright.
    return expected.isValid() && !url.hasFragment()
            && url.adjusted(place).toString(QUrl::FullyEncoded)
            == expected.adjusted(place).toString(QUrl::FullyEncoded);
}

// Each byte comes from the system generator, so the result holds 2×bytes digits: randomHex(16)
// gives 32. A count of zero gives an empty string.
QString randomHex(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    for (char &c : data)
        c = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(data.toHex());
}

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

QString formEncoded(const Items &items)
{
    QByteArray text;
    for (const auto &[key, value] : items) {
        if (!text.isEmpty())
            text += '&';
        // Only unreserved characters are left as they are, so a space becomes %20 and "+" becomes
        // %2B. For example, ("code","a b"),("x","+") gives "code=a%20b&x=%2B". An empty list gives
        // an empty string.
        text += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return QString::fromLatin1(text);
}

ServiceReply redirectBack(const QString &redirectUri, Items items, const QString &state,
                          bool fragment)
{
    // The state is appended last and only when it is non-empty, so no bare "state=" ever appears.
    if (!state.isEmpty())
        items.append({ QStringLiteral("state"), state });
    QString target = redirectUri;
    if (fragment)
        target += QLatin1Char('#');
    else
        target += redirectUri.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    target += formEncoded(items);
    // The body is empty; the 302 status and the Location header carry the whole answer.
    ServiceReply reply = ServiceReply::bytes(QByteArray(), "text/html; charset=utf-8", 302);
    reply.addHeader("Location", target.toUtf8());
    return reply;
}

ServiceReply loginPage(const LoginForm &form, const QString &message)
{
    QString hidden;
    for (const auto &[name, value] : form.hidden)
        hidden += QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">")
                          .arg(name.toHtmlEscaped(), value.toHtmlEscaped());
    // The page is built as two templates, each with its own arg() call, and then joined. Text
    // inserted into the first half is therefore never scanned for the second half's placeholders.
    const QString html
            = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                             "<meta name=\"viewport\" content=\"width=device-width\">"
                             "<title>%1</title><style>body{font-family:sans-serif;margin:16px}"
                             "input{width:100%;padding:8px;margin:4px 0;box-sizing:border-box}"
                             "button{padding:8px 18px;margin:8px 8px 0 0}#message{color:#c00}%2"
                             "</style></head><body>%3<p id=\"message\">%4</p>"
                             "<form method=\"post\" action=\"%5\">%6")
                      .arg(form.title.toHtmlEscaped(), form.style, form.header,
                           message.toHtmlEscaped(), form.action.toHtmlEscaped(), hidden)
            + QStringLiteral("<input name=\"%1\" placeholder=\"%2\" value=\"%3\">"
                             "<input name=\"%4\" type=\"password\" placeholder=\"%5\">"
                             "<button type=\"submit\" name=\"action\" value=\"login\">%6</button>"
                             "<button type=\"submit\" name=\"action\" value=\"refused\">%7"
                             "</button></form></body></html>")
                      .arg(form.loginField, form.loginPlaceholder.toHtmlEscaped(),
                           form.login.toHtmlEscaped(), form.passwordField,
                           form.passwordPlaceholder.toHtmlEscaped(),
                           form.loginButton.toHtmlEscaped(), form.refuseButton.toHtmlEscaped());
    // Any message, such as a failed login, returns the form again with status 400; an empty
    // message gives 200.
    return ServiceReply::bytes(html.toUtf8(), "text/html; charset=utf-8",
                               message.isEmpty() ? 200 : 400);
}

ServiceReply badClientPage(const QString &text)
{
    return ServiceReply::bytes(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                              "</head><body><p>%1</p></body></html>")
                                       .arg(text.toHtmlEscaped())
                                       .toUtf8(),
                               "text/html; charset=utf-8", 400);
}

} // namespace NetworkOAuth
