/*
 * Builds the queries for the status feed and for one status's comments; nothing is sent here.
 */
#include "VelariQueryRecommendation.h"

VELQuery VelariQueryRecommendation::queryForRecommendations()
{
    return VELQuery(QStringLiteral("/brio/statuses/"));
}

VELQuery VelariQueryRecommendation::queryForCommentStatus(const QString &statusId)
{
    return VELQuery(VELQuery::path(QStringLiteral("/brio/statuses/%1/comments"), statusId));
}
