/*
 * Emulates Renren's OAuth login and REST server on top of the renren_users, renren_codes,
 * renren_tokens and renren_feeds tables. addRoutes registers four unchecked routes, so each
 * handler does its own checks. The authorize page shows a login form; its POST checks client,
 * redirect URI and password, then either redirects back with a token or stores a short-lived code
 * that token() trades once for a token and a user summary. restServer checks an MD5 signature over
 * the sorted form items plus the secret, then the token and its expiry, and dispatches on
 * "method". Logins can only succeed for accounts that ensureSeeded or other code has written.
 */
#include "RenrenEndpoints.h"

#include "NetworkOAuth.h"
#include "Passwords.h"
#include "Router.h"
#include "ServiceDatabase.h"
#include "ServiceRequest.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

using NetworkOAuth::nowSeconds;
using NetworkOAuth::randomHex;

namespace {

// Used by both the GET page and the POST login, and set as the form's action, so the form posts
// back to the same path.
const QString kAuthorize = QStringLiteral("/oauth/authorize");
// The application's number at Renren, which its tokens begin with.
const char *const kAppNumber = "239847";

// The sample Renren accounts (README).
struct RenrenAccount
{
    // Stored as renren_users.id and returned as "uid" by user() and the REST methods.
    qint64 id;
    const char *login;
    const char *name;
    int sex;
};
// Each entry becomes one renren_users row in ensureSeeded.
const RenrenAccount kRenrenAccounts[] = {
    { 600124501, "velari_xiaoming", "王小明", 1 },
    { 600124502, "velari_lily", "李莉莉", 0 },
};
// Every sample account gets this password, hashed separately for each account through
// Passwords::make, whose salt and hash are stored.
const char *const kRenrenPassword = "renren2026";

// Renren's error codes.
constexpr int kUnknownMethod = 3;
// Reported for missing or malformed parameters by publishFeed and usersInfo.
constexpr int kInvalidParameter = 100;
constexpr int kIncorrectSignature = 104;
// 2001 when no row has the token; 2002 when a row exists but its expires_at has passed.
constexpr int kInvalidToken = 2001;
constexpr int kExpiredToken = 2002;

bool isWebUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty()
            && (url.scheme() == u"http" || url.scheme() == u"https");
}

// Converts epoch seconds in the local time zone to the "yyyy-MM-dd HH:mm:ss" form used for feed
// update times.
QString renrenTime(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

// Holds a reference to the database, which must outlive this object, and keeps its own copy of the
// options.
RenrenEndpoints::RenrenEndpoints(ServiceDatabase &database, const Options &options)
    : m_database(database), m_options(options)
{ }

// One existing row skips seeding completely, so a partly filled table is never topped up; a failed
// insert returns false at once, and this method does not roll back rows already written.
bool RenrenEndpoints::ensureSeeded()
{
    if (m_database.scalar(QStringLiteral("SELECT 1 FROM renren_users LIMIT 1")))
        return true;
    for (const RenrenAccount &account : kRenrenAccounts) {
        const Passwords::Hash hash = Passwords::make(QLatin1String(kRenrenPassword));
        if (!m_database
                     .run(QStringLiteral("INSERT INTO renren_users(id, login, name, sex,"
                                         " password_salt, password_hash) VALUES(?, ?, ?, ?, ?, ?)"),
                          { account.id, QString::fromUtf8(account.login),
                            QString::fromUtf8(account.name), account.sex, hash.salt, hash.hash })
                     .isActive())
            return false;
    }
    return true;
}

// All four routes are Unchecked, so the Router never calls its Authenticator for them.
void RenrenEndpoints::addRoutes(Router &router)
{
    using A = Router::Access;
    // Renren checks its own tokens and signatures.
    router.add("GET", kAuthorize, A::Unchecked, [this](auto &r) { return authorizePage(r); });
    // Failed logins come back through authorizePage with a message, keeping the same form.
    router.add("POST", kAuthorize, A::Unchecked, [this](auto &r) { return authorize(r); });
    router.add("POST", "/oauth/token", A::Unchecked, [this](auto &r) { return token(r); });
    router.add("POST", "/restserver.do", A::Unchecked, [this](auto &r) { return restServer(r); });
}

// The numeric code comes from the constants above, e.g. 104 for a bad signature.
ServiceReply RenrenEndpoints::error(int code, const QString &description)
{
    // The REST server answers its refusals with a 200 too: the body tells.
    return ServiceReply::json(
            QJsonObject{ { "error", code }, { "error_description", description } });
}

// Used only by token(): 401 with "invalid_client" for a client mismatch, 400 for grant problems.
ServiceReply RenrenEndpoints::oauthError(int status, const QString &name,
                                         const QString &description)
{
    return ServiceReply::json(
            QJsonObject{ { "error", name }, { "error_description", description } }, status);
}

// ---- authorization

ServiceReply RenrenEndpoints::authorizePage(const ServiceRequest &request,
                                            const QString &message) const
{
    // Reads one named request parameter through the same helper authorize uses, so the page and
    // the POST see the same names.
    const auto field = [&request](const char *name) {
        return NetworkOAuth::field(request, QLatin1String(name));
    };
    // An unknown client id or unregistered redirect URI gets an error page instead of the form, so
    // the form is never offered for an address that isn't registered.
    if (field("client_id") != m_options.clientId
        || !NetworkOAuth::isRegisteredRedirectUri(field("redirect_uri"), m_options.redirectUri))
        return NetworkOAuth::badClientPage(QStringLiteral("invalid_client: 应用不存在或参数错误"));
    NetworkOAuth::LoginForm form;
    form.title = QStringLiteral("人人网 授权");
    form.style = QStringLiteral("h1{color:#005eac;font-size:22px}");
    form.header = QStringLiteral("<h1>人人网</h1><p>Velari 同城活动 将获得你的基本信息并可以发布"
                                 "新鲜事</p>");
    form.action = kAuthorize;
    // The OAuth parameters travel as hidden fields through the login POST; without them
    // authorize's client and redirect check would fail and only the error page would come back.
    for (const char *name : { "client_id", "redirect_uri", "state", "response_type", "scope" })
        form.hidden.append({ QLatin1String(name), field(name) });
    form.loginField = QStringLiteral("email");
    form.loginPlaceholder = QStringLiteral("邮箱/手机号/用户名");
    // Refills the login name after a failed attempt; the password is not put back.
    form.login = field("email");
    form.passwordField = QStringLiteral("password");
    form.passwordPlaceholder = QStringLiteral("密码");
    form.loginButton = QStringLiteral("登录并授权");
    form.refuseButton = QStringLiteral("取消");
    return NetworkOAuth::loginPage(form, message);
}

// Builds "<app>|6.<random>.<lifetime>.<expiry>-<user>"; e.g. lifetime 2592000, expiry E, user
// 600124501 gives "239847|6.<hex>.2592000.E-600124501". The stored row, not the text, is what
// restServer checks.
QString RenrenEndpoints::issueToken(qint64 userId)
{
    // Renren's shape: application, secret part, lifetime, expiry, account.
    const qint64 expires = nowSeconds() + m_options.tokenLifetime;
    // The first arg() fills %1 and %2 together; each later arg() fills the lowest placeholder
    // still open: %3, %4, then %5.
    const QString token = QStringLiteral("%1|6.%2.%3.%4-%5")
                                  .arg(QLatin1String(kAppNumber), randomHex(16))
                                  .arg(m_options.tokenLifetime)
                                  .arg(expires)
                                  .arg(userId);
    m_database.run(QStringLiteral("INSERT INTO renren_tokens(token, user_id, expires_at)"
                                  " VALUES(?, ?, ?)"),
                   { token, userId, expires });
    return token;
}

// Order matters: client check, then refusal, then password, then response type; only a known
// client with a registered redirect ever gets a redirect back.
ServiceReply RenrenEndpoints::authorize(const ServiceRequest &request)
{
    const QString redirect = NetworkOAuth::field(request, QStringLiteral("redirect_uri"));
    const QString state = NetworkOAuth::field(request, QStringLiteral("state"));
    // Checked again because the POST carries its own fields; a mismatch falls back to
    // authorizePage, which then shows the bad-client page.
    if (NetworkOAuth::field(request, QStringLiteral("client_id")) != m_options.clientId
        || !NetworkOAuth::isRegisteredRedirectUri(redirect, m_options.redirectUri))
        return authorizePage(request);
    const QString responseType = NetworkOAuth::field(request, QStringLiteral("response_type"));
    // Refusal is checked before the password, so cancelling needs no login; the last argument
    // tells redirectBack whether the token flow was asked for.
    if (NetworkOAuth::field(request, QStringLiteral("action")) == u"refused")
        return NetworkOAuth::redirectBack(
                redirect,
                { { QStringLiteral("error"), QStringLiteral("access_denied") },
                  { QStringLiteral("error_description"),
                    QStringLiteral("The end-user denied the authorization.") } },
                state, responseType == u"token");
    // The login is trimmed before lookup; the password is passed to Passwords::verify untrimmed.
    QSqlQuery account = m_database.run(
            QStringLiteral("SELECT id, password_salt, password_hash FROM renren_users"
                           " WHERE login = ?"),
            { NetworkOAuth::field(request, QStringLiteral("email")).trimmed() });
    // An unknown login and a wrong password give the same message.
    if (!account.next()
        || !Passwords::verify(NetworkOAuth::field(request, QStringLiteral("password")),
                              account.value(1).toByteArray(), account.value(2).toByteArray()))
        return authorizePage(request, QStringLiteral("用户名或密码错误"));
    const qint64 userId = account.value(0).toLongLong();
    const QString scope = NetworkOAuth::field(request, QStringLiteral("scope"));
    // Token flow: the token is issued at once and no code row is stored.
    if (responseType == u"token")
        return NetworkOAuth::redirectBack(
                redirect,
                { { QStringLiteral("access_token"), issueToken(userId) },
                  { QStringLiteral("expires_in"), QString::number(m_options.tokenLifetime) },
                  { QStringLiteral("scope"), scope } },
                state, true);
    // Any response_type other than "token" or "code" is reported to the redirect, but only after a
    // correct login.
    if (responseType != u"code")
        return NetworkOAuth::redirectBack(
                redirect,
                { { QStringLiteral("error"), QStringLiteral("unsupported_response_type") } }, state,
                false);
    // The code row keeps the redirect and scope and expires 600 seconds after issue; token()
    // demands the same redirect_uri.
    const QString code = randomHex(16);
    m_database.run(QStringLiteral("INSERT INTO renren_codes(code, user_id, redirect_uri, scope,"
                                  " expires_at) VALUES(?, ?, ?, ?, ?)"),
                   { code, userId, redirect, scope, nowSeconds() + 600 });
    return NetworkOAuth::redirectBack(redirect, { { QStringLiteral("code"), code } }, state, false);
}

// Client id and secret are compared as plain request fields; only the authorization_code grant is
// taken.
ServiceReply RenrenEndpoints::token(const ServiceRequest &request)
{
    if (NetworkOAuth::field(request, QStringLiteral("client_id")) != m_options.clientId
        || NetworkOAuth::field(request, QStringLiteral("client_secret")) != m_options.secret)
        return oauthError(401, QStringLiteral("invalid_client"),
                          QStringLiteral("Unknown client or wrong client secret."));
    if (NetworkOAuth::field(request, QStringLiteral("grant_type")) != u"authorization_code")
        return oauthError(400, QStringLiteral("unsupported_grant_type"),
                          QStringLiteral("Only authorization_code is supported."));
    const QString code = NetworkOAuth::field(request, QStringLiteral("code"));
    QSqlQuery issued
            = m_database.run(QStringLiteral("SELECT user_id, redirect_uri, scope,"
                                            " expires_at FROM renren_codes WHERE code = ?"),
                             { code });
    // An unknown code, an expired code and a redirect mismatch all give the same invalid_grant; a
    // code whose expires_at equals the current second still passes because the test is strictly
    // less-than.
    if (!issued.next() || issued.value(3).toLongLong() < nowSeconds()
        || issued.value(1).toString()
                != NetworkOAuth::field(request, QStringLiteral("redirect_uri")))
        return oauthError(400, QStringLiteral("invalid_grant"),
                          QStringLiteral("Invalid authorization code or redirect_uri."));
    // A code is good once.
    m_database.run(QStringLiteral("DELETE FROM renren_codes WHERE code = ?"), { code });
    const qint64 userId = issued.value(0).toLongLong();
    const QJsonObject account = user(userId);
    // The refresh token is built here from the application number and random hex and is stored
    // nowhere by this class.
    return ServiceReply::json(
            QJsonObject{ { "access_token", issueToken(userId) },
                         { "expires_in", m_options.tokenLifetime },
                         { "refresh_token",
                           QStringLiteral("%1|%2").arg(QLatin1String(kAppNumber), randomHex(16)) },
                         { "scope", issued.value(2).toString() },
                         { "user",
                           QJsonObject{ { "id", userId },
                                        { "name", account.value("name") },
                                        { "avatar", QJsonArray() } } } });
}

// ---- the REST server

ServiceReply RenrenEndpoints::restServer(const ServiceRequest &request)
{
    // Items stay empty for any other content type, so the signature is empty and the call fails
    // with 104.
    QList<QPair<QString, QString>> items;
    if (request.header("Content-Type").startsWith("application/x-www-form-urlencoded")) {
        QByteArray form = request.body;
        // QUrlQuery does not read '+' as a space, so it is replaced first; a literal plus arrives
        // as %2B and survives, since the replacement runs before percent-decoding.
        form.replace('+', ' ');
        items = QUrlQuery(QString::fromUtf8(form)).queryItems(QUrl::FullyDecoded);
    }
    // The signature covers every other item as it was before encoding, in name order.
    QString signature;
    Fields fields;
    QList<QPair<QString, QString>> signedItems;
    // With a repeated name, fields keeps the last value because QHash::insert replaces, while
    // signedItems keeps every copy for the signature.
    for (const auto &item : std::as_const(items)) {
        if (item.first == u"sig") {
            signature = item.second;
            continue;
        }
        signedItems.append(item);
        fields.insert(item.first, item.second);
    }
    // Pairs sort by name, then by value, comparing UTF-16 code units.
    std::sort(signedItems.begin(), signedItems.end());
    // E.g. items v=1.0, method=feed.get, access_token=T give "access_token=Tmethod=feed.getv=1.0"
    // and then the secret, hashed with MD5.
    QString text;
    for (const auto &[name, value] : std::as_const(signedItems))
        text += name + QLatin1Char('=') + value;
    text += m_options.secret;
    const QString expected = QString::fromLatin1(
            QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
    // toHex gives lowercase hex, so a signature sent in uppercase fails; an empty or absent sig is
    // refused outright.
    if (signature.isEmpty() || signature != expected)
        return error(kIncorrectSignature, QStringLiteral("Incorrect signature"));

    // The token is checked only after the signature, so a wrong signature with a good token still
    // reports 104.
    QSqlQuery found = m_database.run(
            QStringLiteral("SELECT user_id, expires_at FROM renren_tokens WHERE token = ?"),
            { fields.value(QStringLiteral("access_token")) });
    if (!found.next())
        return error(kInvalidToken, QStringLiteral("Invalid access_token"));
    // A token stays valid through its expiry second, as with codes.
    if (found.value(1).toLongLong() < nowSeconds())
        return error(kExpiredToken, QStringLiteral("The access_token has expired"));
    const qint64 userId = found.value(0).toLongLong();

    // An empty or unknown method ends in code 3 with the method echoed.
    const QString method = fields.value(QStringLiteral("method"));
    if (method == u"feed.publishFeed")
        return publishFeed(userId, fields);
    if (method == u"feed.get")
        return feeds(userId, fields);
    if (method == u"users.getLoggedInUser")
        // Renren names the account "uid"; the client reads "userid".
        return ServiceReply::json(QJsonObject{ { "uid", userId }, { "userid", userId } });
    if (method == u"users.getInfo")
        return usersInfo(userId, fields);
    return error(kUnknownMethod, QStringLiteral("Unknown method: %1").arg(method));
}

// name, description and url must be non-blank after trimming; url, image and action_link, when
// present, must pass isWebUrl.
ServiceReply RenrenEndpoints::publishFeed(qint64 userId, const Fields &fields)
{
    for (const char *required : { "name", "description", "url" }) {
        if (fields.value(QLatin1String(required)).trimmed().isEmpty())
            return error(kInvalidParameter,
                         QStringLiteral("Missing parameter: %1").arg(QLatin1String(required)));
    }
    for (const char *link : { "url", "image", "action_link" }) {
        const QString value = fields.value(QLatin1String(link));
        if (!value.isEmpty() && !isWebUrl(value))
            return error(kInvalidParameter,
                         QStringLiteral("Invalid parameter: %1").arg(QLatin1String(link)));
    }
    // Empty optional fields are stored as NULL; feeds() relies on a NULL image to leave the
    // attachment empty.
    const auto optional = [&fields](const char *name) {
        const QString value = fields.value(QLatin1String(name));
        return value.isEmpty() ? QVariant() : QVariant(value);
    };
    QSqlQuery insert = m_database.run(
            QStringLiteral("INSERT INTO renren_feeds(user_id, name, description, url, image,"
                           " caption, action_name, action_link, message, created)"
                           " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            { userId, fields.value(QStringLiteral("name")),
              fields.value(QStringLiteral("description")), fields.value(QStringLiteral("url")),
              optional("image"), optional("caption"), optional("action_name"),
              optional("action_link"), optional("message"), nowSeconds() });
    // Any failed insert is answered with code 1.
    if (!insert.isActive())
        return error(1, QStringLiteral("The feed entry was not kept"));
    // post_id is the row id the insert created, the same id feeds() returns.
    return ServiceReply::json(QJsonObject{ { "post_id", insert.lastInsertId().toLongLong() } });
}

ServiceReply RenrenEndpoints::feeds(qint64 userId, const Fields &fields) const
{
    // Examples: count missing gives 30; "500" gives 100; "0", "" or "abc" convert to 0 and are
    // raised to 1.
    const int count = fields.contains(QStringLiteral("count"))
            ? std::clamp(fields.value(QStringLiteral("count")).toInt(), 1, 100)
            : 30;
    QSqlQuery rows = m_database.run(
            QStringLiteral("SELECT id, name, description, url, image, caption, action_name,"
                           " action_link, message, created FROM renren_feeds WHERE user_id = ?"
                           " ORDER BY id DESC LIMIT ?"),
            { userId, count });
    // Looked up once, since every entry has the same actor.
    const QJsonObject actor = user(userId);
    QJsonArray entries;
    while (rows.next()) {
        QJsonArray attachment;
        // Only a stored image makes a photo attachment; otherwise "attachment" is an empty array.
        if (!rows.value(4).isNull())
            attachment.append(
                    QJsonObject{ { "media_type", "photo" }, { "src", rows.value(4).toString() } });
        // "name" is the actor's, as in Renren's feed; the entry's own name is its "title".
        entries.append(QJsonObject{ { "post_id", rows.value(0).toLongLong() },
                                    { "actor_id", userId },
                                    { "name", actor.value("name") },
                                    { "title", rows.value(1).toString() },
                                    { "description", rows.value(2).toString() },
                                    { "href", rows.value(3).toString() },
                                    { "attachment", attachment },
                                    { "caption", rows.value(5).toString() },
                                    { "action_name", rows.value(6).toString() },
                                    { "action_link", rows.value(7).toString() },
                                    { "message", rows.value(8).toString() },
                                    { "update_time", renrenTime(rows.value(9).toLongLong()) } });
    }
    return ServiceReply::json(entries);
}

// Returns an empty object for an unknown id, which callers test with isEmpty; star, tinyurl and
// headurl are fixed values.
QJsonObject RenrenEndpoints::user(qint64 id) const
{
    QSqlQuery row = m_database.run(
            QStringLiteral("SELECT name, sex FROM renren_users WHERE id = ?"), { id });
    if (!row.next())
        return {};
    return QJsonObject{ { "uid", id },
                        { "name", row.value(0).toString() },
                        { "sex", row.value(1).toInt() },
                        { "star", 1 },
                        { "tinyurl", QString() },
                        { "headurl", QString() } };
}

// uids missing or empty means the caller only; "3, 5" gives 3 and 5 after trimming; "3,,5" skips
// the empty part; "," alone yields an empty array; one non-number such as "x" fails the whole call
// with 100.
ServiceReply RenrenEndpoints::usersInfo(qint64 userId, const Fields &fields) const
{
    QList<qint64> ids;
    const QString uids = fields.value(QStringLiteral("uids"));
    if (uids.isEmpty())
        ids.append(userId);
    for (const QString &text : uids.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool number = false;
        const qint64 id = text.trimmed().toLongLong(&number);
        if (!number)
            return error(kInvalidParameter, QStringLiteral("Invalid parameter: uids"));
        ids.append(id);
    }
    QJsonArray users;
    // Duplicates are not removed: "5,5" returns the account twice.
    for (const qint64 id : std::as_const(ids)) {
        // Unknown accounts are left out, as Renren does.
        const QJsonObject found = user(id);
        if (!found.isEmpty())
            users.append(found);
    }
    return ServiceReply::json(users);
}
