/*
 * Wraps one SQLite connection for the service. open() opens the file, sets its journaling and
 * creates every table from a fixed schema, optionally dropping them all first. After that,
 * handlers use run() to prepare a statement, bind positional values and execute it, and use
 * scalar() and the meta helpers that build on run(). open() and its private exec() keep the
 * failure text for errorString(), while run() only logs it, so callers of run() must check the
 * query they get back. Each instance registers its connection with Qt under its own name and
 * removes it when destroyed.
 */
#include "ServiceDatabase.h"

#include <QSqlError>
#include <QUuid>

namespace {

// Every statement uses IF NOT EXISTS, so opening an existing file leaves its tables and rows as
// they are. An existing table also keeps its old columns, because nothing here alters a table that
// is already present.
const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT)",
    "CREATE TABLE IF NOT EXISTS clients(client_id TEXT PRIMARY KEY, secret TEXT NOT NULL,"
    " redirect_uri TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS locs(id TEXT PRIMARY KEY, parent TEXT, name TEXT NOT NULL,"
    " uid TEXT NOT NULL, habitable INTEGER NOT NULL, lat REAL, lng REAL, position INTEGER)",
    "CREATE TABLE IF NOT EXISTS users(id INTEGER PRIMARY KEY, uid TEXT UNIQUE NOT NULL,"
    " name TEXT NOT NULL, email TEXT UNIQUE, password_salt BLOB, password_hash BLOB,"
    " blocked INTEGER NOT NULL DEFAULT 0, signature TEXT, description TEXT, loc_id TEXT,"
    " pinyin TEXT, notification_type INTEGER NOT NULL DEFAULT 1)",
    "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY, title TEXT NOT NULL,"
    " content TEXT, category TEXT NOT NULL, loc_id TEXT NOT NULL, district_id TEXT,"
    " address TEXT, begin_time TEXT NOT NULL, end_time TEXT NOT NULL, owner_id INTEGER,"
    " lat REAL, lng REAL, album_id INTEGER UNIQUE, wisher_base INTEGER NOT NULL DEFAULT 0,"
    " participant_base INTEGER NOT NULL DEFAULT 0, poster_style INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX IF NOT EXISTS events_loc ON events(loc_id, begin_time)",
    "CREATE TABLE IF NOT EXISTS relations(user_id INTEGER NOT NULL, event_id INTEGER NOT NULL,"
    " status TEXT NOT NULL, participate_date TEXT, updated TEXT NOT NULL,"
    " PRIMARY KEY(user_id, event_id))",
    "CREATE INDEX IF NOT EXISTS relations_event ON relations(event_id, status)",
    "CREATE TABLE IF NOT EXISTS photos(id INTEGER PRIMARY KEY, album_id INTEGER NOT NULL,"
    " author_id INTEGER NOT NULL, description TEXT, created TEXT NOT NULL,"
    " width INTEGER NOT NULL, height INTEGER NOT NULL, uploaded INTEGER NOT NULL DEFAULT 0,"
    " recs_count INTEGER NOT NULL DEFAULT 0, liked_count INTEGER NOT NULL DEFAULT 0,"
    " comments_count INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX IF NOT EXISTS photos_album ON photos(album_id, id)",
    "CREATE TABLE IF NOT EXISTS orders(id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL,"
    " event_id INTEGER NOT NULL, status INTEGER NOT NULL, kind_name TEXT, name TEXT,"
    " price REAL, original_price REAL, num INTEGER NOT NULL, code TEXT, phone TEXT,"
    " begin_time TEXT, end_time TEXT)",
    "CREATE TABLE IF NOT EXISTS follows(follower_id INTEGER NOT NULL,"
    " followee_id INTEGER NOT NULL, PRIMARY KEY(follower_id, followee_id))",
    "CREATE TABLE IF NOT EXISTS tokens(access_token TEXT PRIMARY KEY,"
    " refresh_token TEXT UNIQUE NOT NULL, user_id INTEGER NOT NULL, client_id TEXT NOT NULL,"
    " expires_at INTEGER NOT NULL, revoked INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS auth_codes(code TEXT PRIMARY KEY, user_id INTEGER NOT NULL,"
    " client_id TEXT NOT NULL, redirect_uri TEXT NOT NULL, expires_at INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS devices(token TEXT PRIMARY KEY, user_id INTEGER,"
    " registered INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS stat_uploads(id INTEGER PRIMARY KEY, kind TEXT NOT NULL,"
    " received TEXT NOT NULL, app_name TEXT, apikey TEXT, userid TEXT, token TEXT, did TEXT,"
    " identity TEXT, info TEXT, payload TEXT, events INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS statuses(id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL,"
    " text TEXT NOT NULL, target_type TEXT, object_kind TEXT, created TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS ad_records(id INTEGER PRIMARY KEY, ad_id TEXT NOT NULL,"
    " t TEXT, action TEXT, action_type INTEGER, udid TEXT, received TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS ad_visits(id INTEGER PRIMARY KEY, target TEXT NOT NULL,"
    " received TEXT NOT NULL)",
    // Sina Weibo as the stand-in plays it.
    "CREATE TABLE IF NOT EXISTS sina_users(id INTEGER PRIMARY KEY, screen_name TEXT UNIQUE NOT "
    "NULL,"
    " name TEXT NOT NULL, pinyin TEXT, password_salt BLOB, password_hash BLOB)",
    "CREATE TABLE IF NOT EXISTS sina_codes(code TEXT PRIMARY KEY, user_id INTEGER NOT NULL,"
    " redirect_uri TEXT NOT NULL, expires_at INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS sina_tokens(token TEXT PRIMARY KEY, user_id INTEGER NOT NULL,"
    " expires_at INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS sina_statuses(id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL,"
    " text TEXT NOT NULL, picture BLOB, picture_url TEXT, retweeted_id INTEGER,"
    " created INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS sina_follows(user_id INTEGER NOT NULL, friend_id INTEGER NOT NULL,"
    " PRIMARY KEY(user_id, friend_id))",
    // Tencent Weibo and Renren as the stand-in plays them.
    "CREATE TABLE IF NOT EXISTS tencent_users(id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL,"
    " nick TEXT NOT NULL, openid TEXT UNIQUE NOT NULL, password_salt BLOB, password_hash BLOB)",
    "CREATE TABLE IF NOT EXISTS tencent_codes(code TEXT PRIMARY KEY, user_id INTEGER NOT NULL,"
    " redirect_uri TEXT NOT NULL, expires_at INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS tencent_tokens(token TEXT PRIMARY KEY, user_id INTEGER NOT NULL,"
    " expires_at INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS tencent_statuses(id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL,"
    " text TEXT NOT NULL, picture BLOB, picture_url TEXT, created INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS renren_users(id INTEGER PRIMARY KEY, login TEXT UNIQUE NOT NULL,"
    " name TEXT NOT NULL, sex INTEGER NOT NULL, password_salt BLOB, password_hash BLOB)",
    "CREATE TABLE IF NOT EXISTS renren_codes(code TEXT PRIMARY KEY, user_id INTEGER NOT NULL,"
    " redirect_uri TEXT NOT NULL, scope TEXT NOT NULL, expires_at INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS renren_tokens(token TEXT PRIMARY KEY, user_id INTEGER NOT NULL,"
    " expires_at INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS renren_feeds(id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL,"
    " name TEXT NOT NULL, description TEXT NOT NULL, url TEXT NOT NULL, image TEXT,"
    " caption TEXT, action_name TEXT, action_link TEXT, message TEXT, created INTEGER NOT NULL)",
};

// The tables dropped when open() is asked to reset. This list must name every table created in
// kSchema (29 in both), or a reset leaves that table's rows behind. SQLite drops indexes together
// with their tables.
const char *const kTables[]
        = { "meta",         "clients",       "locs",          "users",          "events",
            "relations",    "photos",        "orders",        "follows",        "tokens",
            "auth_codes",   "devices",       "statuses",      "stat_uploads",   "ad_records",
            "ad_visits",    "sina_users",    "sina_codes",    "sina_tokens",    "sina_statuses",
            "sina_follows", "tencent_users", "tencent_codes", "tencent_tokens", "tencent_statuses",
            "renren_users", "renren_codes",  "renren_tokens", "renren_feeds" };

} // namespace

// Qt keeps connections in a process-wide registry by name, and adding an existing name replaces
// the earlier connection. A fresh UUID keeps two instances from sharing or breaking each other's
// connection.
ServiceDatabase::ServiceDatabase()
    : m_connectionName(QStringLiteral("velari-server-") + QUuid::createUuid().toString())
{ }

ServiceDatabase::~ServiceDatabase()
{
    if (m_db.isValid())
        m_db.close();
    // The handle is emptied before removeDatabase(), so no QSqlDatabase held by this object still
    // refers to the connection. Otherwise Qt reports the connection as still in use.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool ServiceDatabase::open(const QString &path, bool reset)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(path);
    // Any failure from here on returns false with the reason in m_error. The connection may then
    // be left open with only part of the schema.
    if (!m_db.open()) {
        m_error = m_db.lastError().text();
        return false;
    }
    // Write-ahead logging lets readers continue while a write is in progress. NORMAL synchronous
    // mode syncs less often than the default, so the last commits can be lost on power failure,
    // though not on a process crash.
    if (!exec(QStringLiteral("PRAGMA journal_mode=WAL"))
        || !exec(QStringLiteral("PRAGMA synchronous=NORMAL")))
        return false;
    // Dropping happens before creation, so a reset ends with the full schema on empty tables. The
    // first DROP that fails stops open().
    if (reset) {
        for (const char *table : kTables) {
            if (!exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table))))
                return false;
        }
    }
    for (const char *statement : kSchema) {
        if (!exec(QLatin1String(statement)))
            return false;
    }
    return true;
}

bool ServiceDatabase::exec(const QString &sql)
{
    QSqlQuery query(m_db);
    if (!query.exec(sql)) {
        m_error = query.lastError().text();
        return false;
    }
    return true;
}

// Lets callers write the values inline, as in run(sql, { key, value }).
QSqlQuery ServiceDatabase::run(const QString &sql, std::initializer_list<QVariant> values) const
{
    return run(sql, QVariantList(values));
}

// Values are bound in order to the ? placeholders, so their count and order must match the
// statement. Forward-only mode lets the driver stream rows without caching them, so each row can
// be read once with next() and not revisited. A prepare or exec failure is only logged and leaves
// the query inactive; m_error is not touched.
QSqlQuery ServiceDatabase::run(const QString &sql, const QVariantList &values) const
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        qWarning("velari-server: %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        return query;
    }
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        qWarning("velari-server: %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    return query;
}

// Returns std::nullopt both when the statement failed and when it produced no rows. A row whose
// first column is NULL still gives an engaged optional holding a null QVariant, so presence probes
// such as SELECT 1 see any matching row.
std::optional<QVariant> ServiceDatabase::scalar(const QString &sql,
                                                std::initializer_list<QVariant> values) const
{
    QSqlQuery query = run(sql, values);
    if (query.isActive() && query.next())
        return query.value(0);
    return std::nullopt;
}

// A missing key and a stored NULL both read as an empty string.
QString ServiceDatabase::metaValue(const QString &key) const
{
    return scalar(QStringLiteral("SELECT value FROM meta WHERE key = ?"), { key })
            .value_or(QVariant())
            .toString();
}

// key is the primary key of meta, so INSERT OR REPLACE overwrites an earlier value. A failure is
// only logged.
void ServiceDatabase::setMetaValue(const QString &key, const QString &value)
{
    run(QStringLiteral("INSERT OR REPLACE INTO meta(key, value) VALUES(?, ?)"), { key, value });
}
