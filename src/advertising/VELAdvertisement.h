#pragma once

#include "VELADObject.h"

#include <QColor>
#include <QDateTime>

// One advertisement as the advertisement endpoint sends it.
class VELAdvertisement : public VELADObject
{
public:
    enum Type { Ordinary = 0, Promotion = 1 };
    enum Position { Normal = 0, StartUp = 1, Pause = 2 };
    // Which connection the advertisement needs: any, a reachable network, or Wi-Fi.
    enum DisplayCondition { AnyConnection = 0, Connected = 1, WifiConnected = 2 };

    using VELADObject::VELADObject;

    QString aId() const { return text(QStringLiteral("ad_id")).value_or(QString()); }
    Type type() const;
    Position position() const;
    DisplayCondition displayCondition() const;
    QString contentUrl() const
    {
        return text(QStringLiteral("ad_content_url")).value_or(QString());
    }
    QString redirectUrl() const
    {
        return text(QStringLiteral("ad_redirect_url")).value_or(QString());
    }
    QString monitorUrl() const
    {
        return text(QStringLiteral("ad_monitor_url")).value_or(QString());
    }
    QString appRedirectUrl() const
    {
        return text(QStringLiteral("app_redirect_url")).value_or(QString());
    }
    QString appRedirectButtonText() const;
    QColor backgroundColor() const;
    // Seconds.
    double duration() const { return number(QStringLiteral("ad_duration")).value_or(0) / 1000; }
    bool isClickable() const { return number(QStringLiteral("is_clickable")).value_or(0) != 0; }
    int maxPerDay() const { return whole<int>(number(QStringLiteral("max_per_day")).value_or(0)); }
    // The activity window's ends, when given in full ("yyyy-MM-dd HH:mm:ss", Beijing time).
    QDateTime startTime() const;
    QDateTime endTime() const;
    bool canDisplayForChannel(int channel) const;

    QJsonObject promoteAppInfo() const
    {
        return object(QStringLiteral("promote_app_info")).value_or(QJsonObject());
    }
    QString promoteAppID() const { return promoteText(QStringLiteral("bundle")); }
    // An empty identifier reads as absent.
    QString promoteAppStoreID() const { return promoteText(QStringLiteral("appstore_id")); }
    QString promoteAppName() const { return promoteText(QStringLiteral("name")); }
    QString promoteAppScheme() const { return promoteText(QStringLiteral("scheme")); }
    QString promoteAppSlogan() const { return promoteText(QStringLiteral("slogan")); }
    bool shouldForcePromote() const;

    // Both ids present and equal.
    bool operator==(const VELAdvertisement &other) const;

    // Worth keeping: a plain id and a picture to show.
    bool isValid() const { return isPlainId(aId()) && !contentUrl().isEmpty(); }
    // The id names the advertisement's folder on disk, so it must be a plain name: ASCII letters,
    // digits, "-" and "_", at most 128 of them.
    static bool isPlainId(const QString &id);

    // "#abc", "0xaabbcc", "aabbccdd": red, green, blue and alpha.
    static QColor colorFromHexString(const QString &text);

private:
    QString promoteText(const QString &key) const;
    QDateTime windowEnd(const QString &key) const;
};

using VELAdvertisementPtr = std::shared_ptr<VELAdvertisement>;
