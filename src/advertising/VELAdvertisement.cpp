/*
 * Reads an advertisement's fields from the endpoint's JSON: its kind, place, connection need,
 * activity window, target channels and promoted application, with a default wherever a field is
 * absent or of another type. The window ends are read as Beijing wall-clock time, and colours are
 * parsed from hex text with the alpha last.
 */
#include "VELAdvertisement.h"

#include <QLocale>
#include <QTimeZone>

VELAdvertisement::Type VELAdvertisement::type() const
{
    // An absent ad_type compares unequal to the literal, so anything but "promote" is Ordinary.
    return text(QStringLiteral("ad_type")) == QStringLiteral("promote") ? Promotion : Ordinary;
}

VELAdvertisement::Position VELAdvertisement::position() const
{
    const QString place = text(QStringLiteral("ad_place")).value_or(QString());
    // Any other or missing place, the empty string included, falls to Normal.
    return place == u"splash_screen" ? StartUp : place == u"splash_pause" ? Pause : Normal;
}

VELAdvertisement::DisplayCondition VELAdvertisement::displayCondition() const
{
    const QString condition = text(QStringLiteral("conn_type")).value_or(QString());
    if (condition == u"wifi_connected")
        return WifiConnected;
    if (condition == u"connected" || condition == u"fast_connected")
        return Connected;
    // Unknown or missing values need no connection.
    return AnyConnection;
}

QString VELAdvertisement::appRedirectButtonText() const
{
    return text(QStringLiteral("redirect_button_text")).value_or(QString());
}

QColor VELAdvertisement::backgroundColor() const
{
    return colorFromHexString(text(QStringLiteral("ad_background")).value_or(QString()));
}

QDateTime VELAdvertisement::windowEnd(const QString &key) const
{
    const QJsonValue value = object(QStringLiteral("time_span")).value_or(QJsonObject()).value(key);
    const QString moment = value.isString() ? value.toString() : QString();
    // Shorter text cannot hold the full "yyyy-MM-dd HH:mm:ss" form; anything after the first 19
    // characters, such as fractions of a second or a zone suffix, is ignored.
    if (moment.size() < 19)
        return {};
    const QDateTime local
            = QLocale(QStringLiteral("zh_Hans"))
                      .toDateTime(moment.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The parsed date and time are kept as they read and pinned to Shanghai, so the moment does
    // not shift with the device's time zone.
    return local.isValid() ? QDateTime(local.date(), local.time(), QTimeZone("Asia/Shanghai"))
                           : QDateTime();
}

QDateTime VELAdvertisement::startTime() const
{
    return windowEnd(QStringLiteral("start"));
}

QDateTime VELAdvertisement::endTime() const
{
    return windowEnd(QStringLiteral("end"));
}

bool VELAdvertisement::canDisplayForChannel(int channel) const
{
    const std::optional<QJsonObject> target = object(QStringLiteral("target_channel"));
    // No target, or an empty one, means every channel.
    if (!target || target->isEmpty())
        return true;
    const QJsonArray channels = target->value(QStringLiteral("channels")).toArray();
    const bool listed
            = std::any_of(channels.begin(), channels.end(), [channel](const QJsonValue &value) {
                  return value.toDouble() == channel;
              });
    // With is_negated equal to 1 the list names the excluded channels: for channels [3, 5],
    // channel 3 is refused and channel 4 allowed.
    const bool negated = target->value(QStringLiteral("is_negated")).toDouble() == 1;
    return negated ? !listed : listed;
}

bool VELAdvertisement::isPlainId(const QString &id)
{
    if (id.isEmpty() || id.size() > 128)
        return false;
    return std::all_of(id.cbegin(), id.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                || c == u'-' || c == u'_';
    });
}

QString VELAdvertisement::promoteText(const QString &key) const
{
    const QJsonValue value = promoteAppInfo().value(key);
    return value.isString() ? value.toString() : QString();
}

bool VELAdvertisement::shouldForcePromote() const
{
    return promoteAppInfo().value(QStringLiteral("force_promote")).toDouble() != 0;
}

bool VELAdvertisement::operator==(const VELAdvertisement &other) const
{
    // An empty id matches nothing, not even another advertisement with an empty id.
    return !aId().isEmpty() && aId() == other.aId();
}

QColor VELAdvertisement::colorFromHexString(const QString &text)
{
    QString digits = text;
    digits.remove(QLatin1Char('#')).remove(QStringLiteral("0x"));
    if (digits.size() == 3) {
        QString doubled;
        for (QChar digit : std::as_const(digits))
            doubled += QString(2, digit);
        digits = doubled;
    }
    // Six digits get an opaque alpha: by here "#abc" has become "aabbcc", and it now becomes
    // "aabbccff".
    if (digits.size() == 6)
        digits += QStringLiteral("ff");
    bool ok = false;
    const quint32 value = digits.toUInt(&ok, 16);
    // Text that is not hex, is empty or is longer than eight digits fails to convert and gives
    // transparent black.
    if (!ok)
        return QColor(0, 0, 0, 0);
    return QColor(int(value >> 24 & 0xff), int(value >> 16 & 0xff), int(value >> 8 & 0xff),
                  int(value & 0xff));
}
