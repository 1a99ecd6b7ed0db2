/*
 * Answers date questions and builds date texts by converting every time to the clock's zone before
 * taking its calendar day, hour or weekday. The anonymous helpers turn a time into that day, and
 * each public test compares such days. The formatters render patterns in the same zone. eventSort
 * orders events by participation date, and sortedEvents applies that order to a list.
 */
#include "VELDateUtils.h"

#include <algorithm>

#include "api/VELEvent.h"
#include "platform/Clock.h"
#include "platform/LocalizedStrings.h"

namespace {

// The calendar day in the device's zone; none for an invalid time.
QDate dayOf(const QDateTime &date)
{
    // Invalid input gives a null QDate, which the callers treat as no day.
    return date.isValid() ? date.toTimeZone(Clock::timeZone()).date() : QDate();
}

// False when either time is invalid: an invalid left time fails the validity check, and an invalid
// right time gives a null date that never equals a valid one.
bool sameDay(const QDateTime &a, const QDateTime &b)
{
    const QDate left = dayOf(a);
    return left.isValid() && left == dayOf(b);
}

int weekday(const QDateTime &date)
{
    // Qt numbers Monday 1 … Sunday 7.
    return dayOf(date).dayOfWeek();
}

} // namespace

// Empty for an invalid time; otherwise the wall-clock text in the device zone, whatever zone the
// time was made in.
QString VELDateUtils::render(const QDateTime &date, const QString &pattern)
{
    if (!date.isValid())
        return QString();
    return date.toTimeZone(Clock::timeZone()).toString(pattern);
}

bool VELDateUtils::isToday(const QDateTime &date)
{
    return sameDay(date, Clock::now());
}

bool VELDateUtils::isTomorrow(const QDateTime &date)
{
    // One day of seconds ahead, compared by calendar day, so any time on tomorrow's date counts.
    return sameDay(date, Clock::now().addSecs(86400));
}

bool VELDateUtils::isAfterTomorrow(const QDateTime &date)
{
    return sameDay(date, Clock::now().addSecs(172800));
}

bool VELDateUtils::isSaturday(const QDateTime &date)
{
    // The validity check comes first because the weekday of a null date is not a real weekday.
    return date.isValid() && weekday(date) == Qt::Saturday;
}

bool VELDateUtils::isSunday(const QDateTime &date)
{
    return date.isValid() && weekday(date) == Qt::Sunday;
}

bool VELDateUtils::isWeekend(const QDateTime &date)
{
    return isSaturday(date) || isSunday(date);
}

QDateTime VELDateUtils::beginOfDate(const QDateTime &date)
{
    if (!date.isValid())
        return QDateTime();
    // Midnight of the date's local day, built in the device zone so that it compares with times
    // from the clock.
    return QDateTime(date.toTimeZone(Clock::timeZone()).date(), QTime(0, 0), Clock::timeZone());
}

QDateTime VELDateUtils::endOfDate(const QDateTime &date)
{
    const QDateTime begin = beginOfDate(date);
    // 86399 seconds after midnight, which is 23:59:59 on a 24-hour day.
    return begin.isValid() ? begin.addSecs(86399) : QDateTime();
}

QDateTime VELDateUtils::todayBegin()
{
    return beginOfDate(Clock::now());
}

QString VELDateUtils::stringOfDateTime(const QDateTime &date)
{
    if (!date.isValid())
        return QString();
    // The year is compared in the device zone, so a time late on 31 December elsewhere may fall in
    // the next local year.
    const bool thisYear = dayOf(date).year() == dayOf(Clock::now()).year();
    return render(date,
                  thisYear ? QStringLiteral("MM-dd HH:mm") : QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString VELDateUtils::timeDisplayStringWithBeginTime(const QDateTime &begin, const QDateTime &end)
{
    // When both ends share a day, the end shows only its time: 19:00 to 21:30 on 1 May gives
    // "05-01 19:00 -- 21:30".
    const bool oneDay = sameDay(begin, end);
    const QString endPart = oneDay ? render(end, QStringLiteral("HH:mm")) : stringOfDateTime(end);
    return stringOfDateTime(begin) + QStringLiteral(" -- ") + endPart;
}

bool VELDateUtils::isOneDayWithBeginTime(const QDateTime &begin, const QDateTime &end)
{
    // Stepping one second back lets an end at exactly midnight close the begin day: 19:00 to 00:00
    // the next day counts as one day.
    return end.isValid() && sameDay(begin, end.addSecs(-1));
}

QString VELDateUtils::stringOfExpiredTime(const QDateTime &date)
{
    const QDateTime now = Clock::now();
    // A time already reached, or no time at all, gives no text.
    if (!date.isValid() || date < now)
        return QString();
    if (isToday(date))
        return LocalizedStrings::text("lsToday");
    if (isTomorrow(date))
        return LocalizedStrings::text("lsTomorrow");
    if (isAfterTomorrow(date))
        return LocalizedStrings::text("lsAfterTomorrow");
    const qint64 seconds = now.msecsTo(date) / 1000;
    // Under 30 days the count is rounded up to whole days. For example, 3.5 days ahead is 302400
    // seconds, and 302400 / 86400 + 1 = 4 days.
    if (seconds >= -2591999 && seconds <= 2591999)
        return QStringLiteral("%1 %2")
                .arg(seconds / 86400 + 1)
                .arg(LocalizedStrings::text("lsDay"));
    // From 30 days on, whole 30-day months rounded down: 45 days gives 1 month.
    return QStringLiteral("%1 %2").arg(seconds / 2592000).arg(LocalizedStrings::text("lsMonth"));
}

bool VELDateUtils::isNextWeekend(const QDateTime &date)
{
    const QDateTime now = Clock::now();
    // Both bounds are strict, and the window is 604800 seconds, seven days from this instant.
    return isWeekend(date) && now < date && date < now.addSecs(604800);
}

int VELDateUtils::eventSort(const VELEvent &first, const VELEvent &second)
{
    const QDateTime a = first.participateDate();
    const QDateTime b = second.participateDate();
    const QDateTime today = todayBegin();
    // Past means before today's local midnight, so an event earlier today still counts as current.
    const bool aPast = a.isValid() && a < today;
    const bool bPast = b.isValid() && b < today;
    auto compare
            = [](const QDateTime &x, const QDateTime &y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (aPast && bPast)
        return compare(a, b);
    if (aPast)
        return 1;
    if (bPast)
        return -1;
    // An event without a date goes after any current one, and two undated events compare equal.
    if (!a.isValid())
        return b.isValid() ? 1 : 0;
    if (!b.isValid())
        return -1;
    return compare(a, b);
}

QList<VELObjectPtr> VELDateUtils::sortedEvents(QList<VELObjectPtr> rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const VELObjectPtr &a, const VELObjectPtr &b) {
        const auto *left = dynamic_cast<const VELEvent *>(a.get());
        const auto *right = dynamic_cast<const VELEvent *>(b.get());
        // When either row is not an event, neither row orders before the other.
        return left && right && eventSort(*left, *right) < 0;
    });
    return rows;
}
