/*
 * Builds the request descriptions for the people side of the service: device-token registration,
 * the user's tickets and their passbook, notification settings, user profiles and follow lists.
 * Each method only assembles a VELQuery from a path and, where needed, a parameter map made with
 * VelariQueryParameters; nothing is sent here. AppDelegate hands the two token queries to
 * VELService::post.
 */
#include "VelariQueryPeople.h"

#include "VelariQueryParameters.h"

VELQuery VelariQueryPeople::queryForRegisterWithDeviceToken(const QString &token)
{
    // Register and unregister differ only in their path; both carry the same device token under
    // "token".
    return VELQuery(QStringLiteral("/v2/velari_event_app/register"),
                    VelariQueryParameters().set(QStringLiteral("token"), token).map());
}

VELQuery VelariQueryPeople::queryForUnregisterWithDeviceToken(const QString &token)
{
    return VELQuery(QStringLiteral("/v2/velari_event_app/unregister"),
                    VelariQueryParameters().set(QStringLiteral("token"), token).map());
}

VELQuery VelariQueryPeople::queryForMyTickets()
{
    return VELQuery(QStringLiteral("/v2/velari_event_app/order/list"));
}

VELQuery VelariQueryPeople::queryForPasskBookWithOrderId(const QString &orderId)
{
    // VELQuery::path puts orderId in place of %1, and "use_developer_sign" is always sent as
    // "true".
    return VELQuery(
            VELQuery::path(QStringLiteral("/v2/velari_event_app/order/%1/passbook"), orderId),
            VelariQueryParameters()
                    .set(QStringLiteral("use_developer_sign"), QStringLiteral("true"))
                    .map());
}

VELQuery VelariQueryPeople::queryForNotificationType()
{
    return VELQuery(QStringLiteral("/v2/velari_event_app/notification_type"));
}

// The same path as queryForNotificationType, told apart from it only by the "notification_type"
// parameter.
VELQuery VelariQueryPeople::queryForNotificationTypeWithType(const QString &type)
{
    return VELQuery(QStringLiteral("/v2/velari_event_app/notification_type"),
                    VelariQueryParameters().set(QStringLiteral("notification_type"), type).map());
}

VELQuery VelariQueryPeople::queryForUserById(const QString &userId)
{
    // The user id becomes part of the path; no parameters are sent.
    return VELQuery(VELQuery::path(QStringLiteral("/v2/user/%1"), userId));
}

VELQuery VelariQueryPeople::queryForFollowingByUid(const QString &userId,
                                                   std::optional<qint64> start)
{
    // The optional start is handed to setIfGiven under the name "page", while "count" is always
    // "20". The followers query below differs only in its path.
    return VELQuery(VELQuery::path(QStringLiteral("/brio/users/%1/following"), userId),
                    VelariQueryParameters()
                            .setIfGiven(QStringLiteral("page"), start)
                            .set(QStringLiteral("count"), QStringLiteral("20"))
                            .map());
}

VELQuery VelariQueryPeople::queryForFollowersByUid(const QString &userId,
                                                   std::optional<qint64> start)
{
    return VELQuery(VELQuery::path(QStringLiteral("/brio/users/%1/followers"), userId),
                    VelariQueryParameters()
                            .setIfGiven(QStringLiteral("page"), start)
                            .set(QStringLiteral("count"), QStringLiteral("20"))
                            .map());
}

VELQuery VelariQueryPeople::queryForAllFollowingBriefInfo()
{
    return VELQuery(QStringLiteral("/brio/in/followings"));
}
