/*
 * Builds the requests for city lookups: keyword search, the paged list, the city at a coordinate
 * and a city's districts. Each is a path plus a parameter map that VELQuery later turns into a
 * URL.
 */
#include "VelariQueryCity.h"

#include "VelariQueryParameters.h"

VELQuery VelariQueryCity::queryForSearchCitiesWithKey(const QString &text,
                                                      std::optional<qint64> start)
{
    return VELQuery(QStringLiteral("/v2/loc/search"),
                    VelariQueryParameters()
                            .setIfGiven(QStringLiteral("q"), text)
                            .setIfGiven(QStringLiteral("start"), start)
                            .map());
}

VELQuery VelariQueryCity::queryForCitiesWithStartIndex(std::optional<qint64> start)
{
    return VELQuery(QStringLiteral("/v2/loc/list"),
                    VelariQueryParameters().setIfGiven(QStringLiteral("start"), start).map());
}

VELQuery VelariQueryCity::queryForCityWithLatitude(double latitude, double longitude)
{
    // %f always gives six digits after the point, so a latitude of 39.9 is sent as "39.900000".
    return VELQuery(QStringLiteral("/v2/loc/geo"),
                    VelariQueryParameters()
                            .set(QStringLiteral("lat"), QString::asprintf("%f", latitude))
                            .set(QStringLiteral("lng"), QString::asprintf("%f", longitude))
                            .map());
}

VELQuery VelariQueryCity::queryForDistrictsByCityId(const QString &cityId,
                                                    std::optional<qint64> start)
{
    // The city id becomes one escaped path segment, so an id "a/b" yields
    // "/v2/loc/a%2Fb/districts"; "." or ".." gives a query with a null path.
    return VELQuery(VELQuery::path(QStringLiteral("/v2/loc/%1/districts"), cityId),
                    VelariQueryParameters().setIfGiven(QStringLiteral("start"), start).map());
}
