/*
 * Builds and reads the dictionaries of advertisement event records, storing each action both as a
 * name and as its number.
 */
#include "VELADRecord.h"

namespace {

QString actionName(int action)
{
    switch (action) {
    case VELADRecord::Impression: return QStringLiteral("impression");
    case VELADRecord::Clicked: return QStringLiteral("clicked");
    case VELADRecord::Closed: return QStringLiteral("closed");
    case VELADRecord::AutoClosed: return QStringLiteral("auto_closed");
    default: return QStringLiteral("unknown");
    }
}

} // namespace

// The time goes in as a string of whole Unix seconds, so 60 seconds is stored as "60".
VELADRecord::VELADRecord(const QString &adId, const QDateTime &moment, int action)
    : VELADObject(QJsonObject{ { QStringLiteral("id"), adId },
                               { QStringLiteral("t"), QString::number(moment.toSecsSinceEpoch()) },
                               { QStringLiteral("action"), actionName(action) },
                               { QStringLiteral("action_type"), action } })
{ }

QDateTime VELADRecord::happendedTime() const
{
    const QJsonValue value = m_dictionary.value(QStringLiteral("t"));
    // "t" is read as either a string or a number, so both stored forms work; text that does not
    // parse gives 0, the epoch.
    const qint64 seconds
            = value.isString() ? value.toString().toLongLong() : whole<qint64>(value.toDouble());
    return QDateTime::fromSecsSinceEpoch(seconds);
}

int VELADRecord::actionType() const
{
    // The numeric action_type wins, and the name is only a fallback. An unknown or missing name
    // counts as an impression.
    if (const std::optional<double> type = number(QStringLiteral("action_type")))
        return whole<int>(*type);
    const QString action = text(QStringLiteral("action")).value_or(QString());
    if (action == u"auto_closed")
        return AutoClosed;
    if (action == u"clicked")
        return Clicked;
    if (action == u"closed")
        return Closed;
    return Impression;
}
