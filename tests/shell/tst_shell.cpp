/*
 * Unit-tests, without a window: EVBaseViewController's error handling, location check, overlay and
 * banner timing; TabBarController's navigation, modals and alerts; and EVControllerFactory's
 * screen creation. init gives each test a fresh TestHome, manual animation and a stored Sina
 * credential, so the error table can see which errors remove it. Timed effects are run by hand
 * with Animator::runNext and runAll, and the delays runNext returns are compared with the expected
 * timings.
 */
#include "TestHome.h"
#include "api/VELEvent.h"
#include "api/VELHttpRequest.h"
#include "platform/LocalizedStrings.h"
#include "sharing/SinaweiboAuthorization.h"
#include "shell/Animator.h"
#include "shell/EVControllerFactory.h"
#include "shell/TabBarController.h"
#include "storage/AppContext.h"
#include "theme/VELSkinKeys.h"

#include <QSignalSpy>
#include <QTest>

class tst_Shell : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void errorTable_data();
    void errorTable();
    void noErrorShowsNothing();
    void locationCheck_data();
    void locationCheck();
    void overlayStatesHideThemselves();
    void countBannerTimings();
    void navigationStack();
    void screensAppearAndDisappear();
    void alertButtonIndices();
    void factoryContexts();

private:
    std::unique_ptr<TestHome> m_home;
};

void tst_Shell::init()
{
    m_home = std::make_unique<TestHome>();
    Animator::setManual(true);
    // A bound Sina account, which some errors forget.
    SinaweiboCredential sina = SinaweiboAuthorization::storedCredential();
    // The expiry is set a day ahead of now.
    sina.setAccessToken(QStringLiteral("2.00tok"), QDateTime::currentDateTime().addDays(1),
                        QStringLiteral("1904178193"));
    sina.save();
}

void tst_Shell::cleanup()
{
    Animator::setManual(false);
    m_home.reset();
}

void tst_Shell::errorTable_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message"); // empty: the login screen instead
    QTest::addColumn<int>("sinaInvalidations");

    // Domains come from the classes' own constants.
    const QString location = EVBaseViewController::kLocationErrorDomain;
    const QString http = VELHttpRequest::kErrorDomain;
    const QString oauth = VELHttpRequest::kOAuthErrorDomain;
    const QString sina = EVBaseViewController::kSinaErrorDomain;
    QTest::newRow("location denied") << location << 1 << "lsCLErrorDenied" << 0;
    QTest::newRow("location network") << location << 2 << "lsCLErrorNetwork" << 0;
    QTest::newRow("location other") << location << 0 << "lsCLErrorUnknowLocation" << 0;
    // This error leads to the login screen instead of a message, as do the OAuth token codes
    // below.
    QTest::newRow("authentication needed") << http << 3 << "" << 0;
    QTest::newRow("timed out") << http << 2 << "lsRequestTimedOutError" << 0;
    QTest::newRow("connection failure") << http << 1 << "lsConnectionFailureError" << 0;
    QTest::newRow("other transport") << http << 4 << "lsHttpError" << 0;
    for (int code : { 103, 106, 108, 109, 119, 123 })
        QTest::addRow("token %d", code) << oauth << code << "" << 0;
    QTest::newRow("redirect uri") << oauth << 107 << "lsOAuthErrorInvalidRequestUri" << 0;
    QTest::newRow("password mismatch")
            << oauth << 120 << "lsOAuthErrorUsernamePasswordMismatch" << 0;
    QTest::newRow("invalid user") << oauth << 121 << "lsOAuthErrorInvalidUser" << 0;
    QTest::newRow("blocked") << oauth << 122 << "lsOAuthErrorUserHasBlocked" << 0;
    QTest::newRow("other oauth") << oauth << 1000 << "lsOAuthError" << 0;
    // Only these Sina codes both show the expiry message and remove the stored credential, counted
    // as one invalidation.
    for (int code : { 21315, 21327, 21332 })
        QTest::addRow("sina %d", code) << sina << code << "lsSinaweiboKeyExpired" << 1;
    // Another Sina code shows a message but keeps the credential.
    QTest::newRow("sina other") << sina << 21316 << "lsUnknowError" << 0;
    QTest::newRow("service") << VELHttpRequest::kVelariErrorDomain << 0 << "lsOtherError" << 0;
    // An unknown domain falls back to the unknown-error message.
    QTest::newRow("any other domain") << "SomeDomain" << 5 << "lsUnknowError" << 0;
}

void tst_Shell::errorTable()
{
    QFETCH(QString, domain);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(int, sinaInvalidations);

    EVBaseViewController screen;
    // The factory's login count is shared across tests, so the test compares the difference before
    // and after the call.
    const int loginsBefore = EVControllerFactory::sharedInstance().lastLoginRequest().count;
    screen.handleError(VELError{ domain, code, {} });
    const int logins
            = EVControllerFactory::sharedInstance().lastLoginRequest().count - loginsBefore;
    if (message.isEmpty()) {
        QCOMPARE(logins, 1);
        // A login caused by an error is requested with backToHot off.
        QVERIFY(!EVControllerFactory::sharedInstance().lastLoginRequest().backToHot);
        QCOMPARE(screen.overlayState(), EVBaseViewController::OverlayState::Hidden);
    } else {
        QCOMPARE(logins, 0);
        QCOMPARE(screen.overlayState(), EVBaseViewController::OverlayState::Error);
        // The row keys are plain Latin-1, so converting them for the char pointer that
        // LocalizedStrings::text takes loses nothing.
        QCOMPARE(screen.overlayText(), LocalizedStrings::text(message.toLatin1().constData()));
    }
    // A missing credential after the call means it was removed, counted as 1.
    QCOMPARE(SinaweiboAuthorization::storedCredential().isExisted() ? 0 : 1, sinaInvalidations);
}

void tst_Shell::noErrorShowsNothing()
{
    EVBaseViewController screen;
    QSignalSpy overlay(&screen, &EVBaseViewController::overlayChanged);
    // With no error, handleError leaves the overlay alone and does not even signal a change.
    screen.handleError(std::nullopt);
    QCOMPARE(overlay.count(), 0);
}

void tst_Shell::locationCheck_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<bool>("available");
    QTest::newRow("known") << 39.9 << 116.4 << true;
    // A longitude near zero, a negative one and 0,0 are all expected to count as unavailable.
    QTest::newRow("longitude too small") << 39.9 << 0.0000005 << false;
    QTest::newRow("western") << 40.7 << -74.0 << false;
    QTest::newRow("never known") << 0.0 << 0.0 << false;
}

void tst_Shell::locationCheck()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(bool, available);
    AppContext::sharedInstance().setLatitude(latitude, longitude);
    EVBaseViewController screen;
    QCOMPARE(screen.checkGPSAvailable(), available);
    // An unavailable location also raises the error overlay with the denied text; an available one
    // leaves the overlay hidden.
    QCOMPARE(screen.overlayState() == EVBaseViewController::OverlayState::Error, !available);
    if (!available)
        QCOMPARE(screen.overlayText(), LocalizedStrings::text("lsCLErrorDenied"));
}

void tst_Shell::overlayStatesHideThemselves()
{
    EVBaseViewController screen;
    screen.startLoading();
    QCOMPARE(screen.overlayText(), LocalizedStrings::text("lsLoading"));
    // Loading queues no hide step, so no timer can end it.
    QCOMPARE(Animator::pendingCount(), 0); // loading stays until stopped
    screen.showSuccessWithStatus("done");
    QCOMPARE(screen.overlayState(), EVBaseViewController::OverlayState::Success);
    // runNext returns the delay of the step it ran: success hides after kStatusMilliseconds.
    QCOMPARE(Animator::runNext(), qint64(EVBaseViewController::kStatusMilliseconds));
    QCOMPARE(screen.overlayState(), EVBaseViewController::OverlayState::Hidden);

    // A newer state is not hidden by an older one's timer.
    screen.showErrorWithStatus("first");
    // The error's hide step is still queued when loading starts; running it must leave loading on.
    screen.startLoadingWithStatus("again");
    Animator::runAll();
    QCOMPARE(screen.overlayState(), EVBaseViewController::OverlayState::Loading);
    screen.stopLoading();
    QCOMPARE(screen.overlayState(), EVBaseViewController::OverlayState::Hidden);

    // A load that failed ends with stopLoading() after its error: the error stays its time.
    screen.startLoading();
    screen.showErrorWithStatus("failed");
    // stopLoading after an error leaves the error up, and only the error's own step hides it.
    screen.stopLoading();
    QCOMPARE(screen.overlayState(), EVBaseViewController::OverlayState::Error);
    Animator::runAll();
    QCOMPARE(screen.overlayState(), EVBaseViewController::OverlayState::Hidden);
}

void tst_Shell::countBannerTimings()
{
    EVBaseViewController screen;
    // Count 12 at y 40: the banner is visible and still at once, starts fading on a 2000 ms step,
    // and is hidden by a 3500 ms step.
    screen.showLoadResultCount(12, 40);
    QVERIFY(screen.bannerVisible());
    QVERIFY(!screen.bannerFading());
    QCOMPARE(screen.bannerY(), 40);
    QCOMPARE(screen.bannerText(), QStringLiteral("12 ") + LocalizedStrings::text("lsEventCount"));
    QCOMPARE(Animator::runNext(), qint64(2000));
    QVERIFY(screen.bannerVisible());
    QVERIFY(screen.bannerFading());
    QCOMPARE(Animator::runNext(), qint64(3500));
    QVERIFY(!screen.bannerVisible());
}

namespace {

// Writes down its view's life.
class Watched : public EVBaseViewController
{
public:
    // The log is borrowed, so it must outlive the controller.
    explicit Watched(QStringList *log, QString name) : m_log(log), m_name(std::move(name)) { }

protected:
    void viewDidLoad() override { *m_log << m_name + " load"; }
    void viewDidAppear() override { *m_log << m_name + " shown"; }
    void viewDidDisappear() override { *m_log << m_name + " hidden"; }

private:
    QStringList *m_log;
    QString m_name;
};

} // namespace

void tst_Shell::screensAppearAndDisappear()
{
    QStringList log;
    // Building the tabs loads and shows only the first tab's root.
    TabBarController tabs({ { new Watched(&log, "hot"), "A", kImageTabbarHotKey },
                            { new Watched(&log, "browse"), "B", kImageTabbarCategoryKey } });
    QCOMPARE(log, (QStringList{ "hot load", "hot shown" }));
    // Only the selected tab's screens are made.
    QCOMPARE(tabs.shownTabs(), (QList<bool>{ true, false }));
    log.clear();

    auto *pushed = new Watched(&log, "city");
    // Pushing hides the screen below before the new one loads and shows.
    tabs.viewControllers().first()->push(pushed);
    QCOMPARE(log, (QStringList{ "hot hidden", "city load", "city shown" }));
    QCOMPARE(tabs.visibleController(), pushed);
    log.clear();

    tabs.setSelectedIndex(1);
    QCOMPARE(tabs.shownTabs(), (QList<bool>{ true, true }));
    tabs.presentModal(new Watched(&log, "login"));
    tabs.dismissModal();
    tabs.setSelectedIndex(0);
    tabs.viewControllers().first()->pop();
    // Switching tabs hides the pushed screen and loads browse on first show; the modal hides
    // browse and shows it again on dismiss; back on tab 0, popping shows hot again.
    QCOMPARE(log,
             (QStringList{ "city hidden", "browse load", "browse shown", "browse hidden",
                           "login load", "login shown", "login hidden", "browse shown",
                           "browse hidden", "city shown", "city hidden", "hot shown" }));
}

void tst_Shell::navigationStack()
{
    auto *root = new EVBaseViewController;
    TabBarController tabs({ { root, "A", kImageTabbarHotKey },
                            { new EVBaseViewController, "B", kImageTabbarCategoryKey } });
    NavigationController *first = tabs.viewControllers().first();
    QSignalSpy pushed(first, &NavigationController::pushed);
    QSignalSpy popped(first, &NavigationController::poppedTo);
    first->push(new EVBaseViewController);
    // Pushed without animation, which the signal's second argument reports as Immediate.
    first->push(new EVBaseViewController, false);
    QCOMPARE(first->depth(), 3);
    QCOMPARE(pushed.count(), 2);
    QCOMPARE(pushed.last().at(1).value<NavigationController::Transition>(),
             NavigationController::Transition::Immediate);
    first->pop();
    QCOMPARE(first->depth(), 2);
    first->push(new EVBaseViewController);
    first->popToRoot(false);
    QCOMPARE(first->depth(), 1);
    QCOMPARE(first->topController(), root);
    // poppedTo's first argument here is 1, the depth left at the root.
    QCOMPARE(popped.last().at(0).toInt(), 1);
    first->pop(); // the root stays
    QCOMPARE(first->depth(), 1);

    // A screen that asks for the whole window hides the tab bar while it is on top.
    auto *detail = new EVBaseViewController;
    // The tab bar is hidden only while this screen is on top, and is shown again once another is
    // pushed over it.
    detail->setHidesBottomBarWhenPushed(true);
    first->push(detail);
    QCOMPARE(detail->navigationController(), first);
    QVERIFY(tabs.isTabBarHidden());
    first->push(new EVBaseViewController);
    QVERIFY(!tabs.isTabBarHidden());
    first->popToRoot();
    QVERIFY(!tabs.isTabBarHidden());

    tabs.setSelectedIndex(1);
    QCOMPARE(tabs.selectedIndex(), 1);
    // An index past the last tab is ignored and the selection stays.
    tabs.setSelectedIndex(7);
    QCOMPARE(tabs.selectedIndex(), 1);

    bool dismissed = false;
    // The callback runs when the modal is dismissed.
    tabs.presentModal(new EVBaseViewController, [&dismissed] { dismissed = true; });
    QVERIFY(tabs.modalController());
    tabs.dismissModal();
    QVERIFY(!tabs.modalController());
    QVERIFY(dismissed);
}

void tst_Shell::alertButtonIndices()
{
    TabBarController tabs({ { new EVBaseViewController, "A", kImageTabbarHotKey } });
    QList<int> answers;
    // An alert puts cancel first, at index 0, and then the other buttons.
    VELAlert *alert = VELAlert::alert("Velari", "message", "lsCancel", { "lsView" },
                                      [&answers](int index) { answers << index; });
    QCOMPARE(alert->buttons(), QStringList({ "lsCancel", "lsView" }));
    QCOMPARE(alert->cancelButtonIndex(), 0);
    // An action sheet puts the destructive button first, then the others, and cancel last.
    VELAlert *sheet = VELAlert::actionSheet(QString(), "lsCancel", "lsDeleteParticipate",
                                            { "lsChangeDate" },
                                            [&answers](int index) { answers << 10 + index; });
    QCOMPARE(sheet->buttons(), QStringList({ "lsDeleteParticipate", "lsChangeDate", "lsCancel" }));
    QCOMPARE(sheet->destructiveButtonIndex(), 0);
    QCOMPARE(sheet->cancelButtonIndex(), 2);

    tabs.presentAlert(alert);
    // Alerts queue: the sheet waits until the alert has been answered.
    tabs.presentAlert(sheet);
    QCOMPARE(tabs.currentAlert(), alert);
    // Index 1 reaches the callback and the alert leaves, so its second press is dropped and the
    // sheet becomes current.
    alert->press(1);
    alert->press(0); // only the first press counts
    QCOMPARE(tabs.currentAlert(), sheet);
    // An index past the buttons is ignored and the sheet stays; pressing 2 then answers 10 + 2.
    sheet->press(5); // no such button
    sheet->press(2);
    QVERIFY(!tabs.currentAlert());
    QCOMPARE(answers, QList<int>({ 1, 12 }));
}

void tst_Shell::factoryContexts()
{
    EVControllerFactory &factory = EVControllerFactory::sharedInstance();
    // With no eventController screen registered, the factory returns null.
    QVERIFY(!factory.eventControllerWithEvent(nullptr)); // no such screen yet
    // Registers a plain screen under each name that the factory methods below use.
    for (const char *name : { "eventController", "mapController", "velUsersListController" })
        factory.registerScreen(QLatin1String(name), [] { return new EVBaseViewController; });
    auto event = VELEvent::objectWithString(R"({"id":"20000001","title":"话剧《茶馆》"})");
    std::unique_ptr<EVBaseViewController> detail(factory.eventControllerWithEvent(event));
    QVERIFY(detail);
    // The detail screen's context holds the very event that was passed in.
    QCOMPARE(detail->contextRecord<VELEvent>(EVBaseViewController::kContextEventKey), event);
    std::unique_ptr<EVBaseViewController> map(factory.mapControllerWithEvent(event));
    QCOMPARE(map->contextRecord<VELEvent>(EVBaseViewController::kContextEventKey)->title(),
             "话剧《茶馆》");
    std::unique_ptr<EVBaseViewController> users(
            factory.velUsersListControllerWithUserId(QString()));
    QVERIFY(!users->context().contains(EVBaseViewController::kContextUserIdKey));
    std::unique_ptr<EVBaseViewController> someone(factory.velUsersListControllerWithUserId("1001"));
    QCOMPARE(someone->context().value(EVBaseViewController::kContextUserIdKey).toString(), "1001");
    // Each call makes a new screen.
    std::unique_ptr<EVBaseViewController> again(factory.eventControllerWithEvent(event));
    QVERIFY(again.get() != detail.get());
}

QTEST_MAIN(tst_Shell)
#include "tst_shell.moc"
