#include "../discovery/TabsWindow.h"
#include "StandIn.h"
#include "TestHome.h"
#include "account/AboutController.h"
#include "account/FeedbackController.h"
#include "account/LoginController.h"
#include "account/NotificationFrequencyController.h"
#include "account/SettingsController.h"
#include "event/MyEventsController.h"
#include "platform/LocalizedStrings.h"
#include "platform/PushNotifications.h"
#include "platform/Reachability.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/TabBarController.h"
#include "storage/AppContext.h"
#include "storage/VELSettings.h"
#include "theme/VELSkinKeys.h"

#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Velari_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Velari_DiscoveryPlugin)
Q_IMPORT_QML_PLUGIN(Velari_EventPlugin)
Q_IMPORT_QML_PLUGIN(Velari_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velari_StoragePlugin)

// The settings screen in the application's tab view, in a real window against the service
// stand-in, driven with the mouse: the reminders changed, then the logout.
class tst_SettingsView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void remindersThenLogoutFromTheThirdTab();

private:
    StandIn m_service;
    std::unique_ptr<TestHome> m_home;
    TabsWindow m_window;
};

void tst_SettingsView::initTestCase()
{
    QVERIFY2(m_service.startWithRequestLog(), qPrintable(m_service.errorOutput()));
    m_home = std::make_unique<TestHome>();
    m_service.configureClient();
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    EVControllerFactory &factory = EVControllerFactory::sharedInstance();
    factory.registerScreen(QStringLiteral("settingsController"),
                           [] { return new SettingsController; });
    factory.registerScreen(QStringLiteral("notificationFrequencyController"),
                           [] { return new NotificationFrequencyController; });
    factory.registerScreen(QStringLiteral("feedbackController"),
                           [] { return new FeedbackController; });
    factory.registerScreen(QStringLiteral("aboutController"), [] { return new AboutController; });
    factory.setLoginPresenter([](TabBarController *parent, bool backToHot, const QString &) {
        LoginController::showModal(parent, backToHot);
    });
    QVERIFY(m_window.show({ { new EVBaseViewController, "A", kImageTabbarHotKey },
                            { new EVBaseViewController, "B", kImageTabbarCategoryKey },
                            { new MyEventsController, "C", kImageTabbarMyEventKey } }));
}

void tst_SettingsView::cleanup()
{
    QVERIFY2(m_window.firstWarning().isEmpty(), qPrintable(m_window.firstWarning()));
}

void tst_SettingsView::remindersThenLogoutFromTheThirdTab()
{
    QVERIFY(m_service.logIn(QStringLiteral("xiaoming@velari.com"), QStringLiteral("velari2026")));
    AppContext::sharedInstance().updateContext();
    VELSettings::sharedInstance().setDeviceToken(QStringLiteral("a1b2c3d4"));
    PushNotifications::instance().setEnabledRemoteNotificationTypes(PushNotifications::Alert);
    QTest::mouseClick(m_window.window(), Qt::LeftButton, {}, QPoint(267, 568 - 25));
    QCOMPARE(m_window.tabs()->selectedIndex(), 2);
    NavigationController *tab = m_window.tabs()->viewControllers().at(2);
    QVERIFY(m_window.waitForTheStacks());
    QQuickItem *settingsButton
            = findItemNamed(screenFrame(m_window.window()->contentItem(), tab->rootController()),
                            QStringLiteral("rightBarButton"));
    QVERIFY(settingsButton);
    QTRY_VERIFY(settingsButton->isEnabled());
    m_window.tap(settingsButton);
    QCOMPARE(tab->depth(), 2);
    auto *settings = qobject_cast<SettingsController *>(tab->topController());
    QVERIFY(settings);
    QVERIFY(m_window.waitForTheStacks());
    QTRY_VERIFY(!settings->currentRequest());
    QVERIFY(settings->profile());
    QTRY_VERIFY(m_window.shownText(settings->profile()->name()));
    QVERIFY(m_window.shownText(LocalizedStrings::text("lsUnauthentified")));

    // The reminder row opens its screen; "today" is chosen and the screen goes back.
    m_window.tap(m_window.named(QStringLiteral("settingsRow1_0")));
    QCOMPARE(tab->depth(), 3);
    auto *reminders = qobject_cast<NotificationFrequencyController *>(tab->topController());
    QVERIFY(reminders);
    QVERIFY(m_window.waitForTheStacks());
    QTRY_VERIFY(!reminders->currentRequest());
    QQuickItem *today = m_window.named(QStringLiteral("frequencyRow0"));
    QVERIFY(today);
    m_window.tap(today);
    QTRY_COMPARE(tab->depth(), 2);
    QCOMPARE(VELSettings::sharedInstance().notificationType(), 10);
    QVERIFY(m_window.waitForTheStacks());
    QTRY_VERIFY(m_window.shownText(LocalizedStrings::text("lsNotifyToday")));

    // Logout: the login screen comes up, and nothing signed with the token goes out any more.
    QTRY_VERIFY(!settings->currentRequest());
    const qsizetype before = m_service.loggedRequests().size();
    QQuickItem *logout = m_window.named(QStringLiteral("logoutButton"));
    QVERIFY(logout);
    m_window.tap(logout);
    QTRY_VERIFY(m_window.tabs()->modalController());
    QVERIFY(qobject_cast<LoginController *>(m_window.tabs()->modalController()->rootController()));
    QCOMPARE(tab->depth(), 1);
    QVERIFY(m_window.waitForTheStacks());
    QTest::qWait(500);
    const QList<QJsonObject> log = m_service.loggedRequests();
    for (qsizetype i = before; i < log.size(); ++i) {
        const QString authorization
                = log.at(i).value("headers").toObject().value("Authorization").toString();
        QVERIFY2(!authorization.startsWith("Bearer"),
                 qPrintable(log.at(i).value("path").toString()));
    }
}

QTEST_MAIN(tst_SettingsView)
#include "tst_settingsview.moc"
