/*
 * Derives display values from an event record: a category's display name, the participation day as
 * a moment in the device's zone, and the two coordinates packed into the single geo text.
 */
#include "VELEvent.h"

#include "platform/Clock.h"

#include <QHash>

QString VELEvent::categoryName(const QString &category)
{
    static const QHash<QString, QString> names = {
        { QStringLiteral("drama"), QStringLiteral("戏剧/曲艺") },
        { QStringLiteral("music"), QStringLiteral("音乐/演出") },
        { QStringLiteral("exhibition"), QStringLiteral("展览") },
        { QStringLiteral("sports"), QStringLiteral("体育") },
        { QStringLiteral("party"), QStringLiteral("生活/聚会") },
        { QStringLiteral("commonweal"), QStringLiteral("公益") },
        { QStringLiteral("travel"), QStringLiteral("旅行") },
        { QStringLiteral("film"), QStringLiteral("电影") },
        { QStringLiteral("salon"), QStringLiteral("讲座/沙龙") },
        { QStringLiteral("others"), QStringLiteral("其他") },
    };
    // An unknown or empty category gets the generic fallback label rather than an empty string.
    return names.value(category, QStringLiteral("类型"));
}

QString VELEvent::categoryName() const
{
    return categoryName(category());
}

QDateTime VELEvent::participateDate() const
{
    // The start of the day, which is not midnight where the clocks skip midnight.
    const QDate day = QDate::fromString(participateDateStr(), QStringLiteral("yyyy-MM-dd"));
    // A text that is not a yyyy-MM-dd day, an empty one included, yields an invalid QDateTime.
    return day.isValid() ? day.startOfDay(Clock::timeZone()) : QDateTime();
}

namespace {

float coordinate(const QString &geo, int index)
{
    const QStringList parts = geo.split(u' ');
    // Example: "39.9 116.4" gives 39.9 at index 0 and 116.4 at index 1. One part, or three parts
    // from a doubled blank, give 0 for both, and a part that is not a number also reads 0 through
    // toFloat().
    return parts.size() == 2 ? parts.at(index).toFloat() : 0.0f;
}

} // namespace

float VELEvent::lat() const
{
    return coordinate(text(u"geo"), 0);
}

float VELEvent::lng() const
{
    return coordinate(text(u"geo"), 1);
}
