/*
 * Keeps the installation's device token and the granted notification types in the standard
 * preferences, writing each change through at once.
 */
#include "PushNotifications.h"

#include "Preferences.h"

#include <QRandomGenerator>

PushNotifications &PushNotifications::instance()
{
    static PushNotifications *push = new PushNotifications;
    return *push;
}

QString PushNotifications::deviceTokenDescription()
{
    Preferences &preferences = Preferences::standard();
    QString hex = preferences.string(kDeviceTokenKey);
    // Anything but 64 hex digits counts as no token, so 32 random bytes are drawn, hex-encoded to
    // 64 characters and saved.
    if (hex.size() != 64) {
        quint32 words[8];
        QRandomGenerator::system()->fillRange(words);
        hex = QString::fromLatin1(
                QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
        preferences.setValue(kDeviceTokenKey, hex);
        preferences.synchronize();
    }
    QString description = QStringLiteral("<");
    // Groups of eight digits separated by spaces, eight groups in all, inside angle brackets.
    for (int i = 0; i < hex.size(); i += 8) {
        if (i > 0)
            description += QLatin1Char(' ');
        description += hex.mid(i, 8);
    }
    return description + QLatin1Char('>');
}

PushNotifications::Types PushNotifications::enabledRemoteNotificationTypes() const
{
    const int stored = Preferences::standard().value(kEnabledTypesKey).toInt();
    // Unknown bits are dropped: a stored 13 reads as 5, Badge and Alert.
    return Types::fromInt(stored) & (Badge | Sound | Alert);
}

void PushNotifications::setEnabledRemoteNotificationTypes(Types types)
{
    Preferences &preferences = Preferences::standard();
    preferences.setValue(kEnabledTypesKey, types.toInt());
    preferences.synchronize();
}
