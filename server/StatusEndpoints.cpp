/*
 * Serves the service's own status feed over three routes: posting a status as the signed-in user,
 * listing that user's newest statuses, and a comments list for an existing status. Every reply is
 * JSON built from the statuses table, with the author embedded through RecordJson.
 */
#include "StatusEndpoints.h"

#include "RecordJson.h"
#include "Router.h"
#include "ServiceCalendar.h"
#include "ServiceDatabase.h"
#include "ServiceRequest.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

StatusEndpoints::StatusEndpoints(ServiceDatabase &database) : m_database(database) { }

void StatusEndpoints::addRoutes(Router &router)
{
    // Posting and the timeline need a signed-in user because both read request.userId; reading
    // comments is open to anyone.
    router.add("POST", "/brio/statuses/", Router::Access::User,
               [this](auto &r) { return post(r); });
    router.add("GET", "/brio/statuses/user_timeline", Router::Access::User,
               [this](auto &r) { return userTimeline(r); });
    router.add("GET", "/brio/statuses/{}/comments", Router::Access::Anyone,
               [this](auto &r) { return comments(r); });
}

ServiceReply StatusEndpoints::post(const ServiceRequest &request)
{
    const QString text = request.formValue(QStringLiteral("text"));
    // Text of only whitespace counts as missing, so "  " is refused just like an absent field.
    if (text.trimmed().isEmpty())
        return ServiceReply::missingParameter(request, QStringLiteral("text"));
    // A shared event's action and card come as JSON texts.
    const auto isJson = [&request](const char *key, bool array) {
        const QString value = request.formValue(QString::fromLatin1(key));
        // A null value passes. A present but empty one fails, because an empty text parses to a
        // null document that is neither array nor object.
        if (value.isNull())
            return true;
        const QJsonDocument document = QJsonDocument::fromJson(value.toUtf8());
        // For example attachments=[1,2] passes while attachments={} fails; for action_props it is
        // the other way round.
        return array ? document.isArray() : document.isObject();
    };
    if (!isJson("action_props", false))
        return ServiceReply::invalidParameter(request, QStringLiteral("action_props"));
    if (!isJson("attachments", true))
        return ServiceReply::invalidParameter(request, QStringLiteral("attachments"));
    // The same creation text goes into the row and into the reply, so the reply matches what a
    // later timeline lists.
    const QString created = ServiceCalendar::text(QDateTime::currentDateTime());
    QSqlQuery insert = m_database.run(
            QStringLiteral("INSERT INTO statuses(user_id, text, target_type, object_kind, created)"
                           " VALUES(?, ?, ?, ?, ?)"),
            { request.userId, text, request.formValue(QStringLiteral("target_type")),
              request.formValue(QStringLiteral("object_kind")), created });
    // The status code 201 marks the new status, and its id is the row id the insert just produced.
    return ServiceReply::json(
            QJsonObject{ { "id", insert.lastInsertId().toString() },
                         { "text", text },
                         { "created_at", created },
                         { "user", RecordJson(m_database, request.baseUrl).user(request.userId) } },
            201);
}

ServiceReply StatusEndpoints::userTimeline(const ServiceRequest &request)
{
    QSqlQuery statuses = m_database.run(
            QStringLiteral("SELECT id, text, created FROM statuses WHERE user_id = ?"
                           " ORDER BY id DESC LIMIT 50"),
            { request.userId });
    // The author is looked up once and shared by every listed status, since all of them belong to
    // the caller.
    const QJsonObject user = RecordJson(m_database, request.baseUrl).user(request.userId);
    QJsonArray list;
    while (statuses.next())
        list.append(QJsonObject{ { "id", statuses.value(0).toString() },
                                 { "text", statuses.value(1).toString() },
                                 { "created_at", statuses.value(2).toString() },
                                 { "user", user } });
    return ServiceReply::json(list);
}

ServiceReply StatusEndpoints::comments(const ServiceRequest &request)
{
    // A non-numeric id converts to 0 and is looked up as such. An unknown status gives 404, and a
    // known one gets an empty list.
    if (!m_database.scalar(QStringLiteral("SELECT 1 FROM statuses WHERE id = ?"),
                           { request.arguments.at(0).toLongLong() }))
        return ServiceReply::notFound(request);
    return ServiceReply::json(QJsonArray());
}
