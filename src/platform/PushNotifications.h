#pragma once

#include <QObject>
#include <QString>

// Push registration on this machine: the installation's device token (32 random bytes, kept in
// the preferences), given as the system describes tokens: "<xxxxxxxx xxxxxxxx ...>". A screen
// asks for permission with requestRegistration(); the application delegate answers it.
// Payloads reach the running instance through its single-instance channel.
class PushNotifications : public QObject
{
    Q_OBJECT
public:
    static PushNotifications &instance();
    static QString deviceTokenDescription();

    enum Type { None = 0, Badge = 1, Sound = 2, Alert = 4 };
    Q_DECLARE_FLAGS(Types, Type)

    void requestRegistration() { emit registrationRequested(); }
    // What the user let the application do when it registered (kept in the preferences); none
    // before any registration was granted.
    Types enabledRemoteNotificationTypes() const;
    void setEnabledRemoteNotificationTypes(Types types);

    static inline const QString kDeviceTokenKey = QStringLiteral("VELPushDeviceToken");
    static inline const QString kEnabledTypesKey = QStringLiteral("VELPushEnabledTypes");

signals:
    void registrationRequested();
};

Q_DECLARE_OPERATORS_FOR_FLAGS(PushNotifications::Types)
