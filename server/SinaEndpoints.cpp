/*
 * Serves a Weibo-compatible OAuth 2 and REST API stored in the sina_* tables of ServiceDatabase.
 * ensureSeeded() fills the users and follows once. addRoutes() registers handlers without a router
 * access check, because each handler authenticates through caller(), which maps a token to a user
 * id or to a ready error reply. Login runs through authorizePage() for the form, then authorize()
 * to check the password and issue a one-time code or a token, then accessToken() to trade the code
 * for a token. The posting handlers validate their input and share keepStatus() to store a row.
 * status() and user() build the JSON that the replies embed.
 */
#include "SinaEndpoints.h"

#include "MultipartBody.h"
#include "NetworkOAuth.h"
#include "Passwords.h"
#include "Router.h"
#include "ServiceDatabase.h"
#include "ServiceRequest.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

namespace {

const QString kAuthorize = QStringLiteral("/oauth2/authorize");

// The sample Weibo accounts (README) and the people they follow.
struct SinaAccount
{
    // Fixed row id, which is also the uid the API reports for this account.
    qint64 id;
    const char *screenName;
    const char *name;
    // How many generated friends this account follows. It must stay at or below kFriends; see
    // ensureSeeded().
    int follows;
};
const SinaAccount kSinaAccounts[] = {
    { 1904178193, "velari_xiaoming", "小明在北京", 30 },
    { 1904178194, "velari_lily", "Lily看展", 5 },
};
// Shared password of the sample accounts. Generated friends get no password hash and so cannot log
// in.
const char *const kSinaPassword = "weibo2026";
// Generated friends take the ids kFirstFriend through kFirstFriend + kFriends - 1.
constexpr qint64 kFirstFriend = 2100000001;
// The two pinyin tables below follow these tables index for index, so they must keep the same
// lengths and order for a name and its pinyin to match.
const char *const kFamilyNames[] = { "王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴" };
const char *const kGivenNames[] = { "小雨", "阿杰", "晓峰", "思思", "大伟", "婷婷" };
const char *const kPinyinFamily[]
        = { "wang", "li", "zhang", "liu", "chen", "yang", "zhao", "huang", "zhou", "wu" };
const char *const kPinyinGiven[] = { "xiaoyu", "ajie", "xiaofeng", "sisi", "dawei", "tingting" };
constexpr int kFriends = 36;

// Returns 2 * bytes lowercase hex characters from the system generator. For example,
// randomText(16) gives the 32-character codes and token suffixes issued below.
QString randomText(int bytes)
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

// Weibo's way of writing a date.
QString weiboDate(qint64 seconds)
{
    // The C locale keeps day and month abbreviations in English whatever the system locale is. The
    // +0800 is literal text, not computed from the time.
    return QLocale::c().toString(QDateTime::fromSecsSinceEpoch(seconds),
                                 QStringLiteral("ddd MMM dd HH:mm:ss +0800 yyyy"));
}

} // namespace

SinaEndpoints::SinaEndpoints(ServiceDatabase &database, const Options &options)
    : m_database(database), m_options(options)
{ }

// Does anything only while sina_users is empty, so a restart does not insert duplicates. Any
// failed insert stops seeding and returns false.
bool SinaEndpoints::ensureSeeded()
{
    if (m_database.scalar(QStringLiteral("SELECT 1 FROM sina_users LIMIT 1")))
        return true;
    // Sample accounts use their screen name as pinyin and are the only rows given a password salt
    // and hash.
    for (const SinaAccount &account : kSinaAccounts) {
        const Passwords::Hash hash = Passwords::make(QLatin1String(kSinaPassword));
        if (!m_database
                     .run(QStringLiteral("INSERT INTO sina_users(id, screen_name, name, pinyin,"
                                         " password_salt, password_hash) VALUES(?, ?, ?, ?, ?, ?)"),
                          { account.id, QString::fromUtf8(account.screenName),
                            QString::fromUtf8(account.name), QString::fromUtf8(account.screenName),
                            hash.salt, hash.hash })
                     .isActive())
            return false;
    }
    for (int i = 0; i < kFriends; ++i) {
        const int family = i % int(std::size(kFamilyNames));
        // Example: i = 12 gives family index 12 % 10 = 2 and given index (12 / 10 + 12) % 6 = 1.
        // Adding i / 10 shifts the given name each time the family names wrap, so entries 30 apart
        // differ. The screen name appends i + 1, which keeps it unique.
        const int given = (i / int(std::size(kFamilyNames)) + i) % int(std::size(kGivenNames));
        const QString name
                = QString::fromUtf8(kFamilyNames[family]) + QString::fromUtf8(kGivenNames[given]);
        const QString pinyin
                = QLatin1String(kPinyinFamily[family]) + QLatin1String(kPinyinGiven[given]);
        if (!m_database
                     .run(QStringLiteral("INSERT INTO sina_users(id, screen_name, name, pinyin)"
                                         " VALUES(?, ?, ?, ?)"),
                          { kFirstFriend + i, name + QString::number(i + 1), name, pinyin })
                     .isActive())
            return false;
    }
    // Friend offsets are (5i + id % 7) mod 36. Since 5 and 36 share no factor, any 36 consecutive
    // values of i give distinct offsets; a larger follows count would repeat a pair and break the
    // primary key. For id 1904178194, id % 7 is 2, giving offsets 2, 7, 12, 17, 22.
    for (const SinaAccount &account : kSinaAccounts) {
        for (int i = 0; i < account.follows; ++i) {
            if (!m_database
                         .run(QStringLiteral("INSERT INTO sina_follows(user_id, friend_id)"
                                             " VALUES(?, ?)"),
                              { account.id,
                                kFirstFriend + (i * 5 + int(account.id % 7)) % kFriends })
                         .isActive())
                return false;
        }
    }
    return true;
}

void SinaEndpoints::addRoutes(Router &router)
{
    using A = Router::Access;
    // Weibo checks its own tokens.
    router.add("GET", kAuthorize, A::Unchecked, [this](auto &r) { return authorizePage(r); });
    router.add("POST", kAuthorize, A::Unchecked, [this](auto &r) { return authorize(r); });
    router.add("POST", "/oauth2/access_token", A::Unchecked,
               [this](auto &r) { return accessToken(r); });
    router.add("POST", "/2/statuses/update.json", A::Unchecked,
               [this](auto &r) { return update(r); });
    router.add("POST", "/2/statuses/upload.json", A::Unchecked,
               [this](auto &r) { return upload(r); });
    router.add("POST", "/2/statuses/upload_url_text.json", A::Unchecked,
               [this](auto &r) { return uploadUrl(r); });
    router.add("POST", "/2/statuses/repost.json", A::Unchecked,
               [this](auto &r) { return repost(r); });
    router.add("GET", "/2/statuses/user_timeline.json", A::Unchecked,
               [this](auto &r) { return timeline(r); });
    // The {} segment arrives as the first entry of request.arguments, which picture() reads as a
    // status id.
    router.add("GET", "/sina/pics/{}", A::Unchecked, [this](auto &r) { return picture(r); });
    router.add("GET", "/2/users/show.json", A::Unchecked, [this](auto &r) { return showUser(r); });
    router.add("GET", "/2/friendships/friends.json", A::Unchecked,
               [this](auto &r) { return friends(r); });
}

// Builds the error body carrying the name, the numeric code and the request path, sent with the
// given HTTP status.
ServiceReply SinaEndpoints::error(int status, int code, const QString &name,
                                  const ServiceRequest &request)
{
    return ServiceReply::json(
            QJsonObject{ { "error", name }, { "error_code", code }, { "request", request.path } },
            status);
}

// ---- authorization

ServiceReply SinaEndpoints::authorizePage(const ServiceRequest &request,
                                          const QString &message) const
{
    // Echoes a submitted field HTML-escaped, so quotes and angle brackets in it are written as
    // entities inside the attribute values.
    const auto field = [&request](const char *name) {
        return request.formValue(QLatin1String(name)).toHtmlEscaped();
    };
    // An unknown client or unregistered redirect gets a bare 400 page with no form, so the login
    // form is only ever shown for a registered redirect.
    if (request.formValue(QStringLiteral("client_id")) != m_options.clientId
        || !NetworkOAuth::isRegisteredRedirectUri(request.formValue(QStringLiteral("redirect_uri")),
                                                  m_options.redirectUri))
        return ServiceReply::bytes("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
                                   "<body><h1>授权失败</h1><p>应用信息不正确 (21323)</p>"
                                   "</body></html>",
                                   "text/html; charset=utf-8", 400);
    // The multi-argument arg() substitutes all seven values in one pass, so a % inside a submitted
    // value is not read as a placeholder. The password is never echoed; userId is, so a failed
    // login keeps the typed account name.
    const QString html
            = QStringLiteral(
                      "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                      "<meta name=\"viewport\" content=\"width=device-width\">"
                      "<title>微博登录授权</title><style>body{font-family:sans-serif;margin:16px}"
                      "h1{color:#e6162d;font-size:22px}input{width:100%;padding:8px;margin:4px 0;"
                      "box-sizing:border-box}button{padding:8px 18px;margin:8px 8px 0 0}"
                      "#message{color:#c00}</style></head><body><h1>微博</h1>"
                      "<p>Velari 同城活动 将获得你的公开信息并可以发布微博</p>"
                      "<p id=\"message\">%1</p><form method=\"post\" action=\"%2\">"
                      "<input type=\"hidden\" name=\"client_id\" value=\"%3\">"
                      "<input type=\"hidden\" name=\"redirect_uri\" value=\"%4\">"
                      "<input type=\"hidden\" name=\"state\" value=\"%5\">"
                      "<input type=\"hidden\" name=\"response_type\" value=\"%6\">"
                      "<input name=\"userId\" placeholder=\"微博帐号\" value=\"%7\">"
                      "<input name=\"passwd\" type=\"password\" placeholder=\"密码\">"
                      "<button type=\"submit\" name=\"action\" value=\"login\">登录</button>"
                      "<button type=\"submit\" name=\"action\" value=\"refused\">取消</button>"
                      "</form></body></html>")
                      .arg(message.toHtmlEscaped(), kAuthorize, field("client_id"),
                           field("redirect_uri"), field("state"), field("response_type"),
                           field("userId"));
    // A non-empty message means a failed login, answered with 400 and the form shown again.
    return ServiceReply::bytes(html.toUtf8(), "text/html; charset=utf-8",
                               message.isEmpty() ? 200 : 400);
}

// Handles the posted login form. Client and redirect are checked again because the post can arrive
// without the page; on a mismatch authorizePage() returns its bare 400 page.
ServiceReply SinaEndpoints::authorize(const ServiceRequest &request)
{
    const QString redirect = request.formValue(QStringLiteral("redirect_uri"));
    const QString state = request.formValue(QStringLiteral("state"));
    if (request.formValue(QStringLiteral("client_id")) != m_options.clientId
        || !NetworkOAuth::isRegisteredRedirectUri(redirect, m_options.redirectUri))
        return authorizePage(request);
    // Builds the 302 back to the redirect and appends state when one was given. Token replies go
    // in the fragment. Code and error replies go in the query, joined with & when the redirect
    // already has one, so a redirect ending in ?a=1 becomes ?a=1&code=...&state=....
    const auto back = [&](const QList<QPair<QString, QString>> &items, bool fragment) {
        QUrlQuery query;
        for (const auto &[key, value] : items)
            query.addQueryItem(key, value);
        if (!state.isEmpty())
            query.addQueryItem(QStringLiteral("state"), state);
        QString target = redirect;
        target += fragment
                ? QLatin1Char('#')
                : (redirect.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?'));
        target += query.toString(QUrl::FullyEncoded);
        ServiceReply reply = ServiceReply::bytes(QByteArray(), "text/html; charset=utf-8", 302);
        reply.addHeader("Location", target.toUtf8());
        return reply;
    };
    // Refusal is checked before credentials, so cancelling needs no password.
    if (request.formValue(QStringLiteral("action")) == u"refused")
        return back({ { QStringLiteral("error"), QStringLiteral("access_denied") },
                      { QStringLiteral("error_code"), QStringLiteral("21330") } },
                    false);
    const QString login = request.formValue(QStringLiteral("userId")).trimmed();
    // Only rows with a password hash can match, which keeps the generated friends from logging in.
    QSqlQuery account = m_database.run(
            QStringLiteral("SELECT id, password_salt, password_hash FROM sina_users"
                           " WHERE screen_name = ? AND password_hash IS NOT NULL"),
            { login });
    // An unknown account and a wrong password produce the same message.
    if (!account.next()
        || !Passwords::verify(request.formValue(QStringLiteral("passwd")),
                              account.value(1).toByteArray(), account.value(2).toByteArray()))
        return authorizePage(request, QStringLiteral("帐号或密码错误"));
    const qint64 userId = account.value(0).toLongLong();
    // With response_type=token, a token is issued at once and returned in the fragment with its
    // lifetime and the user id, with no code exchange.
    if (request.formValue(QStringLiteral("response_type")) == u"token") {
        const QString token = QStringLiteral("2.00") + randomText(16);
        m_database.run(QStringLiteral("INSERT INTO sina_tokens(token, user_id, expires_at)"
                                      " VALUES(?, ?, ?)"),
                       { token, userId, nowSeconds() + m_options.tokenLifetime });
        return back({ { QStringLiteral("access_token"), token },
                      { QStringLiteral("expires_in"), QString::number(m_options.tokenLifetime) },
                      { QStringLiteral("uid"), QString::number(userId) } },
                    true);
    }
    // A code lives 600 seconds and keeps the redirect it was issued for, which accessToken()
    // requires to match exactly.
    const QString code = randomText(16);
    m_database.run(QStringLiteral("INSERT INTO sina_codes(code, user_id, redirect_uri, expires_at)"
                                  " VALUES(?, ?, ?, ?)"),
                   { code, userId, redirect, nowSeconds() + 600 });
    return back({ { QStringLiteral("code"), code } }, false);
}

// Exchanges a code for a token. Each check fails with its own error code, in this order: client
// credentials, grant type, then the code itself.
ServiceReply SinaEndpoints::accessToken(const ServiceRequest &request)
{
    if (request.parameter(QStringLiteral("client_id")) != m_options.clientId
        || request.parameter(QStringLiteral("client_secret")) != m_options.secret)
        return error(400, 21323, QStringLiteral("invalid_client"), request);
    if (request.parameter(QStringLiteral("grant_type")) != u"authorization_code")
        return error(400, 21324, QStringLiteral("unsupported_grant_type"), request);
    const QString code = request.parameter(QStringLiteral("code"));
    QSqlQuery issued = m_database.run(
            QStringLiteral(
                    "SELECT user_id, redirect_uri, expires_at FROM sina_codes WHERE code = ?"),
            { code });
    // A code is still accepted in its expiry second, because only an expires_at earlier than now
    // is refused.
    if (!issued.next() || issued.value(2).toLongLong() < nowSeconds()
        || issued.value(1).toString() != request.parameter(QStringLiteral("redirect_uri")))
        return error(400, 21325, QStringLiteral("invalid_grant"), request);
    // A code is good once.
    m_database.run(QStringLiteral("DELETE FROM sina_codes WHERE code = ?"), { code });
    const qint64 userId = issued.value(0).toLongLong();
    const QString token = QStringLiteral("2.00") + randomText(16);
    m_database.run(
            QStringLiteral("INSERT INTO sina_tokens(token, user_id, expires_at) VALUES(?, ?, ?)"),
            { token, userId, nowSeconds() + m_options.tokenLifetime });
    // expires_in is sent as a number, while remind_in and uid are sent as strings.
    return ServiceReply::json(
            QJsonObject{ { "access_token", token },
                         { "expires_in", m_options.tokenLifetime },
                         { "remind_in", QString::number(m_options.tokenLifetime) },
                         { "uid", QString::number(userId) } });
}

// Looks for the token in this order: the given formToken, then an Authorization header "OAuth2
// <token>" with its 7-character prefix dropped, then an access_token parameter. It returns a user
// id with no refusal, or user id 0 with the 401 reply the handler must send. A token is still
// valid in its expiry second.
SinaEndpoints::Caller SinaEndpoints::caller(const ServiceRequest &request,
                                            const QString &formToken) const
{
    QString token = formToken;
    const QByteArray header = request.header("Authorization");
    if (token.isEmpty() && header.startsWith("OAuth2 "))
        token = QString::fromLatin1(header.mid(7)).trimmed();
    if (token.isEmpty())
        token = request.parameter(QStringLiteral("access_token"));
    if (token.isEmpty())
        return { 0, error(401, 21301, QStringLiteral("auth faid"), request) };
    QSqlQuery found = m_database.run(
            QStringLiteral("SELECT user_id, expires_at FROM sina_tokens WHERE token = ?"),
            { token });
    if (!found.next())
        return { 0, error(401, 21332, QStringLiteral("invalid_access_token"), request) };
    if (found.value(1).toLongLong() < nowSeconds())
        return { 0, error(401, 21327, QStringLiteral("expired_token"), request) };
    return { found.value(0).toLongLong(), std::nullopt };
}

// ---- statuses

QJsonObject SinaEndpoints::user(qint64 id) const
{
    // Returns an empty object for an unknown id. showUser() uses that to report a missing user,
    // while status() and friends() embed the empty object as is.
    QSqlQuery row = m_database.run(
            QStringLiteral("SELECT id, screen_name, name, pinyin FROM sina_users WHERE id = ?"),
            { id });
    if (!row.next())
        return {};
    return QJsonObject{
        { "id", row.value(0).toLongLong() },        { "idstr", row.value(0).toString() },
        { "screen_name", row.value(1).toString() }, { "name", row.value(2).toString() },
        { "pinyin", row.value(3).toString() },      { "profile_image_url", QString() }
    };
}

// Builds one status with its author embedded. For a repost it embeds the reposted status by
// calling itself, so a chain of reposts is nested to its full depth. An unknown id gives an empty
// object.
QJsonObject SinaEndpoints::status(qint64 id, const QString &baseUrl) const
{
    QSqlQuery row = m_database.run(
            QStringLiteral("SELECT id, user_id, text, picture IS NOT NULL, picture_url,"
                           " retweeted_id, created FROM sina_statuses WHERE id = ?"),
            { id });
    if (!row.next())
        return {};
    QJsonObject status{ { "id", row.value(0).toLongLong() },
                        { "idstr", row.value(0).toString() },
                        { "text", row.value(2).toString() },
                        { "created_at", weiboDate(row.value(6).toLongLong()) },
                        { "user", user(row.value(1).toLongLong()) } };
    // A stored picture is served by this service at /sina/pics/<id> under the request's base URL.
    // Otherwise a URL given to uploadUrl() is returned as is, and with neither, original_pic is
    // omitted.
    if (row.value(3).toBool())
        status.insert("original_pic",
                      baseUrl + QStringLiteral("/sina/pics/%1").arg(row.value(0).toLongLong()));
    else if (!row.value(4).toString().isEmpty())
        status.insert("original_pic", row.value(4).toString());
    // retweeted_id is NULL for an ordinary status, which reads as 0 and skips the embed.
    if (const qint64 retweeted = row.value(5).toLongLong())
        status.insert("retweeted_status", this->status(retweeted, baseUrl));
    return status;
}

// Shared by the four posting handlers: checks the text, stores the row with an empty picture,
// empty URL or zero retweeted id written as NULL, and replies with the stored status rebuilt by
// status(). Example: 140 characters outside the Basic Multilingual Plane take 280 UTF-16 units but
// still pass the 140 limit.
ServiceReply SinaEndpoints::keepStatus(const ServiceRequest &request, qint64 userId,
                                       const QString &text, const QByteArray &picture,
                                       const QString &pictureUrl, qint64 retweeted)
{
    // Empty or blank text is allowed only for a repost.
    if (text.trimmed().isEmpty() && !retweeted)
        return error(400, 10008, QStringLiteral("param error, see doc for more info"), request);
    // Characters as a reader counts them: a pair of surrogates is one.
    if (text.toUcs4().size() > 140)
        return error(400, 20012, QStringLiteral("Text too long, please input text less than 140"),
                     request);
    QSqlQuery insert = m_database.run(
            QStringLiteral("INSERT INTO sina_statuses(user_id, text, picture, picture_url,"
                           " retweeted_id, created) VALUES(?, ?, ?, ?, ?, ?)"),
            { userId, text, picture.isEmpty() ? QVariant() : QVariant(picture),
              pictureUrl.isEmpty() ? QVariant() : QVariant(pictureUrl),
              retweeted ? QVariant(retweeted) : QVariant(), nowSeconds() });
    // The reply is read back by the new row id, so it shows exactly what was stored.
    return ServiceReply::json(status(insert.lastInsertId().toLongLong(), request.baseUrl));
}

ServiceReply SinaEndpoints::update(const ServiceRequest &request)
{
    // A token posted in the form takes precedence over the header.
    const Caller who = caller(request, request.formValue(QStringLiteral("access_token")));
    if (who.refusal)
        return *who.refusal;
    return keepStatus(request, who.userId, request.formValue(QStringLiteral("status")), {}, {}, 0);
}

ServiceReply SinaEndpoints::upload(const ServiceRequest &request)
{
    // The whole body must parse as multipart, and a malformed body is refused before the token is
    // looked at.
    const std::optional<QList<MultipartBody::Part>> parts
            = MultipartBody::parse(request.header("Content-Type"), request.body);
    if (!parts)
        return error(400, 10008, QStringLiteral("param error, see doc for more info"), request);
    QString token;
    QString text;
    QByteArray picture;
    // Fields are chosen by their Content-Disposition name. A repeated field keeps its last value,
    // and other fields are ignored.
    for (const MultipartBody::Part &part : *parts) {
        const QByteArray name = part.dispositionParameter("name");
        if (name == "access_token")
            token = QString::fromUtf8(part.body);
        else if (name == "status")
            text = QString::fromUtf8(part.body);
        else if (name == "pic")
            picture = part.body;
    }
    const Caller who = caller(request, token);
    if (who.refusal)
        return *who.refusal;
    // The picture must be present and start with the two bytes checked here; picture() later
    // serves the stored bytes as image/jpeg.
    if (picture.isEmpty() || !picture.startsWith("\xff\xd8"))
        return error(400, 20006, QStringLiteral("image size too large or not an image"), request);
    return keepStatus(request, who.userId, text, picture, {}, 0);
}

ServiceReply SinaEndpoints::uploadUrl(const ServiceRequest &request)
{
    const Caller who = caller(request, request.formValue(QStringLiteral("access_token")));
    if (who.refusal)
        return *who.refusal;
    // Only http and https URLs are accepted. The URL is stored as text and is not fetched here.
    const QUrl url(request.formValue(QStringLiteral("url")));
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return error(400, 10008, QStringLiteral("param error, see doc for more info"), request);
    return keepStatus(request, who.userId, request.formValue(QStringLiteral("status")), {},
                      url.toString(), 0);
}

ServiceReply SinaEndpoints::repost(const ServiceRequest &request)
{
    const Caller who = caller(request, request.formValue(QStringLiteral("access_token")));
    if (who.refusal)
        return *who.refusal;
    // A missing or non-numeric id reads as 0, and like any other id it is refused unless such a
    // status exists.
    const qint64 original = request.formValue(QStringLiteral("id")).toLongLong();
    if (!m_database.scalar(QStringLiteral("SELECT 1 FROM sina_statuses WHERE id = ?"),
                           { original }))
        return error(400, 20101, QStringLiteral("target weibo does not exist"), request);
    return keepStatus(request, who.userId, request.formValue(QStringLiteral("status")), {}, {},
                      original);
}

// Lists only the caller's own statuses, newest first by id and capped at 50. total_number is the
// count returned, not the count stored.
ServiceReply SinaEndpoints::timeline(const ServiceRequest &request)
{
    // An empty formToken makes caller() try the header and then the access_token parameter.
    const Caller who = caller(request, QString());
    if (who.refusal)
        return *who.refusal;
    QSqlQuery rows = m_database.run(
            QStringLiteral("SELECT id FROM sina_statuses WHERE user_id = ? ORDER BY id DESC"
                           " LIMIT 50"),
            { who.userId });
    QJsonArray statuses;
    while (rows.next())
        statuses.append(status(rows.value(0).toLongLong(), request.baseUrl));
    return ServiceReply::json(
            QJsonObject{ { "statuses", statuses }, { "total_number", statuses.size() } });
}

// Needs no token, so any stored picture can be fetched by its status id. A status without a stored
// picture gives 404.
ServiceReply SinaEndpoints::picture(const ServiceRequest &request)
{
    QSqlQuery row = m_database.run(
            QStringLiteral(
                    "SELECT picture FROM sina_statuses WHERE id = ? AND picture IS NOT NULL"),
            { request.arguments.value(0).toLongLong() });
    if (!row.next())
        return ServiceReply::notFound(request);
    return ServiceReply::bytes(row.value(0).toByteArray(), "image/jpeg");
}

// ---- people

ServiceReply SinaEndpoints::showUser(const ServiceRequest &request)
{
    const Caller who = caller(request, QString());
    if (who.refusal)
        return *who.refusal;
    // uid may name any user, not only the caller.
    const QJsonObject shown = user(request.parameter(QStringLiteral("uid")).toLongLong());
    if (shown.isEmpty())
        return error(400, 20003, QStringLiteral("User does not exists"), request);
    return ServiceReply::json(shown);
}

ServiceReply SinaEndpoints::friends(const ServiceRequest &request)
{
    const Caller who = caller(request, QString());
    if (who.refusal)
        return *who.refusal;
    // The list belongs to the uid given, which need not be the caller.
    const qint64 uid = request.parameter(QStringLiteral("uid")).toLongLong();
    // count becomes 1 when it is absent or not a number, because toInt() yields 0, and it is
    // capped at 200. cursor is a row offset, never below 0.
    const int count = std::clamp(request.parameter(QStringLiteral("count")).toInt(), 1, 200);
    const int cursor = std::max(0, request.parameter(QStringLiteral("cursor")).toInt());
    const int total = m_database
                              .scalar(QStringLiteral("SELECT COUNT(*) FROM sina_follows"
                                                     " WHERE user_id = ?"),
                                      { uid })
                              .value_or(0)
                              .toInt();
    QSqlQuery rows
            = m_database.run(QStringLiteral("SELECT friend_id FROM sina_follows WHERE user_id = ?"
                                            " ORDER BY friend_id LIMIT ? OFFSET ?"),
                             { uid, count, cursor });
    QJsonArray users;
    while (rows.next())
        users.append(user(rows.value(0).toLongLong()));
    // next_cursor is the offset after this page, or 0 when nothing is left. Example with 30
    // follows and count 20: cursor 0 returns 20 users and next is 20; cursor 20 returns 10, and 30
    // is not below 30, so next is 0.
    const int next = cursor + int(users.size()) < total ? cursor + int(users.size()) : 0;
    return ServiceReply::json(QJsonObject{ { "users", users },
                                           { "next_cursor", next },
                                           { "previous_cursor", cursor },
                                           { "total_number", total } });
}
