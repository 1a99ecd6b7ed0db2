/*
 * HTTP handlers for people-related data: device tokens, a user's orders and their downloadable
 * pass packages, the notification type, user profiles and follow lists. addRoutes() binds each
 * path and method to a member and sets its access level. The handlers read request.userId and the
 * path arguments, query ServiceDatabase directly and turn the rows into JSON. RecordJson builds
 * the event and user objects and PictureEndpoints the avatar URLs. passbook() builds a pass object
 * and hands it to PassPackageMaker with the PassSigner supplied to the constructor.
 */
#include "PeopleEndpoints.h"

#include "Paging.h"
#include "PassPackageMaker.h"
#include "PictureEndpoints.h"
#include "RecordJson.h"
#include "Router.h"
#include "ServiceCalendar.h"
#include "ServiceDatabase.h"
#include "ServiceError.h"
#include "ServiceRequest.h"

#include <QDateTime>
#include <QJsonDocument>

PeopleEndpoints::PeopleEndpoints(ServiceDatabase &database, const QString &passTypeIdentifier,
                                 const PassSigner &signer)
    : m_database(database), m_passTypeIdentifier(passTypeIdentifier), m_signer(signer)
{ }

void PeopleEndpoints::addRoutes(Router &router)
{
    using A = Router::Access;
    // Register and unregister share one handler and differ only in the flag.
    router.add("POST", "/v2/velari_event_app/register", A::Anyone,
               [this](auto &r) { return registerDevice(r, true); });
    router.add("POST", "/v2/velari_event_app/unregister", A::Anyone,
               [this](auto &r) { return registerDevice(r, false); });
    router.add("GET", "/v2/velari_event_app/order/list", A::User,
               [this](auto &r) { return orders(r); });
    router.add("GET", "/v2/velari_event_app/order/{}/passbook", A::User,
               [this](auto &r) { return passbook(r); });
    router.add("GET", "/v2/velari_event_app/notification_type", A::User,
               [this](auto &r) { return notificationType(r); });
    router.add("POST", "/v2/velari_event_app/notification_type", A::User,
               [this](auto &r) { return setNotificationType(r); });
    router.add("GET", "/v2/user/{}", A::Anyone, [this](auto &r) { return user(r); });
    // The following and followers lists share one handler; the flag picks which side of the
    // follows table to join on.
    router.add("GET", "/brio/users/{}/following", A::Anyone,
               [this](auto &r) { return follows(r, true); });
    router.add("GET", "/brio/users/{}/followers", A::Anyone,
               [this](auto &r) { return follows(r, false); });
    router.add("GET", "/brio/in/followings", A::User,
               [this](auto &r) { return briefFollowings(r); });
}

std::optional<qint64> PeopleEndpoints::userNamed(const ServiceRequest &request,
                                                 const QString &name) const
{
    // "~me" stands for the caller. When no user is signed in (userId 0), it yields nullopt.
    if (name == QLatin1String("~me"))
        return request.userId ? std::optional<qint64>(request.userId) : std::nullopt;
    // Any other text is matched against the numeric id or the uid. For example, "42" finds id 42
    // or uid "42", while "alice" converts to 0 and can match only a uid.
    const auto id
            = m_database.scalar(QStringLiteral("SELECT id FROM users WHERE id = ? OR uid = ?"),
                                { name.toLongLong(), name });
    return id ? std::optional<qint64>(id->toLongLong()) : std::nullopt;
}

ServiceReply PeopleEndpoints::registerDevice(const ServiceRequest &request, bool add)
{
    const QString token = request.parameter(QStringLiteral("token"));
    // An empty token is reported as missing.
    if (token.isEmpty())
        return ServiceReply::missingParameter(request, QStringLiteral("token"));
    if (add) {
        // An anonymous caller (userId 0) is stored with a NULL user_id rather than 0, and the
        // registration time is in Unix seconds.
        m_database.run(QStringLiteral("INSERT OR REPLACE INTO devices(token, user_id, registered)"
                                      " VALUES(?, ?, ?)"),
                       { token, request.userId ? QVariant(request.userId) : QVariant(),
                         QDateTime::currentSecsSinceEpoch() });
    } else {
        // Deleting an unknown token is not an error; the reply is the same as for a known one.
        m_database.run(QStringLiteral("DELETE FROM devices WHERE token = ?"), { token });
    }
    return ServiceReply::json(QJsonObject{ { "token", token }, { "registered", add } });
}

// The order list has no paging parameters: it comes whole.
ServiceReply PeopleEndpoints::orders(const ServiceRequest &request)
{
    // Newest first by begin_time, with id breaking ties so the order stays stable between calls.
    QSqlQuery rows = m_database.run(
            QStringLiteral("SELECT id, event_id, status, kind_name, name, price, original_price,"
                           " num, code, phone, begin_time, end_time FROM orders WHERE user_id = ?"
                           " ORDER BY begin_time DESC, id"),
            { request.userId });
    const RecordJson json(m_database, request.baseUrl);
    QJsonArray orders;
    while (rows.next()) {
        // One extra query per order fetches its event. The select text comes from RecordJson so
        // that json.event() can read the columns it expects.
        QSqlQuery event = m_database.run(QLatin1String(RecordJson::kEventSelect)
                                                 + QStringLiteral(" WHERE e.id = ?"),
                                         { request.userId, rows.value(1) });
        orders.append(QJsonObject{ { "id", rows.value(0).toString() },
                                   { "status", rows.value(2).toInt() },
                                   { "kind_name", rows.value(3).toString() },
                                   { "name", rows.value(4).toString() },
                                   { "price", rows.value(5).toDouble() },
                                   // The service's own spelling of the original price.
                                   { "original_place", rows.value(6).toDouble() },
                                   { "num", rows.value(7).toInt() },
                                   { "code", rows.value(8).toString() },
                                   { "phone", rows.value(9).toString() },
                                   { "begin_time", rows.value(10).toString() },
                                   { "end_time", rows.value(11).toString() },
                                   { "event", event.next() ? json.event(event) : QJsonObject() } });
    }
    // The page envelope is filled in by hand: start is 0 and count equals total, because every
    // order comes back at once.
    const int count = int(orders.size());
    return ServiceReply::json(QJsonObject{
            { "start", 0 }, { "count", count }, { "total", count }, { "orders", orders } });
}

ServiceReply PeopleEndpoints::passbook(const ServiceRequest &request)
{
    // Filtering on both the order id and the owner means another user's order gives the same 404
    // as a missing one. A non-numeric argument converts to id 0.
    QSqlQuery order = m_database.run(
            QStringLiteral(
                    "SELECT o.id, o.kind_name, o.num, o.code, o.begin_time, e.title,"
                    " e.address, e.lat, e.lng FROM orders o JOIN events e ON e.id = o.event_id"
                    " WHERE o.id = ? AND o.user_id = ?"),
            { request.arguments.at(0).toLongLong(), request.userId });
    if (!order.next())
        return ServiceReply::notFound(request);
    const QDateTime begin = ServiceCalendar::parse(order.value(4).toString());
    // The serial number is the order id, the barcode holds the order code as a QR message, and the
    // time, place, ticket kind and count go into the ticket fields.
    const QJsonObject pass{
        { "formatVersion", 1 },
        { "passTypeIdentifier", m_passTypeIdentifier },
        { "serialNumber", order.value(0).toString() },
        { "organizationName", QStringLiteral("Velari") },
        { "description", order.value(5).toString() },
        { "relevantDate", begin.toString(Qt::ISODate) },
        { "locations",
          QJsonArray{ QJsonObject{ { "latitude", order.value(7).toDouble() },
                                   { "longitude", order.value(8).toDouble() } } } },
        { "barcode",
          QJsonObject{ { "format", QStringLiteral("QR") },
                       { "message", order.value(3).toString() },
                       { "messageEncoding", QStringLiteral("utf-8") } } },
        { "eventTicket",
          QJsonObject{ { "primaryFields",
                         QJsonArray{ QJsonObject{ { "key", "event" },
                                                  { "label", QStringLiteral("活动") },
                                                  { "value", order.value(5).toString() } } } },
                       { "secondaryFields",
                         QJsonArray{ QJsonObject{ { "key", "time" },
                                                  { "label", QStringLiteral("时间") },
                                                  { "value", begin.toString("yyyy-MM-dd HH:mm") } },
                                     QJsonObject{ { "key", "place" },
                                                  { "label", QStringLiteral("地点") },
                                                  { "value", order.value(6).toString() } } } },
                       { "auxiliaryFields",
                         QJsonArray{ QJsonObject{ { "key", "kind" },
                                                  { "label", QStringLiteral("票种") },
                                                  { "value", order.value(1).toString() } },
                                     QJsonObject{ { "key", "num" },
                                                  { "label", QStringLiteral("张数") },
                                                  { "value", order.value(2).toInt() } } } } } },
    };
    // An empty package means signing or zipping failed; it is reported as a 500.
    const QByteArray package = PassPackageMaker::make(pass, m_signer);
    if (package.isEmpty())
        return ServiceReply::error(500, ServiceError::InternalError, request,
                                   QStringLiteral("the pass could not be signed"));
    // Content-Disposition names the download after the order id, for example "123.pkpass".
    ServiceReply reply = ServiceReply::bytes(package, "application/vnd.apple.pkpass");
    reply.headers.append(
            { "Content-Disposition",
              "attachment; filename=\"" + order.value(0).toByteArray() + ".pkpass\"" });
    return reply;
}

ServiceReply PeopleEndpoints::notificationType(const ServiceRequest &request)
{
    // When the query yields no value, the type defaults to 1.
    const int type
            = m_database
                      .scalar(QStringLiteral("SELECT notification_type FROM users WHERE id = ?"),
                              { request.userId })
                      .value_or(1)
                      .toInt();
    return ServiceReply::json(QJsonObject{ { "notification_type", type } });
}

ServiceReply PeopleEndpoints::setNotificationType(const ServiceRequest &request)
{
    const QString text = request.formValue(QStringLiteral("notification_type"));
    if (text.isEmpty())
        return ServiceReply::missingParameter(request, QStringLiteral("notification_type"));
    bool ok = false;
    const int type = text.toInt(&ok);
    // Only the listed values are accepted: "3" or "abc" is invalid, and an empty value is reported
    // as missing.
    if (!ok || !QList<int>{ 0, 1, 2, 10 }.contains(type))
        return ServiceReply::invalidParameter(request, QStringLiteral("notification_type"));
    // The reply echoes the requested type rather than reading it back from the database.
    m_database.run(QStringLiteral("UPDATE users SET notification_type = ? WHERE id = ?"),
                   { type, request.userId });
    return ServiceReply::json(QJsonObject{ { "notification_type", type } });
}

ServiceReply PeopleEndpoints::user(const ServiceRequest &request)
{
    // This route admits anyone, so "~me" without a signed-in user is answered with 401 here, not
    // the 404 that userNamed() would lead to.
    if (request.arguments.at(0) == QLatin1String("~me") && request.userId == 0)
        return ServiceReply::error(401, ServiceError::AccessTokenIsMissing, request);
    const auto userId = userNamed(request, request.arguments.at(0));
    if (!userId)
        return ServiceReply::notFound(request);
    // The profile object comes from RecordJson, with URLs built on the request's base URL.
    return ServiceReply::json(RecordJson(m_database, request.baseUrl).user(*userId));
}

ServiceReply PeopleEndpoints::follows(const ServiceRequest &request, bool following)
{
    const auto userId = userNamed(request, request.arguments.at(0));
    if (!userId)
        return ServiceReply::notFound(request);
    ServiceReply refusal;
    // "page" counts pages from 1 (none: the first).
    const auto paging = Paging::read(request, 20, &refusal, QStringLiteral("page"));
    if (!paging)
        return refusal;
    // Page numbers start at 1, and 0 or an absent page is treated as 1. For example, page=3 with
    // count 20 gives offset 40. The product is computed in 64 bits.
    const qint64 offset = qint64(std::max(paging->start, 1) - 1) * paging->count;
    const QString sql = following
            ? QStringLiteral("SELECT u.id, u.uid, u.name, u.signature FROM follows f"
                             " JOIN users u ON u.id = f.followee_id WHERE f.follower_id = ?")
            : QStringLiteral("SELECT u.id, u.uid, u.name, u.signature FROM follows f"
                             " JOIN users u ON u.id = f.follower_id WHERE f.followee_id = ?");
    // Sorting by user id keeps pages from overlapping or skipping when the follows do not change
    // between requests.
    QSqlQuery rows = m_database.run(sql + QStringLiteral(" ORDER BY u.id LIMIT ? OFFSET ?"),
                                    { *userId, paging->count, offset });
    QJsonArray users;
    while (rows.next()) {
        const qint64 id = rows.value(0).toLongLong();
        // For each listed user a further query checks whether the caller follows them; anonymous
        // callers always get false.
        const bool followed = request.userId
                && m_database.scalar(QStringLiteral("SELECT 1 FROM follows WHERE follower_id = ?"
                                                    " AND followee_id = ?"),
                                     { request.userId, id });
        // The name is sent both as "name" and as "screen_name". The profile URL uses the uid, not
        // the numeric id.
        users.append(QJsonObject{
                { "id", QString::number(id) },
                { "uid", rows.value(1).toString() },
                { "name", rows.value(2).toString() },
                { "screen_name", rows.value(2).toString() },
                { "description", rows.value(3).toString() },
                { "small_avatar", PictureEndpoints::avatarUrl(request.baseUrl, id) },
                { "large_avatar", PictureEndpoints::avatarUrl(request.baseUrl, id, true) },
                { "url",
                  QStringLiteral("%1/people/%2/").arg(request.baseUrl, rows.value(1).toString()) },
                { "following", followed } });
    }
    // The reply is a bare array, not the object Paging::page() builds, so the client gets no
    // total.
    return ServiceReply::json(users);
}

ServiceReply PeopleEndpoints::briefFollowings(const ServiceRequest &request)
{
    // No paging here: every followee comes back, sorted by pinyin and then by id.
    QSqlQuery rows = m_database.run(
            QStringLiteral("SELECT u.id, u.uid, u.name, u.pinyin FROM follows f"
                           " JOIN users u ON u.id = f.followee_id WHERE f.follower_id = ?"
                           " ORDER BY u.pinyin, u.id"),
            { request.userId });
    QJsonArray users;
    while (rows.next()) {
        users.append(QJsonObject{
                { "uid", rows.value(1).toString() },
                { "username", rows.value(2).toString() },
                { "pinyin", rows.value(3).toString() },
                { "avatar",
                  PictureEndpoints::avatarUrl(request.baseUrl, rows.value(0).toLongLong()) } });
    }
    // Each entry carries only the uid, name, pinyin and small avatar URL; the numeric id is used
    // only to build the avatar URL.
    return ServiceReply::json(users);
}
