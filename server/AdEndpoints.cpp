/*
 * Serves the advertisement endpoints with no access checks. The list is built on each request from
 * the request's base URL and the current time, so its time windows are always relative to now. The
 * picture URLs lead back to picture(), which draws a PNG from the ad id, and the monitor URLs lead
 * back to visit(). upload() and visit() write rows into two tables, and records() reads both back
 * in id order, so a test can check what a client sent.
 */
#include "AdEndpoints.h"

#include "Router.h"
#include "ServiceCalendar.h"
#include "ServiceDatabase.h"
#include "ServiceRequest.h"

#include <QBuffer>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QTimeZone>

namespace {

QString beijing(const QDateTime &moment)
{
    // Times are given in the Asia/Shanghai zone whatever the server's zone is, with no zone suffix
    // in the text.
    return moment.toTimeZone(QTimeZone("Asia/Shanghai"))
            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QJsonObject window(const QDateTime &start, const QDateTime &end)
{
    return { { "start", beijing(start) }, { "end", beijing(end) } };
}

} // namespace

AdEndpoints::AdEndpoints(ServiceDatabase &database) : m_database(database) { }

void AdEndpoints::addRoutes(Router &router)
{
    using A = Router::Access;
    router.add("GET", "/v2/app_ads/ads", A::Unchecked, [this](auto &r) { return list(r); });
    router.add("POST", "/v2/app_ads/ads_stat", A::Unchecked, [this](auto &r) { return upload(r); });
    router.add("GET", "/v2/app_ads/ads_stat", A::Unchecked, [this](auto &r) { return records(r); });
    router.add("GET", "/v2/app_ads/monitor", A::Unchecked, [this](auto &r) { return visit(r); });
    router.add("GET", "/pics/ad/{}", A::Unchecked, [this](auto &r) { return picture(r); });
}

QJsonArray AdEndpoints::sampleAdvertisements(const QString &base, const QDateTime &now)
{
    // Runs from a day ago to 30 days ahead, so the ads that take the default window are current at
    // any request time.
    const QJsonObject running = window(now.addDays(-1), now.addDays(30));
    // Adds the id, place and both URLs to each ad. The default window is used only where the ad
    // has none of its own, so the given windows are kept.
    const auto ad = [&](const QString &id, const QString &place, QJsonObject fields) {
        fields.insert("ad_id", id);
        fields.insert("ad_place", place);
        fields.insert("ad_content_url", QStringLiteral("%1/pics/ad/%2.png").arg(base, id));
        fields.insert("ad_monitor_url",
                      QStringLiteral("%1/v2/app_ads/monitor?ad=%2&t=[timestamp]").arg(base, id));
        if (!fields.contains("time_span"))
            fields.insert("time_span", running);
        return fields;
    };
    // ended-1 ran from 10 to 2 days ago and future-1 starts in 3 days, so neither is inside its
    // window at the time of the request.
    return {
        ad("splash-1", "splash_screen",
           { { "ad_type", "normal" },
             { "ad_background", "#c85f4b" },
             { "ad_duration", 4000 },
             { "is_clickable", 1 },
             { "ad_redirect_url", "http://www.velari.com/" },
             { "app_redirect_url", "velari://event?id=20000001" },
             { "redirect_button_text", "去看看本周热门活动" } }),
        ad("promote-1", "splash_screen",
           { { "ad_type", "promote" },
             { "conn_type", "wifi_connected" },
             { "ad_background", "#ffffff" },
             { "ad_duration", 5000 },
             { "is_clickable", 1 },
             { "ad_redirect_url", "http://www.velari.com/apps/tickets" },
             { "promote_app_info",
               QJsonObject{ { "bundle", "com.velari.tickets" },
                            { "appstore_id", "" },
                            { "name", "Velari 票务" },
                            { "scheme", "velaritickets" },
                            { "slogan", "演出门票，一键购买" },
                            { "force_promote", 0 } } } }),
        ad("ended-1", "splash_screen",
           { { "ad_type", "normal" }, { "time_span", window(now.addDays(-10), now.addDays(-2)) } }),
        ad("future-1", "splash_screen",
           { { "ad_type", "normal" }, { "time_span", window(now.addDays(3), now.addDays(10)) } }),
        ad("daily-1", "normal", { { "ad_type", "normal" }, { "max_per_day", 1 } }),
        ad("channel-1", "splash_pause",
           { { "ad_type", "normal" },
             { "target_channel",
               QJsonObject{ { "is_negated", 0 }, { "channels", QJsonArray{ 7, 9 } } } } }),
    };
}

ServiceReply AdEndpoints::list(const ServiceRequest &request)
{
    return ServiceReply::json(QJsonObject{
            { "show", 1 },
            { "sleep_time", 6 },
            { "ads", sampleAdvertisements(request.baseUrl, QDateTime::currentDateTime()) } });
}

ServiceReply AdEndpoints::upload(const ServiceRequest &request)
{
    // The records arrive as JSON array text in the form field "r". Anything else is answered with
    // r = 1 and nothing is stored.
    const QJsonDocument document
            = QJsonDocument::fromJson(request.formValue(QStringLiteral("r")).toUtf8());
    if (!document.isArray())
        return ServiceReply::json(QJsonObject{ { "r", 1 } });
    // One received time and one udid from the form are shared by every row of the upload.
    const QString received = ServiceCalendar::text(QDateTime::currentDateTime());
    const QString udid = request.formValue(QStringLiteral("udid"));
    for (const QJsonValue &value : document.array()) {
        // A missing field is stored as an empty string, or as 0 for action_type.
        const QJsonObject record = value.toObject();
        m_database.run(
                QStringLiteral(
                        "INSERT INTO ad_records(ad_id, t, action, action_type, udid, received)"
                        " VALUES(?, ?, ?, ?, ?, ?)"),
                { record.value("id").toString(), record.value("t").toString(),
                  record.value("action").toString(), record.value("action_type").toInt(), udid,
                  received });
    }
    return ServiceReply::json(QJsonObject{ { "r", 0 } });
}

ServiceReply AdEndpoints::records(const ServiceRequest &)
{
    // Rows come back in id order, under the names the client uploaded them with, plus udid and
    // received.
    QSqlQuery rows = m_database.run(QStringLiteral(
            "SELECT ad_id, t, action, action_type, udid, received FROM ad_records ORDER BY id"));
    QJsonArray list;
    while (rows.next()) {
        list.append(QJsonObject{ { "id", rows.value(0).toString() },
                                 { "t", rows.value(1).toString() },
                                 { "action", rows.value(2).toString() },
                                 { "action_type", rows.value(3).toInt() },
                                 { "udid", rows.value(4).toString() },
                                 { "received", rows.value(5).toString() } });
    }
    QSqlQuery visits = m_database.run(QStringLiteral("SELECT target FROM ad_visits ORDER BY id"));
    QJsonArray targets;
    while (visits.next())
        targets.append(visits.value(0).toString());
    return ServiceReply::json(QJsonObject{ { "records", list }, { "visits", targets } });
}

ServiceReply AdEndpoints::visit(const ServiceRequest &request)
{
    // Stores the path and the fully encoded query joined by "?", so a visit with no query still
    // ends in "?".
    m_database.run(QStringLiteral("INSERT INTO ad_visits(target, received) VALUES(?, ?)"),
                   { request.path + QLatin1Char('?') + request.query.toString(QUrl::FullyEncoded),
                     ServiceCalendar::text(QDateTime::currentDateTime()) });
    return ServiceReply::bytes("ok", "text/plain");
}

ServiceReply AdEndpoints::picture(const ServiceRequest &request)
{
    // The first path argument is the "{}" segment. A missing one is empty and fails the ".png"
    // test, so it gets not found.
    QString id = request.arguments.value(0);
    if (!id.endsWith(QLatin1String(".png")))
        return ServiceReply::notFound(request);
    // Dropping ".png" leaves the id, e.g. "promote-1". Any id gets a picture, not only the listed
    // ones.
    id.chop(4);
    QImage image(640, 1136, QImage::Format_RGB32);
    // An id beginning "promote" gets its own background here and its own title below.
    image.fill(id.startsWith(QLatin1String("promote")) ? QColor("#2f6f9f") : QColor("#c85f4b"));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    QFont font;
    font.setPixelSize(64);
    font.setBold(true);
    painter.setFont(font);
    // The title is word-wrapped into the picture inset 40 px at the sides and 200 px from the
    // bottom. The id goes in a band starting 500 px down.
    painter.drawText(image.rect().adjusted(40, 0, -40, -200), Qt::AlignCenter | Qt::TextWordWrap,
                     id.startsWith(QLatin1String("promote")) ? QStringLiteral("Velari 票务")
                                                             : QStringLiteral("Velari\n城市活动"));
    font.setPixelSize(32);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(image.rect().adjusted(40, 500, -40, 0), Qt::AlignCenter, id);
    // Painting must be ended before the image is saved, so that the drawing is complete.
    painter.end();
    QByteArray png;
    // The buffer writes the encoded PNG straight into the png byte array.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return ServiceReply::bytes(png, "image/png");
}
