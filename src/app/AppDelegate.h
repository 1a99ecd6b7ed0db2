#pragma once

#include "api/VELQuery.h"
#include "platform/WeixinApi.h"

#include <QObject>
#include <QUrl>
#include <QVariantMap>

#include <memory>

class LaunchWindow;
class SinaweiboAuthorization;
class TabBarController;
class VELSkin;

// The root of the running application: the launch sequence, the lifecycle callbacks, the push
// token and push delivery, and URLs handed over by other applications.
class AppDelegate : public QObject, public WeixinApiDelegate
{
    Q_OBJECT
public:
    struct Configuration
    {
        QString clientId;
        QString clientSecret;
        QString analyticsAppKey;
        int launchPauseMs = 1000;
        // An NMEA track to replay as the device position; empty: the system's position source,
        // or the bundled track where the system has none.
        QString positionTrack;
    };
    static inline const QString kStatisticsAppName = QStringLiteral("Vidad_eZaved");

    explicit AppDelegate(const Configuration &configuration, QObject *parent = nullptr);
    ~AppDelegate() override;

    static AppDelegate *appDelegate();
    static bool networkAvaliable();

    // The launch sequence, in order; always true. The launch pause is a wait with the launch
    // picture on screen: the rest of the sequence runs after it, then `launchFinished` is sent
    // (at once, before returning, when there is no pause).
    bool didFinishLaunchingWithOptions(const QVariantMap &options);
    bool isLaunched() const { return m_tabs != nullptr; }
    bool isShowingLaunchPicture() const;
    // Called once the application's window has drawn: the launch picture goes.
    void dismissLaunchPicture();
    TabBarController *tabBarController() const { return m_tabs; }
    // Whether the hot tab has events to show (from the service or its snapshot).
    bool hasHotEvents() const;
    VELSkin *skin() const { return m_skin.get(); }
    QString eventId() const { return m_eventId; }
    int applicationIconBadgeNumber() const { return m_badge; }
    void setApplicationIconBadgeNumber(int badge) { m_badge = badge; }

    // Asks for push permission; the token arrives in
    // didRegisterForRemoteNotificationsWithDeviceToken.
    Q_INVOKABLE void registerForRemoteNotification();
    void registerDeviceToken();
    void unregisterDeviceToken();
    void postDeviceToken(const VELQuery &query);
    SinaweiboAuthorization *authorization() const { return m_authorization.get(); }
    bool isSinaweiboCallback(const QUrl &url) const;
    void didRegisterForRemoteNotificationsWithDeviceToken(const QString &tokenDescription);
    void didFailToRegisterForRemoteNotificationsWithError(const QString &error);

    void didReceiveRemoteNotification(const QVariantMap &userInfo);
    void launchFromNotificationWith(const QVariantMap &userInfo);
    void clickNotification();

    bool openURL(const QUrl &url, const QString &sourceApplication);
    static QVariantMap parseQueryString(const QString &query);

    void didReceiveMemoryWarning();

    // A message from a later start: {"url": ..., "source": ...} or {"push": {...}}.
    void handleForwardedMessage(const QByteArray &message);

    // WeChat asks for a page to send back / answers a message sent to it.
    void onReq(const WeixinRequest &request) override;
    void onResp(const WeixinResponse &response) override;

signals:
    void launchFinished();

private:
    void finishLaunching(const QVariantMap &options);
    void registerScreens();
    void initTabBarController();
    void initLocationUtil();
    void observeLifecycle();

    Configuration m_configuration;
    std::unique_ptr<VELSkin> m_skin;
    std::unique_ptr<LaunchWindow> m_launchWindow;
    // Binds the user's Sina Weibo account; alive for the whole run.
    std::unique_ptr<SinaweiboAuthorization> m_authorization;
    TabBarController *m_tabs = nullptr;
    QString m_eventId;
    int m_badge = 0;
};
