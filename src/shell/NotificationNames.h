#pragma once

#include <QString>

// The names the screens tell each other things by; the screens never include each other.
inline const QString kNotificationLoginFinishedKey = QStringLiteral("NotificationLoginFinishedKey");
// The login screen went without a login, whichever way it went.
inline const QString kNotificationLoginCancelledKey
        = QStringLiteral("NotificationLoginCancelledKey");
inline const QString kNotificationLogoutFinishedKey
        = QStringLiteral("NotificationLogoutFinishedKey");
inline const QString kNotificationAuthenSuccessKey
        = QStringLiteral("kNotificationAuthenSuccessKey");
inline const QString kNotificationPostPhotoKey = QStringLiteral("kNotificationPostPhotoKey");
inline const QString kNotificationPostShareKey = QStringLiteral("kNotificationPostShareKey");
// The friend picker's choice (a QList<VELObjectPtr> under kUserInfoInvitedPersonsKey).
inline const QString kNotificationAddInvitedPersonsKey
        = QStringLiteral("kNotificationAddInvitedPersonsKey");
inline const QString kUserInfoInvitedPersonsKey = QStringLiteral("kUserInfoInvitedPersonsKey");
inline const QString kNotificationChangeEventStatusKey
        = QStringLiteral("NotificationChangeEventStatusKey");
inline const QString kNotificationChangeEventParticipateDateKey
        = QStringLiteral("NotificationChangeEventParticipateDateKey");
inline const QString kOldEventStatusKey = QStringLiteral("OldEventStatusKey");
inline const QString kNewEventStatusKey = QStringLiteral("NewEventStatusKey");
