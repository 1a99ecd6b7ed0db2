/*
 * Builds the settings table from live state each time it is asked. The reminder row comes from
 * VELSettings and the push service, the badge from the Sina credential, and the name from the user
 * the controller set. sections flattens the same table into QVariant maps for QML. didSelectRow
 * maps a tapped position back to the controller's row actions, which relies on the table's section
 * order matching the Section enum.
 */
#include "SettingsDataSource.h"

#include "NotificationFrequencyController.h"
#include "SettingsController.h"

#include "platform/LocalizedStrings.h"
#include "platform/PushNotifications.h"
#include "sharing/SinaweiboAuthorization.h"
#include "storage/VELSettings.h"
#include "theme/VELSkinKeys.h"

// Reminders need both a non-empty device token and at least one allowed notification type; if
// either is missing, the reminder row becomes a warning.
bool SettingsDataSource::remindersEnabled()
{
    return !VELSettings::sharedInstance().deviceToken().isEmpty()
            && PushNotifications::instance().enabledRemoteNotificationTypes()
            != PushNotifications::None;
}

// Validity is checked first: a credential that exists but is no longer valid reads as Expired, and
// one that does not exist reads as Unauthentified.
SettingsDataSource::SinaStatus SettingsDataSource::sinaStatus()
{
    const SinaweiboCredential credential = SinaweiboAuthorization::storedCredential();
    if (credential.isValid())
        return SinaStatus::Authentified;
    return credential.isExisted() ? SinaStatus::Expired : SinaStatus::Unauthentified;
}

QList<QList<SettingsDataSource::Row>> SettingsDataSource::table() const
{
    const auto ls = [](const char *key) { return LocalizedStrings::text(key); };
    Row reminders{ ls("lsNotification") };
    // When enabled, the row shows the stored type's text and leads on to another screen. When
    // disabled, the row is not selectable and shows the hint as a warning, yet a tap on it still
    // reaches didSelectRow through SettingsController::selectRow.
    if (remindersEnabled()) {
        reminders.value = NotificationFrequencyController::textForType(
                VELSettings::sharedInstance().notificationType());
        reminders.selectable = true;
        reminders.disclosure = true;
    } else {
        reminders.value = ls("lsEnableNofification");
        reminders.warning = true;
    }
    Row sina{ ls("lsAuthentification"), ls("lsSinaWeibo") };
    sina.selectable = true;
    const SinaStatus status = sinaStatus();
    const bool bound = status == SinaStatus::Authentified;
    // Expired and unbound share the unbound colours and differ only in their text.
    sina.badge = ls(bound                                   ? "lsAuthentified"
                            : status == SinaStatus::Expired ? "lsExpired"
                                                            : "lsUnauthentified");
    sina.badgeColorKey = bound ? kColorSettingAuthStatusKey : kColorSettingUnAuthStatusKey;
    sina.badgeBackgroundKey = bound ? kColorBGSettingAuthStatusKey : kColorBGSettingUnAuthStatusKey;
    Row feedback{ ls("lsFeedback") };
    Row about{ ls("lsAboutUs") };
    // The rows of the last section draw no separator.
    for (Row *more : { &feedback, &about }) {
        more->separator = false;
        more->selectable = true;
    }
    // The order must stay UserSection, NotificationSection, AuthentificationSection, MoreSection;
    // the name row is empty when there is no user.
    return { { Row{ ls("lsUsername"), m_user ? m_user->name() : QString() } },
             { reminders },
             { sina },
             { feedback, about } };
}

QVariantList SettingsDataSource::sections() const
{
    QVariantList sections;
    for (const QList<Row> &rows : table()) {
        QVariantList section;
        for (const Row &row : rows) {
            // These keys are the names the QML view reads for each row.
            section.append(QVariantMap{
                    { QStringLiteral("caption"), row.caption },
                    { QStringLiteral("value"), row.value },
                    { QStringLiteral("separator"), row.separator },
                    { QStringLiteral("selectable"), row.selectable },
                    { QStringLiteral("disclosure"), row.disclosure },
                    { QStringLiteral("warning"), row.warning },
                    { QStringLiteral("badge"), row.badge },
                    { QStringLiteral("badgeColorKey"), row.badgeColorKey },
                    { QStringLiteral("badgeBackgroundKey"), row.badgeBackgroundKey } });
        }
        sections.append(QVariant(section));
    }
    return sections;
}

void SettingsDataSource::didSelectRow(int section, int row)
{
    switch (section) {
    case NotificationSection: m_controller->openNotificationFrequency(); break;
    case AuthentificationSection: m_controller->changeAuthentification(); break;
    // The rows of the last section are told apart by MoreRow; the user row and unknown rows do
    // nothing.
    case MoreSection:
        if (row == FeedbackRow)
            m_controller->openFeedback();
        else if (row == AboutRow)
            m_controller->openAbout();
        break;
    default: break;
    }
}
