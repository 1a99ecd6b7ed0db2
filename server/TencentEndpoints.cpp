/*
 * Imitates Tencent Weibo's OAuth 2 login and microblog API over four tables: accounts in
 * tencent_users, one-time codes in tencent_codes, access tokens in tencent_tokens and posts in
 * tencent_statuses. A client first gets the authorize page, whose form posts back to the same
 * path. authorize() checks the password and then either redirects with a token at once or stores a
 * code that accessToken() trades for a token. Each API route passes its fields to caller(), which
 * turns the token into a user id or a ready refusal, before the status and user helpers read or
 * write rows. ensureSeeded() must have run for any login to find an account.
 */
#include "TencentEndpoints.h"

#include "MultipartBody.h"
#include "NetworkOAuth.h"
#include "Passwords.h"
#include "Router.h"
#include "ServiceDatabase.h"
#include "ServiceRequest.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

using NetworkOAuth::nowSeconds;
using NetworkOAuth::randomHex;

namespace {

// One path serves the page, its POST and the form's action, so the login form always returns to
// authorize().
const QString kAuthorize = QStringLiteral("/cgi-bin/oauth2/authorize");

// The sample Tencent Weibo accounts (README).
struct TencentAccount
{
    const char *name;
    const char *nick;
};
// These accounts are seeded by ensureSeeded(); the name is the login and the nick is the display
// name.
const TencentAccount kTencentAccounts[] = {
    { "velari_xiaoming", "小明去哪儿" },
    { "velari_lily", "Lily的周末" },
};
const char *const kTencentPassword = "tencent2026";
// The limit on a status, counted in code points by keepStatus().
constexpr int kMaxCharacters = 140;

// An account's open id: the same at every seeding, 32 upper-case hex digits as Tencent's.
QString openidOf(const char *name)
{
    // MD5 gives 16 bytes, hence the 32 hex digits.
    return QString::fromLatin1(
            QCryptographicHash::hash(QByteArray("velari-tencent-") + name, QCryptographicHash::Md5)
                    .toHex()
                    .toUpper());
}

bool isPicture(const QByteArray &bytes)
{
    // Only the leading bytes are compared, using the same signatures picture() later uses to
    // choose a content type. An empty body matches none of them and is refused.
    return bytes.startsWith("\xff\xd8\xff") || bytes.startsWith("\x89PNG\r\n\x1a\n")
            || bytes.startsWith("GIF8");
}

ServiceReply ok(const QJsonValue &data)
{
    // The success body has the same four keys as error(), with 0 for both codes, so a client reads
    // one shape.
    return ServiceReply::json(
            QJsonObject{ { "ret", 0 }, { "errcode", 0 }, { "msg", "ok" }, { "data", data } });
}

} // namespace

TencentEndpoints::TencentEndpoints(ServiceDatabase &database, const Options &options)
    : m_database(database), m_options(options)
{ }

bool TencentEndpoints::ensureSeeded()
{
    // Any existing row, sample or not, means the table counts as seeded and nothing is added, so
    // repeated calls do not duplicate accounts.
    if (m_database.scalar(QStringLiteral("SELECT 1 FROM tencent_users LIMIT 1")))
        return true;
    for (const TencentAccount &account : kTencentAccounts) {
        // The password is hashed again for each account, and the stored salt and hash are what
        // authorize() later verifies against.
        const Passwords::Hash hash = Passwords::make(QLatin1String(kTencentPassword));
        // A failed insert stops at once with false, and the accounts inserted before it stay.
        if (!m_database
                     .run(QStringLiteral("INSERT INTO tencent_users(name, nick, openid,"
                                         " password_salt, password_hash) VALUES(?, ?, ?, ?, ?)"),
                          { QString::fromUtf8(account.name), QString::fromUtf8(account.nick),
                            openidOf(account.name), hash.salt, hash.hash })
                     .isActive())
            return false;
    }
    return true;
}

void TencentEndpoints::addRoutes(Router &router)
{
    using A = Router::Access;
    // Tencent checks its own tokens.
    router.add("GET", kAuthorize, A::Unchecked, [this](auto &r) { return authorizePage(r); });
    // The login form posts its fields here, including the hidden OAuth parameters.
    router.add("POST", kAuthorize, A::Unchecked, [this](auto &r) { return authorize(r); });
    router.add("POST", "/cgi-bin/oauth2/access_token", A::Unchecked,
               [this](auto &r) { return accessToken(r); });
    router.add("POST", "/api/t/add", A::Unchecked, [this](auto &r) { return add(r); });
    router.add("POST", "/api/t/add_pic", A::Unchecked, [this](auto &r) { return addPicture(r); });
    router.add("POST", "/api/t/add_pic_url", A::Unchecked,
               [this](auto &r) { return addPictureUrl(r); });
    router.add("GET", "/api/statuses/broadcast_timeline", A::Unchecked,
               [this](auto &r) { return timeline(r); });
    // Unlike the API calls, picture() asks for no access token, so the image links inside statuses
    // open directly.
    router.add("GET", "/tencent/pics/{}", A::Unchecked, [this](auto &r) { return picture(r); });
    router.add("GET", "/api/user/info", A::Unchecked, [this](auto &r) { return userInfo(r); });
}

// A refusal keeps the success body's shape with null data. ret and errcode carry the kind of
// failure, e.g. ret 3 with errcode 4 for an expired token.
ServiceReply TencentEndpoints::error(int ret, int errcode, const QString &message)
{
    // Tencent answers its refusals with a 200 too: the body tells.
    return ServiceReply::json(QJsonObject{ { "ret", ret },
                                           { "errcode", errcode },
                                           { "msg", message },
                                           { "data", QJsonValue::Null } });
}

// ---- authorization

ServiceReply TencentEndpoints::authorizePage(const ServiceRequest &request,
                                             const QString &message) const
{
    const auto field = [&request](const char *name) {
        return NetworkOAuth::field(request, QLatin1String(name));
    };
    // A wrong client id or an unregistered redirect never reaches the form or a redirect; the
    // caller gets a plain error page instead.
    if (field("client_id") != m_options.clientId
        || !NetworkOAuth::isRegisteredRedirectUri(field("redirect_uri"), m_options.redirectUri))
        return NetworkOAuth::badClientPage(QStringLiteral("授权失败：应用信息不正确"));
    NetworkOAuth::LoginForm form;
    form.title = QStringLiteral("腾讯微博 授权");
    form.style = QStringLiteral("h1{color:#1e6fb5;font-size:22px}");
    form.header = QStringLiteral("<h1>腾讯微博</h1><p>Velari 同城活动 将获得你的帐号信息并可以"
                                 "发表微博</p>");
    form.action = kAuthorize;
    // The OAuth parameters ride along as hidden fields, so authorize() can check them again on the
    // POST.
    for (const char *name : { "client_id", "redirect_uri", "state", "response_type" })
        form.hidden.append({ QLatin1String(name), field(name) });
    form.loginField = QStringLiteral("u");
    form.loginPlaceholder = QStringLiteral("微博帐号/QQ号码");
    // The login is refilled from the posted u, so after a failed login the account name is kept
    // and only the password must be typed again.
    form.login = field("u");
    form.passwordField = QStringLiteral("p");
    form.passwordPlaceholder = QStringLiteral("密码");
    form.loginButton = QStringLiteral("授权并登录");
    form.refuseButton = QStringLiteral("取消");
    // message is empty on a first visit and carries the login error when authorize() shows the
    // page again.
    return NetworkOAuth::loginPage(form, message);
}

QString TencentEndpoints::issueToken(qint64 userId)
{
    // The token expires tokenLifetime seconds from now, a week (604800 s) by default. Its row is
    // all caller() later needs.
    const QString token = randomHex(16);
    m_database.run(QStringLiteral("INSERT INTO tencent_tokens(token, user_id, expires_at)"
                                  " VALUES(?, ?, ?)"),
                   { token, userId, nowSeconds() + m_options.tokenLifetime });
    return token;
}

ServiceReply TencentEndpoints::authorize(const ServiceRequest &request)
{
    const QString redirect = NetworkOAuth::field(request, QStringLiteral("redirect_uri"));
    const QString state = NetworkOAuth::field(request, QStringLiteral("state"));
    // These fields are checked again because the POST carries its own copy of them. On failure,
    // authorizePage() repeats the same check and shows the error page.
    if (NetworkOAuth::field(request, QStringLiteral("client_id")) != m_options.clientId
        || !NetworkOAuth::isRegisteredRedirectUri(redirect, m_options.redirectUri))
        return authorizePage(request);
    const QString responseType = NetworkOAuth::field(request, QStringLiteral("response_type"));
    // A refusal redirects back without any login. The last argument tells redirectBack whether the
    // implicit token flow was asked for.
    if (NetworkOAuth::field(request, QStringLiteral("action")) == u"refused")
        return NetworkOAuth::redirectBack(
                redirect,
                { { QStringLiteral("error"), QStringLiteral("access_denied") },
                  { QStringLiteral("error_description"), QStringLiteral("user refused") } },
                state, responseType == u"token");
    // The name is trimmed, so stray spaces around the login still find the account.
    QSqlQuery account = m_database.run(
            QStringLiteral("SELECT id, password_salt, password_hash, openid, name, nick"
                           " FROM tencent_users WHERE name = ?"),
            { NetworkOAuth::field(request, QStringLiteral("u")).trimmed() });
    // An unknown name and a wrong password get the same message, so the page does not tell which
    // one failed.
    if (!account.next()
        || !Passwords::verify(NetworkOAuth::field(request, QStringLiteral("p")),
                              account.value(1).toByteArray(), account.value(2).toByteArray()))
        return authorizePage(request, QStringLiteral("帐号或密码错误"));
    const qint64 userId = account.value(0).toLongLong();
    const QString openid = account.value(3).toString();
    // The open key is fresh at every authorization; the calls do not need it.
    const QString openkey = randomHex(16).toUpper();
    // In the implicit flow, the token and account details go straight into the redirect and no
    // code is stored.
    if (responseType == u"token")
        return NetworkOAuth::redirectBack(
                redirect,
                { { QStringLiteral("access_token"), issueToken(userId) },
                  { QStringLiteral("expires_in"), QString::number(m_options.tokenLifetime) },
                  { QStringLiteral("refresh_token"), randomHex(16) },
                  { QStringLiteral("openid"), openid },
                  { QStringLiteral("openkey"), openkey },
                  { QStringLiteral("name"), account.value(4).toString() },
                  { QStringLiteral("nick"), account.value(5).toString() } },
                state, true);
    // Any response type other than code or token is refused by redirecting back with an error.
    if (responseType != u"code")
        return NetworkOAuth::redirectBack(
                redirect,
                { { QStringLiteral("error"), QStringLiteral("unsupported_response_type") } }, state,
                false);
    // The code lives 600 seconds and is tied to this redirect URI, which accessToken() requires to
    // match exactly.
    const QString code = randomHex(16);
    m_database.run(QStringLiteral("INSERT INTO tencent_codes(code, user_id, redirect_uri,"
                                  " expires_at) VALUES(?, ?, ?, ?)"),
                   { code, userId, redirect, nowSeconds() + 600 });
    return NetworkOAuth::redirectBack(redirect,
                                      { { QStringLiteral("code"), code },
                                        { QStringLiteral("openid"), openid },
                                        { QStringLiteral("openkey"), openkey } },
                                      state, false);
}

ServiceReply TencentEndpoints::accessToken(const ServiceRequest &request)
{
    // The client secret is checked here, not at the authorize step. Both refusals come back as
    // error bodies rather than redirects.
    if (NetworkOAuth::field(request, QStringLiteral("client_id")) != m_options.clientId
        || NetworkOAuth::field(request, QStringLiteral("client_secret")) != m_options.secret)
        return error(3, 19, QStringLiteral("invalid client_id or client_secret"));
    if (NetworkOAuth::field(request, QStringLiteral("grant_type")) != u"authorization_code")
        return error(1, 7, QStringLiteral("unsupported grant_type"));
    const QString code = NetworkOAuth::field(request, QStringLiteral("code"));
    QSqlQuery issued = m_database.run(
            QStringLiteral(
                    "SELECT user_id, redirect_uri, expires_at FROM tencent_codes WHERE code = ?"),
            { code });
    // A code issued at 1000 expires at 1600: exchanged at 1600 it still works, at 1601 it is
    // refused, and so is any redirect_uri that differs from the stored one.
    if (!issued.next() || issued.value(2).toLongLong() < nowSeconds()
        || issued.value(1).toString()
                != NetworkOAuth::field(request, QStringLiteral("redirect_uri")))
        return error(1, 7, QStringLiteral("invalid code or redirect_uri"));
    // A code is good once.
    m_database.run(QStringLiteral("DELETE FROM tencent_codes WHERE code = ?"), { code });
    const qint64 userId = issued.value(0).toLongLong();
    // The open id, name and nick for the answer come from the account row through user().
    const QJsonObject account = user(userId);
    const QString body = NetworkOAuth::formEncoded(
            { { QStringLiteral("access_token"), issueToken(userId) },
              { QStringLiteral("expires_in"), QString::number(m_options.tokenLifetime) },
              { QStringLiteral("refresh_token"), randomHex(16) },
              { QStringLiteral("openid"), account.value("openid").toString() },
              { QStringLiteral("name"), account.value("name").toString() },
              { QStringLiteral("nick"), account.value("nick").toString() } });
    // The token answer is form-encoded text, unlike the JSON bodies of the API calls.
    return ServiceReply::bytes(body.toLatin1(), "text/plain; charset=utf-8");
}

// The checks run in a fixed order, each with its own errcode: token present, known, not expired,
// oauth_version, then client id and open id. Field hides where the values come from, so form
// requests and multipart uploads share this check.
TencentEndpoints::Caller TencentEndpoints::caller(const Field &field) const
{
    const QString token = field("access_token");
    if (token.isEmpty())
        return { 0, error(3, 3, QStringLiteral("missing access_token")) };
    QSqlQuery found = m_database.run(
            QStringLiteral("SELECT t.user_id, t.expires_at, u.openid FROM tencent_tokens t"
                           " JOIN tencent_users u ON u.id = t.user_id WHERE t.token = ?"),
            { token });
    if (!found.next())
        return { 0, error(3, 3, QStringLiteral("access_token does not exist")) };
    // Expired tokens are only refused, not removed. A token whose expires_at is one second in the
    // past already gets errcode 4.
    if (found.value(1).toLongLong() < nowSeconds())
        return { 0, error(3, 4, QStringLiteral("access_token expired")) };
    if (field("oauth_version") != u"2.a")
        return { 0, error(3, 5, QStringLiteral("oauth_version must be 2.a")) };
    // A token is good only with the application and the account it was issued to.
    if (field("oauth_consumer_key") != m_options.clientId
        || field("openid") != found.value(2).toString())
        return { 0, error(3, 1, QStringLiteral("oauth_consumer_key or openid do not match")) };
    // An empty refusal is what callers test before going on with userId.
    return { found.value(0).toLongLong(), std::nullopt };
}

// ---- statuses

QJsonObject TencentEndpoints::user(qint64 id) const
{
    // tweetnum counts every status of the user through a subquery, not just those a timeline
    // returns.
    QSqlQuery row = m_database.run(
            QStringLiteral("SELECT name, nick, openid, (SELECT COUNT(*) FROM tencent_statuses"
                           " WHERE user_id = u.id) FROM tencent_users u WHERE id = ?"),
            { id });
    // An unknown id gives an empty object, whose fields then read as empty text or zero.
    if (!row.next())
        return {};
    // Tencent calls the display name "nick"; the client reads "nickname".
    return QJsonObject{ { "name", row.value(0).toString() },
                        { "nick", row.value(1).toString() },
                        { "nickname", row.value(1).toString() },
                        { "openid", row.value(2).toString() },
                        { "head", QString() },
                        { "tweetnum", row.value(3).toInt() } };
}

QJsonObject TencentEndpoints::status(qint64 id, const QString &baseUrl) const
{
    // picture IS NOT NULL tells whether a picture is stored without loading its bytes.
    QSqlQuery row = m_database.run(
            QStringLiteral("SELECT user_id, text, picture IS NOT NULL, picture_url, created"
                           " FROM tencent_statuses WHERE id = ?"),
            { id });
    if (!row.next())
        return {};
    const QJsonObject author = user(row.value(0).toLongLong());
    QJsonValue image = QJsonValue::Null;
    // A stored picture wins over a picture URL; it is linked as /tencent/pics/<id> under the
    // request's base URL, which picture() serves. With neither, image stays null.
    if (row.value(2).toBool())
        image = QJsonArray{ baseUrl + QStringLiteral("/tencent/pics/%1").arg(id) };
    else if (!row.value(3).toString().isEmpty())
        image = QJsonArray{ row.value(3).toString() };
    // The text doubles as origtext, and the author's name, nick and open id are copied onto the
    // status.
    return QJsonObject{
        { "id", QString::number(id) },           { "text", row.value(1).toString() },
        { "origtext", row.value(1).toString() }, { "timestamp", row.value(4).toLongLong() },
        { "name", author.value("name") },        { "nick", author.value("nick") },
        { "openid", author.value("openid") },    { "image", image }
    };
}

ServiceReply TencentEndpoints::keepStatus(qint64 userId, const QString &text,
                                          const QByteArray &picture, const QString &pictureUrl)
{
    // Whitespace-only text is refused. Length is then counted in code points, so 140 emoji, each a
    // surrogate pair and 280 UTF-16 units in all, pass while 141 are refused.
    if (text.trimmed().isEmpty())
        return error(1, 1, QStringLiteral("content is empty"));
    // Characters as a reader counts them: a pair of surrogates is one.
    if (text.toUcs4().size() > kMaxCharacters)
        return error(4, 8, QStringLiteral("content is longer than 140 characters"));
    const qint64 created = nowSeconds();
    // An empty picture or URL becomes NULL, which status() and picture() rely on through their IS
    // NOT NULL tests and the empty URL check.
    QSqlQuery insert = m_database.run(
            QStringLiteral("INSERT INTO tencent_statuses(user_id, text, picture, picture_url,"
                           " created) VALUES(?, ?, ?, ?, ?)"),
            { userId, text, picture.isEmpty() ? QVariant() : QVariant(picture),
              pictureUrl.isEmpty() ? QVariant() : QVariant(pictureUrl), created });
    if (!insert.isActive())
        return error(4, 12, QStringLiteral("the status was not kept"));
    // time is the same seconds value that was stored as created.
    return ok(QJsonObject{ { "id", insert.lastInsertId().toString() }, { "time", created } });
}

ServiceReply TencentEndpoints::add(const ServiceRequest &request)
{
    const Caller who = caller([&request](const char *name) {
        return NetworkOAuth::field(request, QLatin1String(name));
    });
    if (who.refusal)
        return *who.refusal;
    // A text-only status carries no picture bytes and no URL.
    return keepStatus(who.userId, NetworkOAuth::field(request, QStringLiteral("content")), {}, {});
}

ServiceReply TencentEndpoints::addPicture(const ServiceRequest &request)
{
    // The whole body must parse as multipart, and the token fields are read from its parts as
    // well.
    const std::optional<QList<MultipartBody::Part>> parts
            = MultipartBody::parse(request.header("Content-Type"), request.body);
    if (!parts)
        return error(1, 2, QStringLiteral("the body is no multipart form"));
    QHash<QByteArray, QByteArray> fields;
    // Parts are keyed by their name parameter; when two parts share a name, the later replaces the
    // earlier.
    for (const MultipartBody::Part &part : *parts)
        fields.insert(part.dispositionParameter("name"), part.body);
    const Caller who
            = caller([&fields](const char *name) { return QString::fromUtf8(fields.value(name)); });
    // The token is judged before the picture, so a bad token gets its own refusal even when the
    // pic is also bad.
    if (who.refusal)
        return *who.refusal;
    const QByteArray picture = fields.value("pic");
    if (!isPicture(picture))
        return error(1, 3, QStringLiteral("pic is no JPEG, PNG or GIF picture"));
    return keepStatus(who.userId, QString::fromUtf8(fields.value("content")), picture, {});
}

ServiceReply TencentEndpoints::addPictureUrl(const ServiceRequest &request)
{
    const Caller who = caller([&request](const char *name) {
        return NetworkOAuth::field(request, QLatin1String(name));
    });
    if (who.refusal)
        return *who.refusal;
    // The URL needs strict parsing, a host, and an http or https scheme. The stored link is the
    // URL's own string form.
    const QUrl url(NetworkOAuth::field(request, QStringLiteral("pic_url")), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != u"http" && url.scheme() != u"https"))
        return error(1, 4, QStringLiteral("pic_url is no http or https URL"));
    return keepStatus(who.userId, NetworkOAuth::field(request, QStringLiteral("content")), {},
                      url.toString());
}

ServiceReply TencentEndpoints::timeline(const ServiceRequest &request)
{
    const Caller who = caller([&request](const char *name) {
        return NetworkOAuth::field(request, QLatin1String(name));
    });
    if (who.refusal)
        return *who.refusal;
    const QString reqnum = NetworkOAuth::field(request, QStringLiteral("reqnum"));
    // reqnum defaults to 20 and is held between 1 and 70: "0" or "abc" gives 1, and "100" gives
    // 70.
    const int count = reqnum.isEmpty() ? 20 : std::clamp(reqnum.toInt(), 1, 70);
    QSqlQuery rows = m_database.run(
            QStringLiteral(
                    "SELECT id FROM tencent_statuses WHERE user_id = ? ORDER BY id DESC LIMIT ?"),
            { who.userId, count });
    QJsonArray info;
    // Each row is built by status(), which looks up the author itself.
    while (rows.next())
        info.append(status(rows.value(0).toLongLong(), request.baseUrl));
    // totalnum is the user's whole count, which can exceed the number listed.
    const int total = user(who.userId).value("tweetnum").toInt();
    return ok(
            QJsonObject{ { "info", info }, { "totalnum", total }, { "timestamp", nowSeconds() } });
}

ServiceReply TencentEndpoints::picture(const ServiceRequest &request)
{
    // A missing or non-numeric id becomes 0, and rows without a stored picture count as not found.
    QSqlQuery row = m_database.run(
            QStringLiteral(
                    "SELECT picture FROM tencent_statuses WHERE id = ? AND picture IS NOT NULL"),
            { request.arguments.value(0).toLongLong() });
    if (!row.next())
        return ServiceReply::notFound(request);
    const QByteArray picture = row.value(0).toByteArray();
    // The type follows the leading bytes; anything that is not PNG or GIF is sent as JPEG, the
    // remaining kind isPicture() accepts.
    return ServiceReply::bytes(picture,
                               picture.startsWith("\x89PNG")        ? "image/png"
                                       : picture.startsWith("GIF8") ? "image/gif"
                                                                    : "image/jpeg");
}

ServiceReply TencentEndpoints::userInfo(const ServiceRequest &request)
{
    const Caller who = caller([&request](const char *name) {
        return NetworkOAuth::field(request, QLatin1String(name));
    });
    if (who.refusal)
        return *who.refusal;
    // Answers with the token holder's own profile in the success envelope.
    return ok(user(who.userId));
}
