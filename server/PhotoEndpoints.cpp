/*
 * Serves an event's photo album over three routes: a paged listing of an event's photos, an album
 * summary, and uploads by participants. Each handler first maps the event to its album or the
 * album to its event, through the event row's album_id, and answers not found when no row matches.
 * RecordJson and its kPhotoSelect query turn rows into JSON. PictureEndpoints supplies the path
 * where an upload is stored, and its photo route later reads that same file back to serve sized
 * variants.
 */
#include "PhotoEndpoints.h"

#include "MultipartBody.h"
#include "Paging.h"
#include "PictureEndpoints.h"
#include "RecordJson.h"
#include "Router.h"
#include "ServiceCalendar.h"
#include "ServiceDatabase.h"
#include "ServiceRequest.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QXmlStreamReader>

namespace {

// The text content of an Atom entry's <content>.
QString entryContent(const QByteArray &xml)
{
    // On a read error atEnd() turns true and the loop ends, so malformed XML yields an empty
    // description rather than a failure, just as XML without a content element does.
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("content"))
            return reader.readElementText();
    }
    return {};
}

// What readUpload collects from the body; either field stays empty when its part is absent, and
// upload() rejects an empty image.
struct Upload
{
    QString description;
    QByteArray image;
};

// Accepts two upload shapes: form-data with a 'desc' field and raw image bytes in an 'image'
// field, or multipart/related with an Atom entry whose content is the description and a base64
// image part. When several parts match, the last one wins.
std::optional<Upload> readUpload(const ServiceRequest &request)
{
    const QByteArray type = request.header("Content-Type");
    const auto parts = MultipartBody::parse(type, request.body);
    if (!parts)
        return std::nullopt;
    Upload upload;
    if (type.startsWith("multipart/form-data")) {
        for (const MultipartBody::Part &part : *parts) {
            const QByteArray name = part.dispositionParameter("name");
            if (name == "desc")
                upload.description = QString::fromUtf8(part.body);
            else if (name == "image")
                upload.image = part.body;
        }
    } else if (type.startsWith("multipart/related")) {
        for (const MultipartBody::Part &part : *parts) {
            const QByteArray partType = part.header("Content-Type");
            if (partType.startsWith("application/atom+xml"))
                upload.description = entryContent(part.body);
            else if (partType.startsWith("image/"))
                upload.image = QByteArray::fromBase64(part.body.simplified());
        }
    } else {
        // Any other content type is refused even when the body parsed as multipart; the caller
        // turns nullopt into a 400 reply.
        return std::nullopt;
    }
    return upload;
}

} // namespace

PhotoEndpoints::PhotoEndpoints(ServiceDatabase &database, const PictureEndpoints &pictures)
    : m_database(database), m_pictures(pictures)
{ }

void PhotoEndpoints::addRoutes(Router &router)
{
    using A = Router::Access;
    // Listing and album reads are open to anyone; uploading needs a signed-in user, whose id the
    // handler checks against the event's participants.
    router.add("GET", "/v2/event/{}/photos", A::Anyone, [this](auto &r) { return eventPhotos(r); });
    router.add("GET", "/v2/album/{}", A::Anyone, [this](auto &r) { return album(r); });
    router.add("POST", "/v2/album/{}", A::User, [this](auto &r) { return upload(r); });
}

ServiceReply PhotoEndpoints::eventPhotos(const ServiceRequest &request)
{
    // The route argument here is an event id, and photos are keyed by that event's album.
    const auto albumId
            = m_database.scalar(QStringLiteral("SELECT album_id FROM events WHERE id = ?"),
                                { request.arguments.at(0).toLongLong() });
    if (!albumId)
        return ServiceReply::notFound(request);
    ServiceReply refusal;
    // Paging::read gets 20 and, when it returns nothing, has filled `refusal` with the reply to
    // send back.
    const auto paging = Paging::read(request, 20, &refusal);
    if (!paging)
        return refusal;
    // The total covers the whole album rather than this page and is passed to page() along with
    // the rows.
    const int total
            = m_database
                      .scalar(QStringLiteral("SELECT COUNT(*) FROM photos WHERE album_id = ?"),
                              { *albumId })
                      .value_or(0)
                      .toInt();
    // Newest first: a photo just uploaded heads the event's strip.
    QSqlQuery rows
            = m_database.run(QLatin1String(RecordJson::kPhotoSelect)
                                     + QStringLiteral(" WHERE p.album_id = ?"
                                                      " ORDER BY p.id DESC LIMIT ? OFFSET ?"),
                             { *albumId, paging->count, paging->start });
    const RecordJson json(m_database, request.baseUrl);
    QJsonArray photos;
    while (rows.next())
        photos.append(json.photo(rows));
    return ServiceReply::json(paging->page(QStringLiteral("photos"), photos, total));
}

ServiceReply PhotoEndpoints::album(const ServiceRequest &request)
{
    // Finds the album through the event that owns it, so an album id no event references is not
    // found; the correlated subquery puts the photo count into the same row as 'size'.
    QSqlQuery row = m_database.run(
            QStringLiteral("SELECT e.album_id, e.title, e.id, (SELECT COUNT(*) FROM photos p"
                           " WHERE p.album_id = e.album_id) FROM events e WHERE e.album_id = ?"),
            { request.arguments.at(0).toLongLong() });
    if (!row.next())
        return ServiceReply::notFound(request);
    return ServiceReply::json(QJsonObject{ { "id", row.value(0).toString() },
                                           { "title", row.value(1).toString() },
                                           { "event_id", row.value(2).toString() },
                                           { "size", row.value(3).toInt() } });
}

ServiceReply PhotoEndpoints::upload(const ServiceRequest &request)
{
    // Unlike eventPhotos, this route's argument is an album id, not an event id.
    const qint64 albumId = request.arguments.at(0).toLongLong();
    const auto eventId = m_database.scalar(
            QStringLiteral("SELECT id FROM events WHERE album_id = ?"), { albumId });
    if (!eventId)
        return ServiceReply::notFound(request);
    // Only users with a 'participate' relation to the album's event may add photos; wishers and
    // everyone else get 403.
    if (!m_database.scalar(QStringLiteral("SELECT 1 FROM relations WHERE user_id = ?"
                                          " AND event_id = ? AND status = 'participate'"),
                           { request.userId, *eventId }))
        return ServiceReply::error(403, ServiceError::Forbidden, request,
                                   QStringLiteral("only participants add photos"));
    const auto upload = readUpload(request);
    if (!upload)
        return ServiceReply::error(400, ServiceError::UnsupportedMediaType, request);
    const QImage image = QImage::fromData(upload->image);
    // The bytes are decoded first, so data Qt cannot read as any image format is refused as an
    // invalid 'image' parameter instead of being stored.
    if (upload->image.isEmpty() || image.isNull())
        return ServiceReply::invalidParameter(request, QStringLiteral("image"));

    // Ids continue after the largest existing one; on an empty table COALESCE gives 30000000, so
    // the first upload gets 30000001.
    const qint64 photoId = m_database
                                   .scalar(QStringLiteral("SELECT COALESCE(MAX(id), 30000000) + 1"
                                                          " FROM photos"))
                                   .value_or(30000001)
                                   .toLongLong();
    const QString path = m_pictures.uploadPath(photoId);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile replaces the target only on commit. The file is written before the row is
    // inserted, so a storage failure leaves no photos row behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(upload->image) != upload->image.size()
        || !file.commit())
        return ServiceReply::error(500, ServiceError::InternalError, request,
                                   QStringLiteral("storage"));
    // uploaded = 1 makes PictureEndpoints::photo scale this stored file instead of painting a
    // picture; width and height come from the decoded image and set the size of every variant.
    m_database.run(
            QStringLiteral("INSERT INTO photos(id, album_id, author_id, description, created,"
                           " width, height, uploaded) VALUES(?, ?, ?, ?, ?, ?, ?, 1)"),
            { photoId, albumId, request.userId, upload->description,
              ServiceCalendar::text(QDateTime::currentDateTime()), image.width(), image.height() });
    // The new row is read back through kPhotoSelect, so the 201 reply has the same JSON shape,
    // position and neighbours as a listing entry.
    QSqlQuery row = m_database.run(QLatin1String(RecordJson::kPhotoSelect)
                                           + QStringLiteral(" WHERE p.id = ?"),
                                   { photoId });
    row.next();
    return ServiceReply::json(RecordJson(m_database, request.baseUrl).photo(row), 201);
}
