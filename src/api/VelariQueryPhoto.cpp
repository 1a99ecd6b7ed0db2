/*
 * Builds the queries for an event's photos, asked for five at a time from an optional "start", and
 * for one album by its id; nothing is sent here.
 */
#include "VelariQueryPhoto.h"

#include "VelariQueryParameters.h"

VELQuery VelariQueryPhoto::queryForPhotosByEventId(const QString &eventId,
                                                   std::optional<qint64> start)
{
    return VELQuery(VELQuery::path(QStringLiteral("/v2/event/%1/photos"), eventId),
                    VelariQueryParameters()
                            .setIfGiven(QStringLiteral("start"), start)
                            .set(QStringLiteral("count"), QStringLiteral("5"))
                            .map());
}

VELQuery VelariQueryPhoto::queryForAlbumByAlbumId(const QString &albumId)
{
    return VELQuery(VELQuery::path(QStringLiteral("/v2/album/%1"), albumId));
}
