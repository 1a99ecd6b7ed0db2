/*
 * Tests LoginController, the modal login screen, against m_service (started once), with a fresh
 * TestHome and a three-tab TabBarController for each test. Most tests call the controller's
 * methods directly: they fill the fields, log in, cancel or dismiss, then read the overlay, the
 * alert, the OAuth store, the settings, the file cache and the notifications posted. The animator
 * is manual, so anything that waits on a dismiss animation only happens at Animator::runAll; tests
 * use this to check that a notification comes after the screen has gone, and how many times.
 * Data-driven tests take their rows from the matching _data slot.
 */
#include "StandIn.h"
#include "TestHome.h"
#include "TestServer.h"
#include "account/AboutController.h"
#include "account/LoginController.h"
#include "account/WebViewController.h"
#include "api/VELHosts.h"
#include "api/VELOAuthStore.h"
#include "api/VELService.h"
#include "platform/LocalizedStrings.h"
#include "platform/NotificationCenter.h"
#include "platform/PushNotifications.h"
#include "platform/Reachability.h"
#include "shell/Animator.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/NotificationNames.h"
#include "shell/TabBarController.h"
#include "stat/VELMobileStatImp.h"
#include "storage/AppContext.h"
#include "storage/VELFileCache.h"
#include "storage/VELSettings.h"
#include "theme/VELSkinKeys.h"

#include <QDesktopServices>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Receives the URLs the application hands to the system browser.
class Browser : public QObject
{
    Q_OBJECT
public:
    // Every URL handed over, in order; registrationPage expects none.
    QList<QUrl> opened;
public slots:
    // Must be a slot named open, since QDesktopServices::setUrlHandler calls the handler by that
    // method name.
    void open(const QUrl &url) { opened << url; }
};

class tst_Login : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void goodLogin();
    void wrongPassword();
    void anotherAccountsFilesAreForgotten_data();
    void anotherAccountsFilesAreForgotten();
    void localChecks_data();
    void localChecks();
    void domainCompletion_data();
    void domainCompletion();
    void choosingASuggestion();
    void cancelWithBackToHot();
    void everyEndWithoutALoginCancels_data();
    void everyEndWithoutALoginCancels();
    void loginNameFillsTheAccount();
    void registrationPage();
    void logoOpensAbout();
    void cancelWhileLoggingInChangesNothing();
    void oneLoginScreenAtATime();

private:
    // Defaults: no return to the first tab on dismiss, and no account name passed in.
    LoginController *show(bool backToHot = false, const QString &name = QString());

    // Started once without a request log; configureClient points the client at it in each init.
    StandIn m_service;
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TabBarController> m_tabs;
};

void tst_Login::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorOutput()));
}

void tst_Login::init()
{
    m_home = std::make_unique<TestHome>();
    m_service.configureClient();
    // Reachable by default; localChecks switches to no network.
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    Animator::setManual(true);
    // Three tabs, so cancelWithBackToHot can select tabs 2 and 1 and observe the return to tab 0.
    m_tabs = std::make_unique<TabBarController>(QList<TabBarController::Tab>{
            { new EVBaseViewController, "A", kImageTabbarHotKey },
            { new EVBaseViewController, "B", kImageTabbarCategoryKey },
            { new EVBaseViewController, "C", kImageTabbarMyEventKey } });
    // The factory needs the tab bar to present the login when called with a null parent, as
    // loginNameFillsTheAccount does.
    EVControllerFactory::sharedInstance().setTabBarController(m_tabs.get());
}

void tst_Login::cleanup()
{
    Animator::setManual(false);
    m_tabs.reset();
    // Waits for queued statistics requests before the home is reset, so none outlives the test's
    // storage.
    VELMobileStatImp::sharedInstance().waitForNetworkQueue();
    m_home.reset();
}

LoginController *tst_Login::show(bool backToHot, const QString &name)
{
    return LoginController::showModal(m_tabs.get(), name, backToHot);
}

void tst_Login::goodLogin()
{
    QObject observer;
    int finished = 0;
    NotificationCenter::defaultCenter().addObserver(&observer,
                                                    LoginController::kNotificationLoginFinishedKey,
                                                    [&finished](const auto &) { ++finished; });
    // Counts push-registration requests; a successful login must ask exactly once.
    QSignalSpy push(&PushNotifications::instance(), &PushNotifications::registrationRequested);
    AppContext::sharedInstance().updateContext(); // as the launch left it: nobody logged in
    QCOMPARE(AppContext::sharedInstance().userId(), qint64(0));
    LoginController *login = show();
    // showModal presents a navigation stack whose root is the login screen.
    QCOMPARE(m_tabs->modalController()->rootController(), login);
    login->setAccount("xiaoming@velari.com");
    login->setPassword("velari2026");
    login->login();
    // Loading shows at once, before any reply arrives.
    QCOMPARE(login->overlayState(), EVBaseViewController::OverlayState::Loading);
    QCOMPARE(login->overlayText(), LocalizedStrings::text("lsLocalePromptLogining"));

    // The modal disappears only on success; QTRY waits for the asynchronous reply.
    QTRY_VERIFY(!m_tabs->modalController());
    VELOAuthStore &store = VELOAuthStore::sharedInstance();
    QVERIFY(!store.accessToken().isEmpty());
    QCOMPARE(store.userId(), qint64(1001));
    // After login the API base switches to the secure variant (the true argument), which must be
    // https.
    QCOMPARE(VELService::sharedInstance().apiBaseUrlString(), VELHosts::apiBaseUrlString(true));
    QVERIFY(VELService::sharedInstance().apiBaseUrlString().startsWith("https://"));
    QCOMPARE(VELSettings::sharedInstance().username(), "xiaoming@velari.com");
    // The statistics layer keeps the id as a string, "1001" for user 1001.
    QCOMPARE(VELMobileStatImp::sharedInstance().userid(), "1001");
    // The user's lists are asked for by this id, whichever screen heard of the login.
    QCOMPARE(AppContext::sharedInstance().userId(), qint64(1001));
    QCOMPARE(push.count(), 1);
    // Posted once, after the screen went.
    QCOMPARE(finished, 0);
    // Finishes the dismissal; only then is the finished notification posted, exactly once.
    Animator::runAll();
    QCOMPARE(finished, 1);
}

void tst_Login::anotherAccountsFilesAreForgotten_data()
{
    QTest::addColumn<qint64>("before"); // who was logged in here before the sample user
    QTest::newRow("another account") << qint64(2002);
    QTest::newRow("the same account") << qint64(1001);
}

// What is kept of one account (profile, lists, tickets, reminder) is not shown to another that
// logs in after it; the same account logging in again keeps his.
void tst_Login::anotherAccountsFilesAreForgotten()
{
    QFETCH(qint64, before);
    VELOAuthStore &store = VELOAuthStore::sharedInstance();
    // Loads the store, stamps it with the earlier user's id and saves it, as if that user had
    // logged in here; updateContext makes AppContext agree.
    store.updateWithUserDefaults();
    store.setUserId(before);
    store.save();
    AppContext::sharedInstance().updateContext();
    const QString profile = QStringLiteral(R"({"id": "%1", "name": "快照"})").arg(before);
    const QString list = QStringLiteral(R"([{"id": "7"}])");
    QVERIFY(VELFileCache::saveMyProfileFileStr(profile));
    QVERIFY(VELFileCache::saveMyParticipateEventsFileStr(list));
    QVERIFY(VELFileCache::saveMyWishEventsFileStr(list));
    QVERIFY(VELFileCache::saveMyTicketsFileStr(list));
    // A non-default reminder, so the test can see whether it survives the login.
    VELSettings::sharedInstance().setNotificationType(VELSettings::kNotificationToday);

    LoginController *login = show();
    login->setAccount("xiaoming@velari.com");
    login->setPassword("velari2026");
    login->login();
    QTRY_VERIFY(!m_tabs->modalController());
    QCOMPARE(store.userId(), qint64(1001));
    // The service answers the sample login as user 1001. With an earlier user 2002, every cached
    // file reads back empty and the reminder is no longer Today; with 1001, all of it is kept.
    const bool kept = before == 1001;
    QCOMPARE(VELFileCache::myProfileFileStr(), kept ? profile : QString());
    QCOMPARE(VELFileCache::myParticipateEventsFileStr(), kept ? list : QString());
    QCOMPARE(VELFileCache::myWishEventsFileStr(), kept ? list : QString());
    QCOMPARE(VELFileCache::myTicketsFileStr(), kept ? list : QString());
    QCOMPARE(VELSettings::sharedInstance().notificationType() == VELSettings::kNotificationToday,
             kept);
}

void tst_Login::wrongPassword()
{
    LoginController *login = show();
    login->setAccount("xiaoming@velari.com");
    login->setPassword("wrong-password");
    login->login();
    // The bad password fails at the server, asynchronously, so the test waits for the error
    // overlay.
    QTRY_COMPARE(login->overlayState(), EVBaseViewController::OverlayState::Error);
    QCOMPARE(login->overlayText(), LocalizedStrings::text("lsOAuthErrorUsernamePasswordMismatch"));
    // The screen stays, with both fields untouched, so the user can correct them.
    QCOMPARE(m_tabs->modalController()->rootController(), login);
    QCOMPARE(login->account(), "xiaoming@velari.com");
    QCOMPARE(login->password(), "wrong-password");
    QVERIFY(VELOAuthStore::sharedInstance().accessToken().isEmpty());
}

void tst_Login::localChecks_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message"); // empty: accepted

    QTest::newRow("empty account") << ""
                                   << "secret"
                                   << "lsLocaleErrorLoginNeedEmailOrPhone";
    QTest::newRow("@ first") << "@velari.com"
                             << "secret"
                             << "lsLocaleErrorLoginNeedEmailOrPhone";
    QTest::newRow("@ last") << "xiaoming@"
                            << "secret"
                            << "lsLocaleErrorLoginNeedEmailOrPhone";
    QTest::newRow("no @, not a number") << "xiaoming"
                                        << "secret"
                                        << "lsLocaleErrorLoginNeedEmailOrPhone";
    QTest::newRow("empty password") << "a@b"
                                    << ""
                                    << "lsLocaleErrorLoginNoPassword";
    // The shortest password accepted is four characters: abc (3) is rejected, abcd (4) passes. An
    // account passes with an @ that is neither first nor last, or when it is all digits.
    QTest::newRow("3 characters") << "a@b"
                                  << "abc"
                                  << "lsLocaleErrorLoginPasswordInvalid";
    QTest::newRow("4 characters") << "a@b"
                                  << "abcd"
                                  << "";
    QTest::newRow("phone number") << "13800138000"
                                  << "abcd"
                                  << "";
}

void tst_Login::localChecks()
{
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(QString, message);

    // With no network, accepted input stops at the connection message, which tells a local refusal
    // apart from one by the server.
    Reachability::sharedInstance().setOverride(Reachability::Status::NotReachable);
    LoginController *login = show();
    login->setAccount(account);
    login->setPassword(password);
    login->login();
    if (message.isEmpty()) {
        QVERIFY(!m_tabs->currentAlert());
        // Past the checks: without a network it stops at the connection message, sending nothing.
        QCOMPARE(login->overlayText(), LocalizedStrings::text("lsConnectionFailureError"));
        return;
    }
    VELAlert *alert = m_tabs->currentAlert();
    QVERIFY(alert);
    QCOMPARE(alert->title(), LocalizedStrings::text("lsLocaleErrorLoginFailTitle"));
    // Keys are ASCII, so toLatin1 gives the char pointer that LocalizedStrings::text takes.
    QCOMPARE(alert->message(), LocalizedStrings::text(message.toLatin1().constData()));
    QCOMPARE(alert->buttons(), QStringList{ LocalizedStrings::text("lsConfirm") });
    // A refusal at the local checks never shows the loading overlay.
    QCOMPARE(login->overlayState(), EVBaseViewController::OverlayState::Hidden);
}

void tst_Login::domainCompletion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("domains");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("visible");

    // The rows column is capped at 3 and never below 1: four matches give 3 rows, two give 2, none
    // gives 1 with the list hidden.
    QTest::newRow("just @") << "xiaoming@" << LoginController::elementsArray().mid(0, 4) << 3
                            << true;
    // Matching is by substring, not prefix: sina also finds vip.sina.com.
    QTest::newRow("sina") << "li@sina"
                          << QStringList({ "sina.com", "sina.cn", "vip.sina.com", "sina.com.cn" })
                          << 3 << true;
    // Case-insensitive: GMAIL finds gmail.com.
    QTest::newRow("upper case typed") << "li@GMAIL" << QStringList({ "gmail.com" }) << 1 << true;
    QTest::newRow("nothing matches") << "li@zzz" << QStringList() << 1 << false;
    // Only the text between the first and the second @ is matched: 126 finds 126.com and
    // vip.126.com.
    QTest::newRow("second @ ignored")
            << "li@126@qq" << QStringList({ "126.com", "vip.126.com" }) << 2 << true;
    QTest::newRow("no @ yet") << "li" << QStringList() << 1 << false;
    // An entry typed out is not offered again, and the list closes.
    QTest::newRow("an entry typed out")
            << "li@163.com" << QStringList({ "vip.163.com" }) << 1 << false;
    QTest::newRow("an entry in capitals")
            << "li@QQ.COM" << QStringList({ "vip.qq.com" }) << 1 << false;
    QTest::newRow("the only entry typed out") << "li@gmail.com" << QStringList() << 1 << false;
    QTest::newRow("an entry, then a second @")
            << "li@163.com@" << QStringList({ "163.com", "vip.163.com" }) << 2 << true;
}

void tst_Login::domainCompletion()
{
    QFETCH(QString, text);
    QFETCH(QStringList, domains);
    QFETCH(int, rows);
    QFETCH(bool, visible);

    // The domain table holds exactly 36 entries, and the set check proves none repeats.
    QCOMPARE(LoginController::elementsArray().size(), 36);
    QCOMPARE(QSet<QString>(LoginController::elementsArray().cbegin(),
                           LoginController::elementsArray().cend())
                     .size(),
             36);
    LoginController *login = show();
    login->accountEdited(text);
    QCOMPARE(login->account(), text);
    QCOMPARE(login->autoCompleteArray(), domains);
    QCOMPARE(login->suggestionsVisible(), visible);
    QCOMPARE(login->suggestionRows(), rows);
    // Whatever was typed is never offered back, in any letter case.
    QVERIFY(!login->suggestions().contains(text, Qt::CaseInsensitive));
    if (!domains.isEmpty())
        QCOMPARE(login->suggestions().first(), text.section('@', 0, 0) + '@' + domains.first());
}

void tst_Login::choosingASuggestion()
{
    LoginController *login = show();
    // A partial domain suffices; its first match is 163.com.
    login->accountEdited("lily@16");
    QCOMPARE(login->suggestions().first(), "lily@163.com");
    // Choosing fills the account, moves focus to the password and closes the list.
    login->chooseSuggestion(0);
    QCOMPARE(login->account(), "lily@163.com");
    QCOMPARE(login->focusedField(), LoginController::Field::Password);
    QVERIFY(!login->suggestionsVisible());
}

void tst_Login::cancelWithBackToHot()
{
    QObject observer;
    int finished = 0;
    int cancelled = 0;
    NotificationCenter::defaultCenter().addObserver(&observer,
                                                    LoginController::kNotificationLoginFinishedKey,
                                                    [&finished](const auto &) { ++finished; });
    NotificationCenter::defaultCenter().addObserver(&observer, kNotificationLoginCancelledKey,
                                                    [&cancelled](const auto &) { ++cancelled; });
    // Starts on tab 2, so a return to tab 0 on cancel is visible.
    m_tabs->setSelectedIndex(2);
    LoginController *login = show(true);
    QCOMPARE(login->leftButtonImage(), kImageNavbarCancelButtonKey);
    login->triggerLeftButton();
    QCOMPARE(m_tabs->selectedIndex(), 0);
    QVERIFY(!m_tabs->modalController());
    // Cancelling posts the cancelled notification once and the finished one never.
    Animator::runAll();
    QCOMPARE(finished, 0);
    // Whoever waited for the login hears that it will not come.
    QCOMPARE(cancelled, 1);

    // Without the flag the tab stays.
    m_tabs->setSelectedIndex(1);
    // Without back-to-hot, dismissing leaves the selected tab alone.
    show(false)->dismissLoginController();
    QCOMPARE(m_tabs->selectedIndex(), 1);
}

enum class LoginEnd { CancelButton, DismissedByAnother, Destroyed, LoggedIn };
// Registered as a metatype so a QTest data column can hold LoginEnd.
Q_DECLARE_METATYPE(LoginEnd)

void tst_Login::everyEndWithoutALoginCancels_data()
{
    QTest::addColumn<LoginEnd>("end");
    QTest::addColumn<int>("cancellations");
    QTest::newRow("cancel button") << LoginEnd::CancelButton << 1;
    QTest::newRow("dismissed by another screen") << LoginEnd::DismissedByAnother << 1;
    QTest::newRow("gone with its window") << LoginEnd::Destroyed << 1;
    QTest::newRow("logged in") << LoginEnd::LoggedIn << 0;
}

// However the login screen goes without a login, whoever waited hears it once, and only then.
void tst_Login::everyEndWithoutALoginCancels()
{
    QFETCH(LoginEnd, end);
    QFETCH(int, cancellations);
    QObject observer;
    int cancelled = 0;
    NotificationCenter::defaultCenter().addObserver(&observer, kNotificationLoginCancelledKey,
                                                    [&cancelled](const auto &) { ++cancelled; });
    // A QPointer, so the test can see the screen being deleted however it ended.
    QPointer<LoginController> login = show();
    switch (end) {
    case LoginEnd::CancelButton: login->triggerLeftButton(); break;
    case LoginEnd::DismissedByAnother: m_tabs->dismissModal(); break;
    case LoginEnd::Destroyed:
        // The factory's pointer is cleared first, so it never refers to the destroyed tab bar.
        EVControllerFactory::sharedInstance().setTabBarController(nullptr);
        m_tabs.reset();
        break;
    case LoginEnd::LoggedIn:
        login->setAccount("xiaoming@velari.com");
        login->setPassword("velari2026");
        login->login();
        QTRY_VERIFY(!m_tabs->modalController());
        break;
    }
    // In the Destroyed case m_tabs is null, and the short-circuit skips the modal check.
    QVERIFY(!m_tabs || !m_tabs->modalController());
    // Every path, including a successful login, must delete the screen.
    QTRY_VERIFY(login.isNull());
    Animator::runAll();
    QCOMPARE(cancelled, cancellations);
}

void tst_Login::loginNameFillsTheAccount()
{
    // The activation hand-off's alias, through the factory's presenter.
    EVControllerFactory::sharedInstance().setLoginPresenter(
            [](TabBarController *parent, bool backToHot, const QString &name) {
                // An empty name takes the overload without a name, so the account falls back to
                // the saved user name.
                if (name.isEmpty())
                    LoginController::showModal(parent, backToHot);
                else
                    LoginController::showModal(parent, name, backToHot);
            });
    // With a null parent the login still appears on m_tabs, the tab bar given to the factory in
    // init.
    EVControllerFactory::popLogoutControllerWithParentController(nullptr,
                                                                 QStringLiteral("li ming"));
    auto *login = qobject_cast<LoginController *>(m_tabs->modalController()->rootController());
    QVERIFY(login);
    QCOMPARE(login->account(), "li ming");
    login->dismissLoginController();

    // Otherwise the saved user name.
    VELSettings::sharedInstance().setUsername("lily@velari.com");
    // The bool overload passes no name and asks for a return to the first tab on dismiss.
    EVControllerFactory::popLogoutControllerWithParentController(nullptr, true);
    login = qobject_cast<LoginController *>(m_tabs->modalController()->rootController());
    QCOMPARE(login->account(), "lily@velari.com");
    QVERIFY(login->isBackToHotWhenDismiss());
    // An empty presenter, so the custom one does not carry into later tests.
    EVControllerFactory::sharedInstance().setLoginPresenter({});
}

// The logo opens the about screen in the login screen's own stack.
void tst_Login::logoOpensAbout()
{
    // Lets touchLogo obtain an AboutController from the factory.
    EVControllerFactory::sharedInstance().registerScreen(QStringLiteral("aboutController"),
                                                         [] { return new AboutController; });
    LoginController *login = show();
    NavigationController *stack = m_tabs->modalController();
    login->touchLogo();
    QCOMPARE(stack->depth(), 2);
    QVERIFY(qobject_cast<AboutController *>(stack->topController()));
    // The about screen hides the tab bar while it is pushed.
    QVERIFY(stack->topController()->hidesBottomBarWhenPushed());
    // Only from the top: a second tap while it comes in pushes nothing more.
    login->touchLogo();
    QCOMPARE(stack->depth(), 2);
}

// The registration page opens in the application, in the login screen's own stack, never in the
// system's browser.
void tst_Login::registrationPage()
{
    EVControllerFactory::sharedInstance().registerWebViewScreen(
            [](const QUrl &url, bool moveDown) { return new WebViewController(url, moveDown); });
    Browser browser;
    // Any attempt to open an http or https URL externally is caught by Browser::open instead of
    // reaching a real browser.
    QDesktopServices::setUrlHandler("http", &browser, "open");
    QDesktopServices::setUrlHandler("https", &browser, "open");
    LoginController *login = show();
    NavigationController *stack = m_tabs->modalController();
    QSignalSpy pushed(stack, &NavigationController::pushed);
    login->userRegister();
    // Unset before any assertion, so a failing check cannot leave handlers pointing at the
    // destroyed Browser.
    QDesktopServices::unsetUrlHandler("http");
    QDesktopServices::unsetUrlHandler("https");
    QCOMPARE(browser.opened.size(), 0);

    QCOMPARE(stack->depth(), 2);
    auto *web = qobject_cast<WebViewController *>(stack->topController());
    QVERIFY(web);
    QCOMPARE(web->title(), LocalizedStrings::text("lsRegister"));
    QVERIFY(web->isPopMoveDownType());
    QCOMPARE(pushed.count(), 1);
    // The second argument of pushed is the transition; the page comes in from the top.
    QCOMPARE(pushed.first().at(1).value<NavigationController::Transition>(),
             NavigationController::Transition::MoveInFromTop);
    const QUrl page = web->requestURL();
    QCOMPARE(page.path(), "/accounts/app/main");
    // The exact query, including the scheme that brings the user back to the app.
    QCOMPARE(page.query(), "schema=velarilocation&app_name=Lunaro");
    // The page must sit under the secure web base URL.
    QCOMPARE(page.toString().left(VELHosts::secureWebBaseUrlString().size()),
             VELHosts::secureWebBaseUrlString());

    // Its back arrow goes down to the login form.
    QSignalSpy popped(stack, &NavigationController::poppedTo);
    web->navigatationDidBack();
    QCOMPARE(popped.count(), 1);
    // Going back reveals the form downwards, mirroring the push.
    QCOMPARE(popped.first().at(1).value<NavigationController::Transition>(),
             NavigationController::Transition::RevealFromBottom);
    QCOMPARE(stack->topController(), login);
    // The same modal stack stays up; only the web page left it.
    QCOMPARE(m_tabs->modalController(), stack);
}

// The user gives up while the password is being checked: the reply that comes anyway must not log
// him in behind his back.
void tst_Login::cancelWhileLoggingInChangesNothing()
{
    QTemporaryDir certificates;
    const QString certificate = certificates.filePath("service.pem");
    // A self-signed certificate, so the slow server can serve TLS that the client is told to
    // accept.
    QVERIFY(TestServer::makeSelfSignedCertificate(certificate,
                                                  certificates.filePath("service.key")));
    TestServer slow;
    QVERIFY(slow.listenTls(certificate, certificates.filePath("service.key")));
    TestResponse tokens
            = TestResponse::json(R"({"access_token":"late","refresh_token":"late-refresh",
                                                "expires_in":604800,"velari_user_id":1001})");
    // The token reply arrives 400 ms after the request, leaving time to cancel first.
    tokens.delayMs = 400;
    slow.route("POST", "/service/auth2/token", tokens);
    // Keeps the current web base, sends the second host (where the token endpoint lives) to the
    // slow server, and trusts its certificate.
    VELHosts::setOverride(VELHosts::webBaseUrlString(), slow.url(QString()).toString(),
                          certificate);
    QObject observer;
    int finished = 0;
    NotificationCenter::defaultCenter().addObserver(&observer,
                                                    LoginController::kNotificationLoginFinishedKey,
                                                    [&finished](const auto &) { ++finished; });

    LoginController *login = show();
    login->setAccount("xiaoming@velari.com");
    login->setPassword("velari2026");
    login->login();
    // Waits until the request has reached the server, so the dismissal happens while the reply is
    // still pending.
    QTRY_COMPARE(slow.requestCount(), 1);
    login->dismissLoginController();
    QVERIFY(!m_tabs->modalController());

    QTest::qWait(700); // past the reply's delay
    Animator::runAll();
    // The late reply leaves no token, no saved user name and no finished notification.
    QVERIFY(VELOAuthStore::sharedInstance().accessToken().isEmpty());
    QVERIFY(VELSettings::sharedInstance().username().isEmpty());
    QCOMPARE(finished, 0);
}

// A second request for the login screen (another failed request, an activation link) goes to the
// one on screen.
void tst_Login::oneLoginScreenAtATime()
{
    LoginController *first = show();
    first->setPassword("typed");
    // The second call returns the screen already shown: it takes the new account and the
    // back-to-hot flag and keeps the password typed so far.
    LoginController *second = show(true, QStringLiteral("lily@velari.com"));
    QCOMPARE(second, first);
    QCOMPARE(first->account(), QStringLiteral("lily@velari.com"));
    QCOMPARE(first->password(), QStringLiteral("typed"));
    QVERIFY(first->isBackToHotWhenDismiss());

    first->dismissLoginController();
    // One dismissal removes the single screen, so no second modal remains underneath.
    QVERIFY(!m_tabs->modalController());
}

QTEST_MAIN(tst_Login)
#include "tst_login.moc"
