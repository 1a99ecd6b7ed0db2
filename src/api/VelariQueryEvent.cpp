/*
 * Builds the requests for event lists, search, a single event, a user's wished and participated
 * events, and an event's wishers and participants. Each function only assembles a VELQuery:
 * nothing is sent here, and VELService later adds the base URL and signs it. Parameters go into a
 * QVariantMap, which keeps its keys sorted, so the URL lists them alphabetically whatever order
 * they are set in.
 */
#include "VelariQueryEvent.h"

#include "VelariQueryParameters.h"

VELQuery VelariQueryEvent::queryForEventById(const QString &eventId)
{
    // An id of "." or ".." makes path return a null string, and such a query yields no URL when it
    // is sent.
    return VELQuery(VELQuery::path(QStringLiteral("/v2/event/%1"), eventId));
}

VELQuery VelariQueryEvent::queryForParticipatedEventsByPeopleUid(const QString &userId,
                                                                 std::optional<qint64> start,
                                                                 const QString &status)
{
    // The status filter is the caller's choice here, while the wished-events query below always
    // sends "ongoing".
    return VELQuery(VELQuery::path(QStringLiteral("/v2/event/user_participated/%1"), userId),
                    VelariQueryParameters()
                            .setIfGiven(QStringLiteral("start"), start)
                            .setIfGiven(QStringLiteral("status"), status)
                            .map());
}

VELQuery VelariQueryEvent::queryForWishedEventsByPeopleUid(const QString &userId,
                                                           std::optional<qint64> start)
{
    // count and status are fixed, so every page asks for count 10 of ongoing events and only start
    // varies.
    return VELQuery(VELQuery::path(QStringLiteral("/v2/event/user_wished/%1"), userId),
                    VelariQueryParameters()
                            .setIfGiven(QStringLiteral("start"), start)
                            .set(QStringLiteral("count"), QStringLiteral("10"))
                            .set(QStringLiteral("status"), QStringLiteral("ongoing"))
                            .map());
}

VELQuery VelariQueryEvent::queryForEventsByKey(const QString &text, const QString &location,
                                               std::optional<qint64> start)
{
    // An empty search text is handed on as a null string, not as the empty one.
    return VELQuery(QStringLiteral("/v2/event/search"),
                    VelariQueryParameters()
                            .setIfGiven(QStringLiteral("q"), text.isEmpty() ? QString() : text)
                            .setIfGiven(QStringLiteral("loc"), location)
                            .setIfGiven(QStringLiteral("start"), start)
                            .map());
}

VELQuery VelariQueryEvent::queryForGuessedEventsByLocation(const QString &location,
                                                           std::optional<qint64> start)
{
    // This query filters by loc_id, not by loc as the list and search queries do, and always asks
    // for 30 per page.
    return VELQuery(QStringLiteral("/v2/event/user_guessed"),
                    VelariQueryParameters()
                            .setIfGiven(QStringLiteral("loc_id"), location)
                            .setIfGiven(QStringLiteral("start"), start)
                            .set(QStringLiteral("count"), QStringLiteral("30"))
                            .map());
}

VELQuery VelariQueryEvent::queryForEventsByLocation(const QString &location, const QString &dayType,
                                                    std::optional<qint64> start)
{
    // count is always "30" and, because the map is sorted, it comes first in the URL: with only
    // loc and day_type also set, the query part reads count, then day_type, then loc.
    return VELQuery(QStringLiteral("/v2/event/list"),
                    VelariQueryParameters()
                            .setIfGiven(QStringLiteral("start"), start)
                            .setIfGiven(QStringLiteral("loc"), location)
                            .setIfGiven(QStringLiteral("day_type"), dayType)
                            .set(QStringLiteral("count"), QStringLiteral("30"))
                            .map());
}

VELQuery VelariQueryEvent::queryForEventsByLocation(const QString &location, const QString &dayType,
                                                    const QString &type, const QString &district,
                                                    std::optional<qint64> start)
{
    // Same path as the shorter overload, plus district and type filters, and always photo_cate
    // "image" with photo_count "5"; unlike the shorter overload, no count is set here.
    return VELQuery(QStringLiteral("/v2/event/list"),
                    VelariQueryParameters()
                            .setIfGiven(QStringLiteral("loc"), location)
                            .setIfGiven(QStringLiteral("day_type"), dayType)
                            .setIfGiven(QStringLiteral("district"), district)
                            .setIfGiven(QStringLiteral("type"), type)
                            .setIfGiven(QStringLiteral("start"), start)
                            .set(QStringLiteral("photo_cate"), QStringLiteral("image"))
                            .set(QStringLiteral("photo_count"), QStringLiteral("5"))
                            .map());
}

VELQuery VelariQueryEvent::queryForEventsByLocationNearby(const QString &location,
                                                          const QString &dayType,
                                                          const QString &type, const QString &lat,
                                                          const QString &lng,
                                                          std::optional<qint64> start)
{
    // Latitude and longitude arrive as text and are passed on as given, unlike the city lookup,
    // which formats doubles itself.
    return VELQuery(QStringLiteral("/v2/event/nearby"),
                    VelariQueryParameters()
                            .setIfGiven(QStringLiteral("loc"), location)
                            .setIfGiven(QStringLiteral("day_type"), dayType)
                            .setIfGiven(QStringLiteral("lat"), lat)
                            .setIfGiven(QStringLiteral("lng"), lng)
                            .setIfGiven(QStringLiteral("type"), type)
                            .setIfGiven(QStringLiteral("start"), start)
                            .map());
}

VELQuery VelariQueryEvent::queryForWishEventById(const QString &eventId)
{
    return VELQuery(VELQuery::path(QStringLiteral("/v2/event/%1/wishers"), eventId));
}

VELQuery VelariQueryEvent::queryForParticipateEventById(const QString &eventId)
{
    // Wishers and participants use the same event-id path form; only the endpoint name after the
    // id differs.
    return VELQuery(VELQuery::path(QStringLiteral("/v2/event/%1/participants"), eventId));
}

VELQuery VelariQueryEvent::queryForParticipateEventById(const QString &eventId,
                                                        const QString &participateDate)
{
    // Same path as the overload above; participate_date goes in as a query parameter, not into the
    // path.
    return VELQuery(VELQuery::path(QStringLiteral("/v2/event/%1/participants"), eventId),
                    VelariQueryParameters()
                            .setIfGiven(QStringLiteral("participate_date"), participateDate)
                            .map());
}
