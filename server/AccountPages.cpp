/*
 * Serves a browser registration form and its POST handler on one path, with no key or token
 * checks. The POST handler checks the e-mail shape, the password length and that the address is
 * not yet stored, then derives an unused uid from the address's local part, stores a salted hash
 * from Passwords and answers with a page holding the application link. Any failed check shows the
 * form again with a message and the entered e-mail and name. All account state lives in the shared
 * ServiceDatabase.
 */
#include "AccountPages.h"

#include "Passwords.h"
#include "Router.h"
#include "ServiceDatabase.h"
#include "ServiceRequest.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

const QString kPath = QStringLiteral("/accounts/app/main");

// As the login screen checks it: something on each side of the first "@", and no blanks.
bool isEmailAddress(const QString &text)
{
    // Compiled once and reused by every call.
    static const QRegularExpression blank(QStringLiteral("\\s"));
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    // at > 0 rules out an empty local part ("@x.cn") and at < size - 1 an empty domain ("a@").
    // Only the first "@" is tested, so "a@b@c" passes. The length is capped at 100 characters.
    return at > 0 && at < text.size() - 1 && text.size() <= 100 && !text.contains(blank);
}

} // namespace

AccountPages::AccountPages(ServiceDatabase &database) : m_database(database) { }

void AccountPages::addRoutes(Router &router)
{
    // Pages for a browser: no key, no token.
    router.add("GET", kPath, Router::Access::Unchecked,
               [this](const ServiceRequest &) { return form(); });
    router.add("POST", kPath, Router::Access::Unchecked,
               [this](const ServiceRequest &r) { return registerAccount(r); });
}

QString AccountPages::activationLink(const QString &email)
{
    return QStringLiteral("velari://activated?alias=")
            + QString::fromLatin1(QUrl::toPercentEncoding(email));
}

ServiceReply AccountPages::form(const QString &message, const QString &email,
                                const QString &name) const
{
    // Each value from the request is HTML-escaped, and the multi-argument arg fills %1 to %4 in
    // one pass, so a "%2" typed into a field is not substituted again.
    const QString html
            = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                             "<meta name=\"viewport\" content=\"width=device-width\"><title>注册 "
                             "Velari</title>"
                             "</head><body><h1>注册 Velari</h1><p id=\"message\">%1</p>"
                             "<form method=\"post\" action=\"%2\">"
                             "<p><input name=\"email\" type=\"email\" placeholder=\"邮箱\" "
                             "value=\"%3\"></p>"
                             "<p><input name=\"name\" placeholder=\"昵称\" value=\"%4\"></p>"
                             "<p><input name=\"password\" type=\"password\" "
                             "placeholder=\"密码（至少 4 位）\"></p>"
                             "<p><button type=\"submit\">注册</button></p></form></body></html>")
                      .arg(message.toHtmlEscaped(), kPath, email.toHtmlEscaped(),
                           name.toHtmlEscaped());
    // A blank form is status 200. The form carries a message only when a check failed, and then it
    // is status 400.
    return ServiceReply::bytes(html.toUtf8(), "text/html; charset=utf-8",
                               message.isEmpty() ? 200 : 400);
}

ServiceReply AccountPages::registerAccount(const ServiceRequest &request)
{
    const QString email = request.formValue(QStringLiteral("email")).trimmed();
    const QString password = request.formValue(QStringLiteral("password"));
    // The name is trimmed and cut to 40 characters before it is stored or shown again.
    QString name = request.formValue(QStringLiteral("name")).trimmed().left(40);
    if (!isEmailAddress(email))
        return form(QStringLiteral("请填写有效的邮箱地址"), email, name);
    if (password.size() < 4)
        return form(QStringLiteral("密码至少 4 位"), email, name);
    if (m_database.scalar(QStringLiteral("SELECT 1 FROM users WHERE lower(email) = lower(?)"),
                          { email }))
        return form(QStringLiteral("这个邮箱已经注册过了"), email, name);

    const QString uid = freeUid(email);
    if (name.isEmpty())
        name = uid;
    const Passwords::Hash hash = Passwords::make(password);
    const QSqlQuery insert = m_database.run(
            QStringLiteral(
                    "INSERT INTO users(uid, name, email, password_salt, password_hash, pinyin)"
                    " VALUES(?, ?, ?, ?, ?, ?)"),
            { uid, name, email, hash.salt, hash.hash, uid });
    // An inactive query means the insert did not run, so no account exists and the form is shown
    // again.
    if (!insert.isActive())
        return form(QStringLiteral("注册失败，请稍后再试"), email, name);

    const QString link = activationLink(email);
    const QString html
            = QStringLiteral(
                      "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                      "<meta name=\"viewport\" "
                      "content=\"width=device-width\"><title>注册成功</title>"
                      "</head><body><h1>注册成功</h1><p>%1</p>"
                      "<p><a id=\"activate\" href=\"%2\">在 Velari 中登录</a></p></body></html>")
                      .arg(email.toHtmlEscaped(), link.toHtmlEscaped());
    return ServiceReply::bytes(html.toUtf8(), "text/html; charset=utf-8", 201);
}

QString AccountPages::freeUid(const QString &email) const
{
    static const QRegularExpression unsafe(QStringLiteral("[^a-z0-9_.-]"));
    QString base = email.section(QLatin1Char('@'), 0, 0).toLower().remove(unsafe).left(30);
    if (base.isEmpty())
        base = QStringLiteral("user");
    QString uid = base;
    // Tries the base, then base2, base3 and so on until no row matches: with "anna" and "anna2"
    // taken, the result is "anna3".
    for (int n = 2; m_database.scalar(QStringLiteral("SELECT 1 FROM users WHERE uid = ?"), { uid });
         ++n)
        uid = base + QString::number(n);
    return uid;
}
