/*
 * Declares the settings screen controller, which exposes its data source's sections to QML and
 * acts as its own Sina authorization delegate. profile() reads the user from the controller's
 * context rather than from a field, so whatever puts a record under kContextProfileKey changes
 * what the screen shows.
 */
#pragma once

#include "SettingsDataSource.h"

#include "api/VELHttpRequest.h"
#include "sharing/SharingAuthorization.h"
#include "shell/EVBaseViewController.h"
#include "shell/VELAlert.h"

#include <QPointer>

#include <QVariantList>

// The logged-in user's settings: his name, reminders, the Sina Weibo binding, feedback and about,
// the logout button and the version.
class SettingsController : public EVBaseViewController, public SharingAuthorizationDelegate
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are made by the screen factory")
    Q_PROPERTY(QVariantList sections READ sections NOTIFY tableChanged)
    Q_PROPERTY(bool tableEnabled READ isTableEnabled NOTIFY tableChanged)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QString logoutTitle READ logoutTitle CONSTANT)

public:
    // The context key that holds the shown user's profile record.
    static inline const QString kContextProfileKey = QStringLiteral("ContextProfileKey");

    explicit SettingsController(QObject *parent = nullptr);
    ~SettingsController() override;

    SettingsDataSource *dataSource() { return &m_dataSource; }
    // Null until a profile is put into the context, and null again after loginFinished removes
    // another account's profile.
    VELUserPtr profile() const { return contextRecord<VELUser>(kContextProfileKey); }
    bool isNeedReload() const { return m_needReload; }
    VELHttpRequest::Ptr currentRequest() const { return m_request; }
    VELAlert *unbindAlert() const { return m_unbindAlert; }

    QVariantList sections() const { return m_dataSource.sections(); }
    // Rows take touches once the table was first filled.
    bool isTableEnabled() const { return m_tableEnabled; }
    QString versionText() const;
    QString logoutTitle() const;

    void updateUI() override;
    // The section and row come from the view; selectRow checks them against the current table.
    Q_INVOKABLE void selectRow(int section, int row);
    Q_INVOKABLE void logout();

    // The rows' actions.
    void openNotificationFrequency();
    void changeAuthentification();
    void openFeedback();
    void openAbout();

signals:
    void tableChanged();

protected:
    void viewDidLoad() override;
    void viewDidAppear() override;

private:
    void authorizationDidFinish(SharingAuthorization *authorization) override;
    void authorizationDidFailWithError(SharingAuthorization *authorization,
                                       const std::optional<VELError> &error) override;
    void loadProfile();
    void loginFinished();
    static bool isLoggedInUser(const VELUserPtr &user);
    void profileLoaded(VELHttpRequest &reply);
    void push(EVBaseViewController *screen, const char *statisticsLabel);

    // Holds a back pointer to this controller for the row actions; as a member it never outlives
    // the controller.
    SettingsDataSource m_dataSource{ this };
    // Becomes null by itself once the alert object is destroyed; while non-null, an alert is
    // pending.
    QPointer<VELAlert> m_unbindAlert;
    // The profile request in flight, or null when there is none; logout cancels it.
    VELHttpRequest::Ptr m_request;
    // Set by a login or a reminder change; only a successful profile reply clears it.
    bool m_needReload = false;
    // False until the first updateUI and never set back to false.
    bool m_tableEnabled = false;
    // The reminder value the profile was last read with: a change marks it for reload.
    int m_shownNotificationType = 0;
};
