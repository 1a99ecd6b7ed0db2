#pragma once

#include "api/VELUser.h"

#include <QList>
#include <QVariantList>

class SettingsController;

// The settings table: the user's name, the reminders, the Sina Weibo binding, feedback and about.
// It reads what it shows when asked, so the reminder row and the badge are always current.
class SettingsDataSource
{
public:
    enum Section { UserSection, NotificationSection, AuthentificationSection, MoreSection };
    enum MoreRow { FeedbackRow, AboutRow };
    enum class SinaStatus { Authentified, Expired, Unauthentified };

    static constexpr qreal kRowHeight = 40;
    static constexpr qreal kHeaderHeight = 10;

    // A row as the view draws it.
    struct Row
    {
        QString caption;
        QString value = {};
        bool separator = true;
        bool selectable = false;
        bool disclosure = false;
        bool warning = false;
        QString badge = {};
        QString badgeColorKey = {};
        QString badgeBackgroundKey = {};
    };

    explicit SettingsDataSource(SettingsController *controller) : m_controller(controller) { }

    SettingsController *controller() const { return m_controller; }
    VELUserPtr user() const { return m_user; }
    void setUser(const VELUserPtr &user) { m_user = user; }

    // Reminders are off without a device token or without any kind of notification allowed.
    static bool remindersEnabled();
    static SinaStatus sinaStatus();

    QList<QList<Row>> table() const;
    QVariantList sections() const;
    void didSelectRow(int section, int row);

private:
    SettingsController *m_controller;
    VELUserPtr m_user;
};
