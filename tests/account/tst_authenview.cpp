/*
 * Drives the authorization screen (AuthenController) end to end in a real QQuickView: each test
 * pushes it onto a navigation stack, lets its web view load the authorize page from m_service, and
 * steers that page with injected JavaScript and real mouse clicks. init builds fresh per-test
 * state: home, skin, reachability override, manual animator, factory registration, a shared
 * SinaweiboAuthorization and an observer counting success notifications. cleanup tears this down
 * in the reverse order and fails the test on any QML warning. Outcomes are read from the screen's
 * overlay, the navigation depth, the stored credential and the service's request log, which
 * requestsTo counts.
 */
#include "../discovery/ViewTestSupport.h"
#include "QuickItems.h"
#include "StandIn.h"
#include "TestHome.h"
#include "WebEngineTest.h"
#include "account/AuthenController.h"
#include "api/VELHosts.h"
#include "platform/LocalizedStrings.h"
#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"
#include "sharing/SinaweiboAuthorization.h"
#include "shell/Animator.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/NotificationNames.h"
#include "shell/TabBarController.h"
#include "theme/VELSkin.h"
#include "theme/VELSkinKeys.h"

#include <QPointer>
#include <QQuickView>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtQml/QQmlExtensionPlugin>

// Links the statically built QML modules, so NavigationStack.qml and the screens it shows can
// resolve their imports.
Q_IMPORT_QML_PLUGIN(Velari_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Velari_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velari_StoragePlugin)

namespace {

using Overlay = EVBaseViewController::OverlayState;

// Expected texts come from the same LocalizedStrings lookup rather than literals, so the
// assertions hold in any language.
QString ls(const char *key)
{
    return LocalizedStrings::text(key);
}

} // namespace

// Weibo's authorize page in the authorization screen, in a real window, against the stand-in
// playing Weibo over its self-signed HTTPS.
class tst_AuthenView : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase once, then init and cleanup around each test slot below, so every
    // test starts with a fresh home, authorization, tab bar and window.
    void initTestCase();
    void init();
    void cleanup();

    void bindsASampleAccount();
    void refusingLeavesQuietly();
    void forgedAnswerIsRefused();
    void noNetworkShowsTheFailure();
    void authorizePageOnlyOverHttps();

private:
    // Returns null and pushes nothing if the factory's screen is not an AuthenController; the push
    // is unanimated so the screen is on top at once.
    AuthenController *open();
    // The login form filled in on the page, its button (login or refused) over the whole page;
    // then real taps until the screen has gone or shows an error.
    bool pressOnThePage(AuthenController *screen, const QString &account, const QString &password,
                        const QString &button);
    // Looked up on each call rather than cached, because the web view belongs to whichever screen
    // the test has pushed, not to the window built in init.
    QObject *webView() const
    {
        return findItemNamed(m_view->contentItem(), QStringLiteral("webView"));
    }
    // Invoked by name through the meta-object, so no compile-time type for the QML web view is
    // needed. The script runs asynchronously, which is why callers poll the page title afterwards.
    void runInThePage(const QString &script)
    {
        QMetaObject::invokeMethod(webView(), "runJavaScript", Q_ARG(QString, script));
    }
    // Index 0 is always valid here because init builds exactly one tab.
    NavigationController *navigation() const { return m_tabs->viewControllers().at(0); }
    // The log spans the whole run, since the service starts once in initTestCase, so tests take a
    // count before acting and compare it afterwards.
    int requestsTo(const QString &method, const QString &path) const;

    // The XDG paths point inside this directory, so saved credentials and caches stay out of the
    // real user locations; it is removed when the test object goes.
    QTemporaryDir m_storage;
    StandIn m_service;
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<SinaweiboAuthorization> m_authorization;
    std::unique_ptr<TabBarController> m_tabs;
    std::unique_ptr<QQuickView> m_view;
    // Filled by showView; cleanup fails the test on the first entry.
    QList<QQmlError> m_warnings;
    // Context object for the success observer; cleanup removes it by this address.
    QObject m_listener;
    // Reset to zero in init, so each test counts only its own notifications.
    int m_bound = 0; // authorization notifications heard
};

void tst_AuthenView::initTestCase()
{
    QVERIFY(m_storage.isValid());
    // Set before any test creates storage, so every QStandardPaths data, cache and config location
    // lands inside m_storage.
    qputenv("XDG_DATA_HOME", m_storage.filePath("data").toUtf8());
    qputenv("XDG_CACHE_HOME", m_storage.filePath("cache").toUtf8());
    qputenv("XDG_CONFIG_HOME", m_storage.filePath("config").toUtf8());
    // The request log is what requestsTo reads; on failure the service's own output becomes the
    // message.
    QVERIFY2(m_service.startWithRequestLog(), qPrintable(m_service.errorOutput()));
}

void tst_AuthenView::init()
{
    m_home = std::make_unique<TestHome>();
    m_service.configureClient();
    // Static because setSkin keeps only a pointer, and the skin must outlive each test.
    static VELDefaultSkin skin;
    EVBaseViewController::setSkin(&skin);
    // Forced to a network so the screen loads its page; noNetworkShowsTheFailure overrides this
    // per test.
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    // Animations then advance only when Animator::runAll is called; cleanup flushes them before
    // switching this off.
    Animator::setManual(true);
    // Lets open obtain a new AuthenController from the factory's authenController() call.
    EVControllerFactory::sharedInstance().registerScreen(QStringLiteral("authenController"),
                                                         [] { return new AuthenController; });
    m_authorization = std::make_unique<SinaweiboAuthorization>(SinaweiboAuthorization::appKey(),
                                                               SinaweiboAuthorization::appSecret());
    // Made shared so the screen works with this instance, whose state() the tests compare against
    // the page URL.
    SinaweiboAuthorization::setShared(m_authorization.get());
    m_bound = 0;
    NotificationCenter::defaultCenter().addObserver(&m_listener, kNotificationAuthenSuccessKey,
                                                    [this](const Notification &) { ++m_bound; });

    // A single plain tab; its navigation stack is the one the QML view displays and the one tests
    // push onto.
    m_tabs = std::make_unique<TabBarController>(
            QList<TabBarController::Tab>{ { new EVBaseViewController, "A", kImageTabbarHotKey } });
    m_view = std::make_unique<QQuickView>();
    m_warnings.clear();
    // The navigation object is handed to the QML as an initial property; load problems and
    // warnings go into m_warnings.
    QVERIFY(showView(*m_view, QUrl(QStringLiteral("qrc:/Velari/Shell/NavigationStack.qml")),
                     { { QStringLiteral("navigation"), QVariant::fromValue(navigation()) } },
                     m_warnings));
}

void tst_AuthenView::cleanup()
{
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
    // The observer goes first, so notifications fired while the view and tabs are destroyed no
    // longer reach m_bound.
    NotificationCenter::defaultCenter().removeObserver(&m_listener, kNotificationAuthenSuccessKey);
    // The view goes before the tabs because it displays the tab's navigation stack.
    m_view.reset();
    m_tabs.reset();
    // Pending animations are finished while the objects they touch are still in a consistent
    // state, and before manual mode ends.
    Animator::runAll();
    Animator::setManual(false);
    // Cleared before the reset, so the shared pointer never refers to a destroyed authorization.
    SinaweiboAuthorization::setShared(nullptr);
    m_authorization.reset();
    m_home.reset();
}

AuthenController *tst_AuthenView::open()
{
    auto *screen = qobject_cast<AuthenController *>(
            EVControllerFactory::sharedInstance().authenController());
    if (screen)
        navigation()->push(screen, false);
    return screen;
}

bool tst_AuthenView::pressOnThePage(AuthenController *page, const QString &account,
                                    const QString &password, const QString &button)
{
    // A QPointer, because the screen is deleted once it leaves the stack; the loops below must not
    // touch a dangling pointer.
    const QPointer<AuthenController> screen(page);
    // Waits up to 15 s for the authorize page, recognised by its title.
    if (!QTest::qWaitFor([&] { return screen->pageTitle() == u"微博登录授权"; }, 15000))
        return false;
    // Fills both fields, then enlarges the chosen button (for example button[value=login]) to
    // cover the whole viewport, so a click anywhere in the web view hits it. Setting the title to
    // Ready tells the test the script has run.
    runInThePage(QStringLiteral("document.querySelector('input[name=userId]').value = '%1';"
                                "document.querySelector('input[name=passwd]').value = '%2';"
                                "document.querySelector('button[value=%3]').style.cssText ="
                                " 'position:fixed;left:0;top:0;width:100vw;height:100vh;"
                                "margin:0;z-index:9';"
                                "document.title = 'Ready';")
                         .arg(account, password, button));
    if (!QTest::qWaitFor([&] { return screen->pageTitle() == u"Ready"; }, 5000))
        return false;
    // A page that has just changed may not take input yet.
    for (int attempt = 0; attempt < 10; ++attempt) {
        // (160, 240) is inside the web view, and therefore on the enlarged button.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(160, 240));
        // Ten attempts of 1.5 s each. The top-controller check comes first, so once the screen is
        // popped and possibly deleted, overlayState is never called on it.
        if (QTest::qWaitFor(
                    [&] {
                        return navigation()->topController() != screen
                                || screen->overlayState() == Overlay::Error;
                    },
                    1500))
            return true;
    }
    return false;
}

int tst_AuthenView::requestsTo(const QString &method, const QString &path) const
{
    int count = 0;
    for (const QJsonObject &request : m_service.loggedRequests())
        count += request.value("method").toString() == method
                        && request.value("path").toString() == path
                ? 1
                : 0;
    return count;
}

// The sample account logs in on Weibo's page: the code is exchanged, the credential is saved, the
// screen goes and says so once. The redirect itself is never loaded.
void tst_AuthenView::bindsASampleAccount()
{
    // Baseline taken before opening, since earlier tests may already have exchanged codes.
    const int exchanges = requestsTo("POST", "/oauth2/access_token");
    AuthenController *screen = open();
    QVERIFY(screen);
    QCOMPARE(screen->title(), ls("lsAuthPage"));
    QCOMPARE(screen->rightButtonImage(), kImageNavbarRefreshButtonKey);
    // Still loading right after the push, before the page arrives.
    QCOMPARE(screen->overlayState(), Overlay::Loading);
    const QUrl page = screen->pageURL();
    // Without its query the URL must be the authorize endpoint; the mobile display and the
    // authorization's own state travel as query items.
    QCOMPARE(page.toString(QUrl::RemoveQuery),
             VELHosts::sinaApiBaseUrlString() + "/oauth2/authorize");
    QCOMPARE(QUrlQuery(page).queryItemValue("display"), QStringLiteral("mobile"));
    QCOMPARE(QUrlQuery(page).queryItemValue("state"), m_authorization->state());

    QVERIFY(pressOnThePage(screen, "velari_xiaoming", "weibo2026", "login"));
    // Waits for the asynchronous token exchange, then requires exactly one success notification.
    QTRY_COMPARE(m_bound, 1);
    // Depth 1 means the screen was popped back to the root.
    QCOMPARE(navigation()->depth(), 1);
    const SinaweiboCredential credential = SinaweiboAuthorization::storedCredential();
    QVERIFY(credential.isValid());
    QVERIFY(!credential.userid().isEmpty());
    // Exactly one exchange for one login.
    QCOMPARE(requestsTo("POST", "/oauth2/access_token"), exchanges + 1);
    QCOMPARE(m_authorization->state(), QString()); // the answer was taken once
}

// "Cancel" on Weibo's page is the user's no: the screen goes without an error or a binding.
void tst_AuthenView::refusingLeavesQuietly()
{
    AuthenController *screen = open();
    QVERIFY(screen);
    // Empty credentials, because the refusal button needs no login.
    QVERIFY(pressOnThePage(screen, "", "", "refused"));
    QTRY_COMPARE(navigation()->depth(), 1);
    QCOMPARE(m_bound, 0);
    // isExisted is false, so nothing at all was stored, not merely something invalid.
    QVERIFY(!SinaweiboAuthorization::storedCredential().isExisted());
}

// A page that sends the redirect with a code of its own choosing (another state) is refused:
// nothing is exchanged and the screen stays with an error.
void tst_AuthenView::forgedAnswerIsRefused()
{
    const int exchanges = requestsTo("POST", "/oauth2/access_token");
    AuthenController *screen = open();
    QVERIFY(screen);
    // The page must be loaded and the overlay hidden first, so the error seen afterwards comes
    // from the redirect, not from the load.
    QTRY_COMPARE(screen->pageTitle(), QStringLiteral("微博登录授权"));
    QTRY_COMPARE(screen->overlayState(), Overlay::Hidden);
    // The web view itself navigates to the redirect URL, with a state of other that differs from
    // m_authorization->state().
    runInThePage(QStringLiteral("location.href = '%1?code=forged&state=other'")
                         .arg(VELHosts::sinaRedirectUrl()));
    QTRY_COMPARE(screen->overlayState(), Overlay::Error);
    QCOMPARE(screen->overlayText(), ls("lsUnknowError"));
    // Gives a late pop time to happen before checking that the screen is still on top.
    QTest::qWait(300);
    QCOMPARE(navigation()->topController(), screen);
    QCOMPARE(requestsTo("POST", "/oauth2/access_token"), exchanges);
    QCOMPARE(m_bound, 0);
    QVERIFY(!SinaweiboAuthorization::storedCredential().isExisted());
}

// Without a network nothing is asked for; the refresh button loads the page once it is back.
void tst_AuthenView::noNetworkShowsTheFailure()
{
    // Set before open, so the screen finds no network when it would load.
    Reachability::sharedInstance().setOverride(Reachability::Status::NotReachable);
    AuthenController *screen = open();
    QVERIFY(screen);
    QCOMPARE(screen->overlayState(), Overlay::Error);
    QCOMPARE(screen->overlayText(), ls("lsConnectionFailureError"));
    // An empty page URL shows that no request was made.
    QVERIFY(screen->pageURL().isEmpty());

    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWWAN);
    // The refresh button is the navigation bar's right button; 24 px from the right edge and 22 px
    // down lands on it.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(m_view->width() - 24, 22));
    // Reachable again, the refresh loads the real page within 15 s.
    QTRY_COMPARE_WITH_TIMEOUT(screen->pageTitle(), QStringLiteral("微博登录授权"), 15000);
}

// Weibo's page asks for the Weibo password: where it would come over plain http it is never
// asked for, and the screen says why.
void tst_AuthenView::authorizePageOnlyOverHttps()
{
    // Both hosts now use the service's plain http address, with its certificate path passed along.
    VELHosts::setOverride(m_service.httpUrl(), m_service.httpUrl(), m_service.certificatePath());
    QVERIFY(VELHosts::sinaApiBaseUrlString().startsWith("http://"));
    // Baseline GET count, compared after opening to prove no page request went out.
    const int pages = requestsTo("GET", "/oauth2/authorize");
    AuthenController *screen = open();
    QVERIFY(screen);
    QCOMPARE(screen->overlayState(), Overlay::Error);
    QCOMPARE(screen->overlayText(), ls("lsInsecurePageError"));
    QVERIFY(screen->pageURL().isEmpty());
    QCOMPARE(requestsTo("GET", "/oauth2/authorize"), pages);
}

VELARI_WEBENGINE_TEST_MAIN(tst_AuthenView)
#include "tst_authenview.moc"
