#include "ServiceAt.h"
#include "StandIn.h"
#include "TestHome.h"
#include "TestServer.h"
#include "XdgTree.h"
#include "account/AboutController.h"
#include "account/FeedbackController.h"
#include "account/LoginController.h"
#include "account/NotificationFrequencyController.h"
#include "account/SettingsController.h"
#include "api/VELHosts.h"
#include "api/VELOAuthStore.h"
#include "api/VELService.h"
#include "api/VelariQueryPeople.h"
#include "platform/LocalizedStrings.h"
#include "platform/NotificationCenter.h"
#include "platform/PushNotifications.h"
#include "platform/Reachability.h"
#include "sharing/SinaweiboAuthorization.h"
#include "shell/Animator.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/NotificationNames.h"
#include "shell/TabBarController.h"
#include "stat/VELAnalyticsSDK.h"
#include "stat/VELMobileStatImp.h"
#include "storage/AppContext.h"
#include "storage/VELFileCache.h"
#include "storage/VELSettings.h"
#include "theme/VELSkinKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace {

const QString kAccount = QStringLiteral("xiaoming@velari.com");
const QString kPassword = QStringLiteral("velari2026");

// Shorthand for the localized string under a key, used for every expected text.
QString ls(const char *key)
{
    return LocalizedStrings::text(key);
}

} // namespace

// The settings screen and the small screens behind it, on the service stand-in.
class tst_Settings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void profileFromTheSnapshotWithoutARequest();
    void profileLoadedWhenTheSnapshotIsMissing();
    void anotherAccountsSnapshotIsNotShown();
    void loginAsAnotherAccountClearsTheOpenScreen();
    void statistics_data();
    void statistics();
    void reminderRow_data();
    void reminderRow();
    void rowsOpenTheirScreens();
    void sinaBindingRow();
    void neverSetReminderCountsAsOneDayBefore();
    void choosingTheCheckedValueSendsNothing();
    void choosingTodayPostsTen();
    void refusedChangeKeepsTheValue();
    void feedbackPrefix_data();
    void feedbackPrefix();
    void feedbackCounter_data();
    void feedbackCounter();
    void feedbackIsCutTo139Characters();
    void refusedFeedbackStays_data();
    void refusedFeedbackStays();
    void aboutTilesOpenTheirStorePages();
    void reviewOpensOurPage();
    void logout();

private:
    // The settings screen pushed on the third tab, its view loaded.
    SettingsController *showSettings();
    // Logs in as the sample account with the reminders on.
    void logInWithReminders();
    // QList::value gives an empty default row for a missing section or row, so an index out of
    // range yields an empty string instead of failing.
    QString rowValue(SettingsController *screen, int section, int row = 0) const;

    StandIn m_service;
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TabBarController> m_tabs;
};

void tst_Settings::initTestCase()
{
    QVERIFY2(m_service.startWithRequestLog(), qPrintable(m_service.errorOutput()));
}

void tst_Settings::init()
{
    m_home = std::make_unique<TestHome>();
    // Redone in every test, after the fresh home is in place.
    m_service.configureClient();
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    Animator::setManual(true);
    EVControllerFactory &factory = EVControllerFactory::sharedInstance();
    factory.registerScreen(QStringLiteral("notificationFrequencyController"),
                           [] { return new NotificationFrequencyController; });
    factory.registerScreen(QStringLiteral("feedbackController"),
                           [] { return new FeedbackController; });
    factory.registerScreen(QStringLiteral("aboutController"), [] { return new AboutController; });
    // The presenter drops the string argument and shows the login screen modally over the given
    // tab bar. The logout test relies on this.
    factory.setLoginPresenter([](TabBarController *parent, bool backToHot, const QString &) {
        LoginController::showModal(parent, backToHot);
    });
    m_tabs = std::make_unique<TabBarController>(QList<TabBarController::Tab>{
            { new EVBaseViewController, "A", kImageTabbarHotKey },
            { new EVBaseViewController, "B", kImageTabbarCategoryKey },
            { new EVBaseViewController, "C", kImageTabbarMyEventKey } });
    factory.setTabBarController(m_tabs.get());
    // The third tab is the one onto which showSettings pushes.
    m_tabs->setSelectedIndex(2);
}

void tst_Settings::cleanup()
{
    Animator::setManual(false);
    // Tabs go first. Queued statistics are then awaited before the home is dropped.
    m_tabs.reset();
    VELMobileStatImp::sharedInstance().waitForNetworkQueue();
    m_home.reset();
}

SettingsController *tst_Settings::showSettings()
{
    auto *screen = new SettingsController;
    screen->setHidesBottomBarWhenPushed(true);
    // Pushed without animation above the tab's root, so settings sits at depth 2. A screen opened
    // from it reaches depth 3.
    m_tabs->viewControllers().at(2)->push(screen, false);
    // Making the view visible is what starts the snapshot check or the profile request.
    screen->setViewVisible(true);
    return screen;
}

void tst_Settings::logInWithReminders()
{
    QVERIFY(m_service.logIn(kAccount, kPassword));
    AppContext::sharedInstance().updateContext();
    // A device token plus the Alert type is what makes the reminder row selectable, as the
    // reminderRow rows show.
    VELSettings::sharedInstance().setDeviceToken(QStringLiteral("a1b2c3d4"));
    PushNotifications::instance().setEnabledRemoteNotificationTypes(PushNotifications::Alert);
}

QString tst_Settings::rowValue(SettingsController *screen, int section, int row) const
{
    return screen->dataSource()->table().value(section).value(row).value;
}

void tst_Settings::profileFromTheSnapshotWithoutARequest()
{
    logInWithReminders();
    // The snapshot's id, 1001, is the logged-in account's, so the screen uses it as is.
    QVERIFY(VELFileCache::saveMyProfileFileStr(R"({"id": "1001", "name": "快照里的小明"})"));
    // Requests are counted before showing and again after 100 ms. An equal count proves that no
    // request was sent.
    const qsizetype before = m_service.loggedRequests().size();
    SettingsController *screen = showSettings();
    QVERIFY(!screen->currentRequest());
    QVERIFY(screen->isTableEnabled());
    QCOMPARE(rowValue(screen, SettingsDataSource::UserSection), "快照里的小明");
    QCOMPARE(screen->title(), ls("lsSettingsTitle"));
    // The version text is the app name, a newline, then V followed by the version.
    QVERIFY(screen->versionText().startsWith(ls("lsAppName") + "\nV"));
    QTest::qWait(100);
    QCOMPARE(m_service.loggedRequests().size(), before);
}

void tst_Settings::profileLoadedWhenTheSnapshotIsMissing()
{
    logInWithReminders();
    SettingsController *screen = showSettings();
    // With no snapshot, showing the screen starts a request, displays the loading overlay and
    // disables the table.
    QVERIFY(screen->currentRequest());
    QCOMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Loading);
    // Rows take no touch until the table was filled.
    QVERIFY(!screen->isTableEnabled());
    QTRY_VERIFY(!screen->currentRequest());
    QCOMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Hidden);
    QVERIFY(screen->isTableEnabled());
    const VELUserPtr user = screen->profile();
    QVERIFY(user);
    QCOMPARE(user->identifier(), "1001");
    QVERIFY(!user->name().isEmpty());
    QCOMPARE(rowValue(screen, SettingsDataSource::UserSection), user->name());
    // The reply is also stored as the new snapshot.
    QCOMPARE(VELUser::objectWithString(VELFileCache::myProfileFileStr())->name(), user->name());

    // A login elsewhere marks it: the next showing loads again.
    NotificationCenter::defaultCenter().postNotification(kNotificationLoginFinishedKey);
    // The notification only marks the screen. The reload happens when the view is hidden and shown
    // again.
    QVERIFY(screen->isNeedReload());
    screen->setViewVisible(false);
    screen->setViewVisible(true);
    QVERIFY(screen->currentRequest());
    QTRY_VERIFY(!screen->isNeedReload());

    // A broken reply keeps what is shown.
    TestServer broken;
    QVERIFY(broken.listen());
    // An HTML body with status 200 cannot be read as a profile.
    broken.route("GET", "/v2/user/~me", TestResponse::text("<html>oops</html>", 200));
    pointServiceAt(broken.url(QString()).toString());
    NotificationCenter::defaultCenter().postNotification(kNotificationLoginFinishedKey);
    screen->setViewVisible(false);
    screen->setViewVisible(true);
    QTRY_COMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Error);
    // The reload mark stays set after the failure, so the next showing tries again, and the old
    // name remains in the row.
    QVERIFY(screen->isNeedReload());
    QCOMPARE(rowValue(screen, SettingsDataSource::UserSection), user->name());
}

// The snapshot left by an account that was logged in before says nothing of this one: its name
// is not shown, nor its reminder; the profile is read again.
void tst_Settings::anotherAccountsSnapshotIsNotShown()
{
    logInWithReminders();
    VELSettings::sharedInstance().setNotificationType(VELSettings::kNotificationToday);
    // The snapshot's id, 2002, differs from the logged-in 1001, so it is ignored and a request is
    // made.
    QVERIFY(VELFileCache::saveMyProfileFileStr(R"({"id": "2002", "name": "上一个账号"})"));
    SettingsController *screen = showSettings();
    QVERIFY(screen->currentRequest());
    QVERIFY(!screen->isTableEnabled());
    QTRY_VERIFY(!screen->currentRequest());
    QCOMPARE(screen->profile()->identifier(), "1001");
    QVERIFY(!rowValue(screen, SettingsDataSource::UserSection).isEmpty());
    QCOMPARE(rowValue(screen, SettingsDataSource::UserSection), screen->profile()->name());
    QCOMPARE(VELUser::objectWithString(VELFileCache::myProfileFileStr())->identifier(), "1001");
    // The other account's reminder is forgotten: the row shows the value of a reminder never set.
    QCOMPARE(rowValue(screen, SettingsDataSource::NotificationSection), ls("lsNotifyOneDayBefore"));
}

// Another account logs in while the settings screen is open: the profile and reminder of the one
// before leave the screen at once, and the new account's profile is read.
void tst_Settings::loginAsAnotherAccountClearsTheOpenScreen()
{
    logInWithReminders();
    VELSettings::sharedInstance().setNotificationType(VELSettings::kNotificationToday);
    QVERIFY(VELFileCache::saveMyProfileFileStr(R"({"id": "1001", "name": "快照里的小明"})"));
    SettingsController *screen = showSettings();
    QVERIFY(!screen->currentRequest());
    QCOMPARE(rowValue(screen, SettingsDataSource::UserSection), "快照里的小明");
    QCOMPARE(rowValue(screen, SettingsDataSource::NotificationSection), ls("lsNotifyToday"));

    // Switches the stored account to id 2002 and updates the context without any network login, so
    // the notification arrives for a different account.
    VELOAuthStore &store = VELOAuthStore::sharedInstance();
    store.updateWithUserDefaults();
    store.setUserId(2002);
    store.save();
    AppContext::sharedInstance().updateContext();
    NotificationCenter::defaultCenter().postNotification(kNotificationLoginFinishedKey);
    // The clearing happens within the notification itself: no profile, no old name, the reminder
    // back to the value of a reminder never set, and a request started.
    QVERIFY(!screen->profile());
    QVERIFY(rowValue(screen, SettingsDataSource::UserSection) != u"快照里的小明");
    QCOMPARE(rowValue(screen, SettingsDataSource::NotificationSection), ls("lsNotifyOneDayBefore"));
    QVERIFY(screen->currentRequest());
    QTRY_VERIFY(!screen->currentRequest());
    QVERIFY(screen->profile());
}

void tst_Settings::statistics_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("label"); // null: nothing reported
    QTest::newRow("reminders") << "reminders"
                               << "ChangeNotificationType";
    QTest::newRow("reminders while they are off") << "reminders off"
                                                  << "ChangeNotificationType";
    QTest::newRow("Sina binding") << "sina"
                                  << "ChangeChangeAuthentificationStatus";
    QTest::newRow("feedback") << "feedback"
                              << "Feedback";
    QTest::newRow("about") << "about"
                           << "AboutUs";
    // A null label: opening the user row reports nothing.
    QTest::newRow("user name") << "user" << QString();
    QTest::newRow("logout") << "logout"
                            << "LogoutButton";
    QTest::newRow("review on the about screen") << "review"
                                                << "AppStoreReview";
}

// Each action of the settings screen reports itself once, under the settings page.
void tst_Settings::statistics()
{
    QFETCH(QString, action);
    QFETCH(QString, label);
    // The review and Sina rows hand URLs to the desktop: this one has no application to start.
    XdgTree desktop;
    QVERIFY(desktop.isValid());
    logInWithReminders();
    QVERIFY(VELFileCache::saveMyProfileFileStr(R"({"id": "1001", "name": "小明"})"));
    SettingsController *screen = showSettings();
    // Gathers, in order, the labels of every SettingsPage call. A call without a label counts as
    // an empty string.
    const auto reported = [] {
        QStringList labels;
        for (const VELAnalyticsSDK::Call &call : VELAnalyticsSDK::sharedInstance().calls()) {
            if (call.name == u"SettingsPage")
                labels << call.label.value_or(QString());
        }
        return labels;
    };
    const QStringList before = reported();
    if (action == u"reminders off")
        PushNotifications::instance().setEnabledRemoteNotificationTypes(PushNotifications::None);
    if (action.startsWith(u"reminders"))
        screen->selectRow(SettingsDataSource::NotificationSection, 0);
    else if (action == u"sina")
        screen->selectRow(SettingsDataSource::AuthentificationSection, 0);
    else if (action == u"feedback")
        screen->selectRow(SettingsDataSource::MoreSection, SettingsDataSource::FeedbackRow);
    else if (action == u"about")
        screen->selectRow(SettingsDataSource::MoreSection, SettingsDataSource::AboutRow);
    else if (action == u"user")
        screen->selectRow(SettingsDataSource::UserSection, 0);
    else if (action == u"logout")
        screen->logout();
    else if (action == u"review")
        AboutController().appStoreReview();
    else
        QFAIL("unknown action");
    // Only calls added after the action count, so earlier reports such as those from showing the
    // screen are excluded.
    const QStringList added = reported().mid(before.size());
    QCOMPARE(added, label.isNull() ? QStringList() : QStringList{ label });
}

void tst_Settings::reminderRow_data()
{
    QTest::addColumn<QString>("deviceToken");
    QTest::addColumn<int>("types");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("selectable");
    const int alert = PushNotifications::Alert;
    // No token, or no allowed types, turns the row into the enable prompt, unselectable. Otherwise
    // a stored 10 reads today, -1 one day before, 2 two days before, and any other value, here 7,
    // none.
    QTest::newRow("no token") << QString() << alert << 10 << ls("lsEnableNofification") << false;
    QTest::newRow("nothing allowed") << "a1b2" << 0 << 10 << ls("lsEnableNofification") << false;
    QTest::newRow("today") << "a1b2" << alert << 10 << ls("lsNotifyToday") << true;
    QTest::newRow("never set") << "a1b2" << alert << -1 << ls("lsNotifyOneDayBefore") << true;
    QTest::newRow("two days") << "a1b2" << alert << 2 << ls("lsNotifyTwoDaysBefore") << true;
    QTest::newRow("unknown value") << "a1b2" << alert << 7 << ls("lsNotifyNone") << true;
}

void tst_Settings::reminderRow()
{
    QFETCH(QString, deviceToken);
    QFETCH(int, types);
    QFETCH(int, stored);
    QFETCH(QString, value);
    QFETCH(bool, selectable);
    VELSettings::sharedInstance().setDeviceToken(deviceToken);
    VELSettings::sharedInstance().setNotificationType(stored);
    PushNotifications::instance().setEnabledRemoteNotificationTypes(
            PushNotifications::Types::fromInt(types));
    // Built without a screen, so the table comes from the stored settings alone.
    SettingsDataSource source(nullptr);
    const SettingsDataSource::Row row
            = source.table().at(SettingsDataSource::NotificationSection).at(0);
    QCOMPARE(row.value, value);
    // A selectable row also shows a disclosure arrow and no warning, and an unselectable row the
    // reverse.
    QCOMPARE(row.selectable, selectable);
    QCOMPARE(row.disclosure, selectable);
    QCOMPARE(row.warning, !selectable);
}

// Reminders, feedback and about each push their screen, with the tab bar hidden; the Sina row
// asks for the authorization, which is not there to open.
void tst_Settings::rowsOpenTheirScreens()
{
    logInWithReminders();
    QVERIFY(VELFileCache::saveMyProfileFileStr(R"({"id": "1001", "name": "小明"})"));
    SettingsController *screen = showSettings();
    NavigationController *tab = m_tabs->viewControllers().at(2);
    // Each entry holds the section, the row index and the class of the screen that row is expected
    // to push.
    const QList<std::tuple<int, int, const QMetaObject *>> rows{
        { SettingsDataSource::NotificationSection, 0,
          &NotificationFrequencyController::staticMetaObject },
        { SettingsDataSource::MoreSection, SettingsDataSource::FeedbackRow,
          &FeedbackController::staticMetaObject },
        { SettingsDataSource::MoreSection, SettingsDataSource::AboutRow,
          &AboutController::staticMetaObject },
    };
    for (const auto &[section, row, type] : rows) {
        screen->selectRow(section, row);
        // Depth 3: the tab's root, settings, and the pushed screen.
        QCOMPARE(tab->depth(), 3);
        QCOMPARE(tab->topController()->metaObject(), type);
        QVERIFY(tab->topController()->hidesBottomBarWhenPushed());
        // Popping without animation returns to settings for the next entry.
        tab->pop(false);
    }
    screen->selectRow(SettingsDataSource::UserSection, 0);
    // The user row pushes nothing, so the depth stays at 2.
    QCOMPARE(tab->depth(), 2);
    const SettingsDataSource::Row sina
            = screen->dataSource()->table().at(SettingsDataSource::AuthentificationSection).at(0);
    QCOMPARE(sina.badge, ls("lsUnauthentified"));
    QCOMPARE(sina.badgeColorKey, kColorSettingUnAuthStatusKey);
    // With no stored credential, the Sina row only shows the unauthenticated text as an overlay
    // and pushes nothing.
    screen->selectRow(SettingsDataSource::AuthentificationSection, 0);
    QCOMPARE(tab->depth(), 2);
    QCOMPARE(screen->overlayText(), ls("lsUnauthentified"));

    // With reminders off the row opens nothing.
    PushNotifications::instance().setEnabledRemoteNotificationTypes(PushNotifications::None);
    screen->selectRow(SettingsDataSource::NotificationSection, 0);
    QCOMPARE(tab->depth(), 2);
}

// The badge follows the stored Sina account; a bound one is unbound after a confirmation.
void tst_Settings::sinaBindingRow()
{
    logInWithReminders();
    QVERIFY(VELFileCache::saveMyProfileFileStr(R"({"id": "1001", "name": "小明"})"));
    SettingsController *screen = showSettings();
    const auto sinaRow = [screen] {
        return screen->dataSource()->table().at(SettingsDataSource::AuthentificationSection).at(0);
    };
    // A token that expired 10 s ago shows the expired badge. One valid for another day shows the
    // authenticated badge with its background key.
    SinaweiboCredential sina = SinaweiboAuthorization::storedCredential();
    sina.setAccessToken(QStringLiteral("2.00tok"), QDateTime::currentDateTime().addSecs(-10),
                        QStringLiteral("1904178193"));
    sina.save();
    QCOMPARE(sinaRow().badge, ls("lsExpired"));
    QCOMPARE(sinaRow().badgeColorKey, kColorSettingUnAuthStatusKey);
    sina.setAccessToken(QStringLiteral("2.00tok"), QDateTime::currentDateTime().addDays(1),
                        QStringLiteral("1904178193"));
    sina.save();
    QCOMPARE(sinaRow().badge, ls("lsAuthentified"));
    QCOMPARE(sinaRow().badgeBackgroundKey, kColorBGSettingAuthStatusKey);

    // Selecting a bound row raises the unbind alert on the tab bar. Button 0 cancels and button 1
    // confirms.
    screen->selectRow(SettingsDataSource::AuthentificationSection, 0);
    VELAlert *alert = screen->unbindAlert();
    QVERIFY(alert);
    QCOMPARE(m_tabs->currentAlert(), alert);
    QCOMPARE(alert->message(), ls("lsUnAuthentifyConfirm"));
    alert->press(0); // cancel keeps it
    QVERIFY(SinaweiboAuthorization::storedCredential().isValid());
    screen->selectRow(SettingsDataSource::AuthentificationSection, 0);
    // Created after the second selection, so only the unbinding is counted: exactly one table
    // change.
    QSignalSpy table(screen, &SettingsController::tableChanged);
    screen->unbindAlert()->press(1);
    QVERIFY(!SinaweiboAuthorization::storedCredential().isExisted());
    QCOMPARE(table.size(), 1);
    QCOMPARE(sinaRow().badge, ls("lsUnauthentified"));
}

void tst_Settings::neverSetReminderCountsAsOneDayBefore()
{
    // -1 is the value of a reminder never set. Of the four rows, the checked one is row 1, one day
    // before. Row 0 is today, which posts 10, and row 2 is the stored value 2.
    VELSettings::sharedInstance().setNotificationType(-1);
    NotificationFrequencyController screen;
    const QVariantList rows = screen.rows();
    QCOMPARE(rows.size(), 4);
    QCOMPARE(screen.checkedRow(), 1);
    QCOMPARE(rows.at(1).toMap().value("text").toString(), ls("lsNotifyOneDayBefore"));
    QVERIFY(rows.at(1).toMap().value("checked").toBool());
    for (int row : { 0, 2, 3 })
        QVERIFY(!rows.at(row).toMap().value("checked").toBool());
}

void tst_Settings::choosingTheCheckedValueSendsNothing()
{
    logInWithReminders();
    VELSettings::sharedInstance().setNotificationType(-1);
    // Showing the screen requests push registration once and starts reading the value from the
    // service.
    QSignalSpy registration(&PushNotifications::instance(),
                            &PushNotifications::registrationRequested);
    auto *screen = new NotificationFrequencyController;
    m_tabs->viewControllers().at(2)->push(screen, false);
    screen->setViewVisible(true);
    QCOMPARE(registration.size(), 1);
    QVERIFY(screen->currentRequest());
    QTRY_VERIFY(!screen->currentRequest());
    // The stand-in's value for the sample account is one day before; the checked row stays.
    QCOMPARE(VELSettings::sharedInstance().notificationType(), 1);
    QCOMPARE(screen->checkedRow(), 1);
    const qsizetype before = m_service.loggedRequests().size();
    // Choosing the row that is already checked starts no request and leaves the screen on top. The
    // request log is unchanged after 100 ms.
    screen->selectRow(1);
    QVERIFY(!screen->currentRequest());
    QVERIFY(screen->isTableEnabled());
    QTest::qWait(100);
    QCOMPARE(m_service.loggedRequests().size(), before);
    QCOMPARE(m_tabs->viewControllers().at(2)->topController(), screen);
}

void tst_Settings::choosingTodayPostsTen()
{
    logInWithReminders();
    QVERIFY(VELFileCache::saveMyProfileFileStr(R"({"id": "1001", "name": "小明"})"));
    SettingsController *settings = showSettings();
    settings->selectRow(SettingsDataSource::NotificationSection, 0);
    NavigationController *tab = m_tabs->viewControllers().at(2);
    auto *screen = qobject_cast<NotificationFrequencyController *>(tab->topController());
    QVERIFY(screen);
    // Settings is hidden and the reminder screen shown, as a push would do. The read then finishes
    // before a row is chosen.
    settings->setViewVisible(false);
    screen->setViewVisible(true);
    QTRY_VERIFY(!screen->currentRequest());
    // Choosing row 0 disables the table under a loading overlay. On success, the screen pops back
    // to depth 2, the stored value becomes 10, and settings shows the success text.
    screen->selectRow(0);
    QVERIFY(screen->currentRequest());
    QVERIFY(!screen->isTableEnabled());
    QCOMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Loading);
    QTRY_COMPARE(tab->depth(), 2);
    QCOMPARE(VELSettings::sharedInstance().notificationType(), 10);
    QCOMPARE(settings->overlayState(), EVBaseViewController::OverlayState::Success);
    QCOMPARE(settings->overlayText(), ls("lsSuccessChangeNotificationType"));
    QJsonObject posted;
    // The last POST in the log. The value travels in the query as notification_type=10, and the
    // body stays empty.
    for (const QJsonObject &request : m_service.loggedRequests()) {
        if (request.value("method").toString() == "POST")
            posted = request;
    }
    QCOMPARE(posted.value("path").toString(), "/v2/velari_event_app/notification_type");
    QCOMPARE(QUrlQuery(posted.value("query").toString()).queryItemValue("notification_type"), "10");
    QCOMPARE(posted.value("body").toString(), QString());
    // Kept by the service.
    const VELHttpRequest::Ptr reply = StandIn::get(VelariQueryPeople::queryForNotificationType());
    QCOMPARE(QJsonDocument::fromJson(reply->responseData())
                     .object()
                     .value("notification_type")
                     .toInt(),
             10);
    // Back on the settings screen the row says so, and the profile is read again.
    QVERIFY(settings->isViewVisible());
    QCOMPARE(rowValue(settings, SettingsDataSource::NotificationSection), ls("lsNotifyToday"));
    QTRY_VERIFY(!settings->currentRequest());
    QVERIFY(!settings->isNeedReload());
    const QList<QJsonObject> log = m_service.loggedRequests();
    // A /v2/user/ request at or after the POST shows that the profile was read again after the
    // change.
    QVERIFY(std::any_of(log.begin() + log.indexOf(posted), log.end(), [](const QJsonObject &r) {
        return r.value("path").toString().startsWith("/v2/user/");
    }));
}

void tst_Settings::refusedChangeKeepsTheValue()
{
    // A local server whose read returns 2 and whose change is refused with 503.
    TestServer server;
    QVERIFY(server.listen());
    server.route("GET", "/v2/velari_event_app/notification_type",
                 TestResponse::json(R"({"notification_type": 2})"));
    server.route("POST", "/v2/velari_event_app/notification_type",
                 TestResponse::text("<html>busy</html>", 503));
    pointServiceAt(server.url(QString()).toString());
    auto *screen = new NotificationFrequencyController;
    m_tabs->viewControllers().at(2)->push(screen, false);
    screen->setViewVisible(true);
    QTRY_VERIFY(!screen->currentRequest());
    QCOMPARE(VELSettings::sharedInstance().notificationType(), 2);
    QCOMPARE(screen->checkedRow(), 2);
    // Row 3 is refused: an error overlay, the table enabled again, the stored value still 2, and
    // the screen not popped.
    screen->selectRow(3);
    QTRY_COMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Error);
    QVERIFY(screen->isTableEnabled());
    QCOMPARE(VELSettings::sharedInstance().notificationType(), 2);
    QCOMPARE(m_tabs->viewControllers().at(2)->topController(), screen);

    // A reading that is not the service's value changes nothing either.
    server.route("GET", "/v2/velari_event_app/notification_type",
                 TestResponse::json(R"({"other": 1})"));
    // A reply without the notification_type key leaves the stored value at 2.
    screen->loadData();
    QTRY_VERIFY(!screen->currentRequest());
    QCOMPARE(VELSettings::sharedInstance().notificationType(), 2);
}

void tst_Settings::feedbackPrefix_data()
{
    QTest::addColumn<QString>("machine");
    QTest::addColumn<QString>("name");
    QTest::newRow("known") << "iPhone4,1"
                           << "iPhone 4GS";
    QTest::newRow("known iPad") << "iPad2,2"
                                << "iPad 2G (3G+Wifi)";
    QTest::newRow("unknown") << "x86_64"
                             << "x86_64";
    QTest::newRow("near miss") << "iPhone4,2"
                               << "iPhone4,2";
}

void tst_Settings::feedbackPrefix()
{
    QFETCH(QString, machine);
    QFETCH(QString, name);
    // prefixFor puts the version and OS in fixed places and maps a known machine id to its display
    // name. An unknown id, or one that only nearly matches, is kept as given.
    QCOMPARE(FeedbackController::prefixFor("1.2", "12", machine),
             "#LunaroiPhone版吐槽# v1.2/iOS12/" + name + "：");
}

void tst_Settings::feedbackCounter_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("counterVisible");
    QTest::addColumn<bool>("postEnabled");
    // The counter appears from 100 characters on, and posting is allowed up to 140. The counter
    // text is 140 minus the total, so 141 shows -1.
    QTest::newRow("99") << 99 << false << true;
    QTest::newRow("100") << 100 << true << true;
    QTest::newRow("140") << 140 << true << true;
    QTest::newRow("141") << 141 << true << false;
}

void tst_Settings::feedbackCounter()
{
    QFETCH(int, total);
    QFETCH(bool, counterVisible);
    QFETCH(bool, postEnabled);
    FeedbackController screen;
    screen.loadViewIfNeeded();
    // Nothing written, nothing to post.
    QVERIFY(!screen.rightButtonEnabled());
    // Text of spaces and newlines alone does not enable posting.
    screen.setText(QStringLiteral(" \n "));
    QVERIFY(!screen.rightButtonEnabled());
    // The prefix is measured in code points and is included in length(). For a total of 100 and a
    // prefix of p, the text holds 100 - p - 1 copies plus one emoji, 100 - p in all, so the length
    // is 100.
    const int prefix = int(screen.prefix().toUcs4().size());
    // Characters, not UTF-16 units: an emoji counts once.
    screen.setText(QString(total - prefix - 1, QChar(u'字')) + QStringLiteral("🙂"));
    QCOMPARE(screen.length(), total);
    QCOMPARE(screen.counterVisible(), counterVisible);
    QCOMPARE(screen.counterText(), QString::number(140 - total));
    QCOMPARE(screen.isOverLimit(), !postEnabled);
    QCOMPARE(screen.rightButtonEnabled(), postEnabled);
}

void tst_Settings::feedbackIsCutTo139Characters()
{
    logInWithReminders();
    QVERIFY(VELFileCache::saveMyProfileFileStr(R"({"id": "1001", "name": "小明"})"));
    SettingsController *settings = showSettings();
    settings->selectRow(SettingsDataSource::MoreSection, SettingsDataSource::FeedbackRow);
    NavigationController *tab = m_tabs->viewControllers().at(2);
    auto *screen = qobject_cast<FeedbackController *>(tab->topController());
    QVERIFY(screen);
    screen->loadViewIfNeeded();
    const int prefix = int(screen->prefix().toUcs4().size());
    // Prefix plus text makes 140 code points, still allowed. What is sent is one character
    // shorter: the final character is dropped, 139 in all.
    const QString text = QString(140 - prefix - 1, QChar(u'赞')) + QStringLiteral("!");
    screen->setText(text);
    QCOMPARE(screen->length(), 140);
    QVERIFY(screen->rightButtonEnabled());
    screen->triggerRightButton();
    QCOMPARE(screen->overlayText(), ls("lsLocaleSending"));
    QTRY_COMPARE(tab->depth(), 2);
    QCOMPARE(settings->overlayText(), ls("lsPostFeedbackSuccess"));

    const QString sent = screen->prefix() + text.chopped(1);
    // The post is the last logged request. Its form body is decoded fully before the text is
    // compared.
    const QJsonObject posted = m_service.loggedRequests().constLast();
    QCOMPARE(posted.value("path").toString(), "/brio/statuses/");
    const QUrlQuery form(posted.value("body").toString());
    QCOMPARE(form.queryItemValue("text", QUrl::FullyDecoded), sent);
    QCOMPARE(int(sent.toUcs4().size()), 139);
    // The service keeps it as sent.
    VELQuery timeline(QStringLiteral("/brio/statuses/user_timeline"));
    const QJsonArray statuses
            = QJsonDocument::fromJson(StandIn::get(timeline)->responseData()).array();
    QCOMPARE(statuses.first().toObject().value("text").toString(), sent);
}

void tst_Settings::refusedFeedbackStays_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // A 503, and a 200 whose body is not a status, both count as a refusal.
    QTest::newRow("503") << 503 << QByteArray("<html>busy</html>");
    QTest::newRow("200 that is no status") << 200 << QByteArray("<html>ok</html>");
}

// Nothing is announced, and the screen stays with its text.
void tst_Settings::refusedFeedbackStays()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    TestServer server;
    QVERIFY(server.listen());
    server.route("POST", "/brio/statuses/", TestResponse::text(body, status));
    pointServiceAt(server.url(QString()).toString());
    QObject observer;
    int sent = 0;
    // Counts post-feedback notifications, which must stay at zero.
    NotificationCenter::defaultCenter().addObserver(
            &observer, FeedbackController::kNotificationPostFeedbackKey,
            [&sent](const auto &) { ++sent; });
    auto *screen = new FeedbackController;
    NavigationController *tab = m_tabs->viewControllers().at(2);
    tab->push(screen, false);
    screen->loadViewIfNeeded();
    screen->setText(QStringLiteral("列表能按距离排序吗"));
    screen->post();
    QTRY_COMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Error);
    QCOMPARE(sent, 0);
    QCOMPARE(tab->topController(), screen);
    QCOMPARE(screen->text(), QStringLiteral("列表能按距离排序吗"));
    // The screen is left with no request pending.
    QVERIFY(!screen->currentRequest());
}

void tst_Settings::aboutTilesOpenTheirStorePages()
{
    XdgTree desktop;
    QVERIFY(desktop.isValid());
    // A recording handler for the appstream scheme in the temporary desktop tree captures opened
    // URLs instead of starting an application.
    const QString handler = desktop.addRecordingHandler(QStringLiteral("appstream"));
    AboutController screen;
    screen.loadViewIfNeeded();
    QCOMPARE(screen.title(), ls("lsAboutTitle"));
    const QList<AppView *> apps = screen.apps();
    // Seven tiles, four per row. The x centres step by 75 from 37.5, so index 3 sits at 262.5, and
    // the rows step by 95, so index 4 is at (37.5, 132.5) and index 6 at (187.5, 132.5).
    QCOMPARE(apps.size(), 7);
    QCOMPARE(apps.at(0)->center(), QPointF(37.5, 37.5));
    QCOMPARE(apps.at(3)->center(), QPointF(262.5, 37.5));
    QCOMPARE(apps.at(4)->center(), QPointF(37.5, 132.5));
    QCOMPARE(apps.at(6)->center(), QPointF(187.5, 132.5));
    QSet<QString> titles;
    for (const AppView *app : apps) {
        titles << app->title();
        QCOMPARE(app->storeUrl().scheme(), "appstream");
        // Each logo's path must name an existing resource once the leading colon is added.
        QVERIFY(QFile::exists(":" + app->logo().path()));
    }
    // Seven distinct titles, so no tile repeats another.
    QCOMPARE(titles.size(), 7);

    // Touching a tile opens a sheet on the tab bar with open and cancel. Pressing 0 opens that
    // tile's store URL.
    apps.at(2)->touch();
    QVERIFY(screen.openSheet());
    QCOMPARE(m_tabs->currentAlert(), screen.openSheet());
    QCOMPARE(screen.openSheet()->buttons(), QStringList({ ls("lsOpenAppStore"), ls("lsCancel") }));
    QCOMPARE(screen.currentAppStoreURL(), apps.at(2)->storeUrl());
    screen.openSheet()->press(0);
    QTRY_VERIFY(!XdgTree::recorded(handler).isEmpty());
    QCOMPARE(XdgTree::recorded(handler), apps.at(2)->storeUrl().toString());
    // Cancel opens nothing.
    apps.at(5)->touch();
    screen.openSheet()->press(1);
    // After 200 ms, the recorded URL is still the first tile's, so cancelling opened nothing.
    QTest::qWait(200);
    QCOMPARE(XdgTree::recorded(handler), apps.at(2)->storeUrl().toString());
}

void tst_Settings::reviewOpensOurPage()
{
    XdgTree desktop;
    QVERIFY(desktop.isValid());
    AboutController screen;
    // Without a software centre nothing opens, and the user may still be invited later.
    screen.appStoreReview();
    QCOMPARE(screen.overlayText(), ls("lsNoSoftwareCentreError"));
    QVERIFY(!VELSettings::sharedInstance().hasAppstoreReview());
    const QString handler = desktop.addRecordingHandler(QStringLiteral("appstream"));
    screen.appStoreReview();
    // The review mark is set only once a handler exists to open the page.
    QVERIFY(VELSettings::sharedInstance().hasAppstoreReview());
    QTRY_COMPARE(XdgTree::recorded(handler), "appstream://com.velari.events");
}

// Everything of the user goes, in one step, and the login screen comes up over the first tab's
// way back.
void tst_Settings::logout()
{
    logInWithReminders();
    VELSettings::sharedInstance().setNotificationType(10);
    // Four user caches are filled with the same JSON, so the logout can be shown to empty each of
    // them.
    for (auto save :
         { &VELFileCache::saveMyParticipateEventsFileStr, &VELFileCache::saveMyWishEventsFileStr,
           &VELFileCache::saveMyProfileFileStr, &VELFileCache::saveMyTicketsFileStr })
        QVERIFY(save(R"({"id": "1001", "name": "小明", "entries": []})"));
    SinaweiboCredential sina = SinaweiboAuthorization::storedCredential();
    sina.setAccessToken(QStringLiteral("2.00tok"), QDateTime::currentDateTime().addDays(1),
                        QStringLiteral("1904178193"));
    sina.save();
    QObject observer;
    int logouts = 0;
    NotificationCenter::defaultCenter().addObserver(&observer, kNotificationLogoutFinishedKey,
                                                    [&logouts](const auto &) { ++logouts; });
    SettingsController *screen = showSettings();
    NavigationController *tab = m_tabs->viewControllers().at(2);
    QCOMPARE(tab->depth(), 2);
    // The logout completes within this call: exactly one notification, the Sina credential
    // removed, the token empty, and the service back to the http base URL given for false. The
    // reminder is reset and the caches are emptied.
    screen->logout();

    QCOMPARE(logouts, 1);
    QVERIFY(!SinaweiboAuthorization::storedCredential().isExisted());
    QVERIFY(VELOAuthStore::sharedInstance().accessToken().isEmpty());
    QVERIFY(!VELService::sharedInstance().isValid());
    QCOMPARE(VELService::sharedInstance().apiBaseUrlString(), VELHosts::apiBaseUrlString(false));
    QVERIFY(VELService::sharedInstance().apiBaseUrlString().startsWith("http://"));
    QCOMPARE(VELSettings::sharedInstance().notificationType(),
             VELSettings::kNotificationOneDayBefore);
    for (auto read :
         { &VELFileCache::myParticipateEventsFileStr, &VELFileCache::myWishEventsFileStr,
           &VELFileCache::myProfileFileStr, &VELFileCache::myTicketsFileStr })
        QVERIFY(read().isEmpty());
    // The tab pops to its root, and the login screen is presented modally with back-to-hot set
    // through the presenter.
    QCOMPARE(tab->depth(), 1);
    QVERIFY(m_tabs->modalController());
    auto *login = qobject_cast<LoginController *>(m_tabs->modalController()->rootController());
    QVERIFY(login);
    QVERIFY(login->isBackToHotWhenDismiss());
}

QTEST_MAIN(tst_Settings)
#include "tst_settings.moc"
