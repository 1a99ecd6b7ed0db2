/*
 * Assembles the statistics upload: events wrapped with application and device info into a
 * single-entry logs list, the form fields that identify the sender, JSON text, and a
 * multipart/form-data body with a random boundary.
 */
#include "VELStatUpload.h"

#include "VELStatInfo.h"

#include <QJsonDocument>
#include <QRandomGenerator>

QVariantMap VELStatUpload::events2Dictionary(const QVariantList &events, const Identity &identity)
{
    QVariantMap ai = VELStatInfo::appInfo(identity.networkName);
    // Channel and user id are added to the app block only when non-empty; the crash variant below
    // never adds them.
    if (!identity.channel.isEmpty())
        ai.insert("ch", identity.channel);
    if (!identity.userid.isEmpty())
        ai.insert("ui", identity.userid);
    const QVariantMap log{ { "ai", ai }, { "di", VELStatInfo::deviceInfo() }, { "ets", events } };
    return { { "logs", QVariantList{ log } } };
}

QVariantMap VELStatUpload::extraInfoWithIdentity(const Identity &identity,
                                                 const QString &crashIdentity)
{
    // The crash block puts ai and di at the top level rather than inside logs, tagged with a fixed
    // content type.
    QVariantMap info{ { "ai", VELStatInfo::appInfo(identity.networkName) },
                      { "di", VELStatInfo::deviceInfo() },
                      { "content_type", QStringLiteral("crash_report") } };
    if (!crashIdentity.isEmpty())
        info.insert("crash_identity", crashIdentity);
    return info;
}

QVariantMap VELStatUpload::requestParams(const Identity &identity)
{
    QVariantMap fields{ { "app_name", identity.appName }, { "apikey", identity.apikey } };
    if (!identity.userid.isEmpty())
        fields.insert("userid", identity.userid);
    if (!identity.md5Token.isEmpty())
        fields.insert("token", identity.md5Token);
    return fields;
}

QString VELStatUpload::jsonText(const QVariant &value)
{
    // Compact output, so no whitespace between tokens.
    return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
}

QByteArray VELStatUpload::newBoundary()
{
    QRandomGenerator *random = QRandomGenerator::global();
    // Three random numbers below 2^30 are joined into a token such as "------12__345__6789". It is
    // ASCII only, so toLatin1 loses nothing.
    return QStringLiteral("------%1__%2__%3")
            .arg(random->bounded(1 << 30))
            .arg(random->bounded(1 << 30))
            .arg(random->bounded(1 << 30))
            .toLatin1();
}

QByteArray VELStatUpload::multipartBody(const QByteArray &boundary, const QVariantMap &fields,
                                        const std::optional<QByteArray> &gzipData)
{
    QByteArray body;
    // QVariantMap iterates in key order, so fields appear sorted by name; for example, apikey
    // comes before app_name.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        // Each part starts with CRLF, so the body opens with a CRLF before the first boundary, and
        // each part's content ends where the next delimiter's CRLF begins.
        body += "\r\n--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + it.key().toUtf8() + "\"\r\n\r\n";
        body += it.value().toString().toUtf8();
    }
    if (gzipData) {
        body += "\r\n--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"ziplogs\"; filename=\"ziplog.txt.gz\"\r\n";
        body += "Content-Type: application/octet-stream\r\n\r\n";
        body += *gzipData;
    }
    // The closing delimiter carries the trailing "--". With no fields and no file, the body is
    // just a CRLF followed by this line.
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}
