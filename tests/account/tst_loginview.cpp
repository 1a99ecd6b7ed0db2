/*
 * Drives the login screen in a real 320 x 480 window with simulated keys, taps and clicks, and
 * checks keyboard focus, the suggestion list under the account field, one grant per run of taps
 * and the registration page over the form. Before each test, init installs a skin, forces WiFi
 * reachability, switches the animator to manual and registers a two-tab bar with the controller
 * factory, so the login screen has a parent to be shown modally over. Each test then builds its
 * view, through showScreen or through its own navigation stack view, and finds QML items by object
 * name through the frame. The item, type and tap helpers work only after that. Every QML warning
 * collected during a test makes its last check fail.
 */
#include "../discovery/ViewTestSupport.h"
#include "QuickItems.h"
#include "TestHome.h"
#include "TestServer.h"
#include "WebEngineTest.h"
#include "account/LoginController.h"
#include "account/WebViewController.h"
#include "api/VELHosts.h"
#include "api/VELService.h"
#include "platform/LocalizedStrings.h"
#include "platform/Reachability.h"
#include "shell/Animator.h"
#include "shell/EVControllerFactory.h"
#include "shell/TabBarController.h"
#include "shell/ViewEngine.h"
#include "stat/VELMobileStatImp.h"
#include "theme/VELSkin.h"
#include "theme/VELSkinKeys.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// These statically imported QML plugins let the account, shell and storage QML modules resolve
// inside this test binary.
Q_IMPORT_QML_PLUGIN(Velari_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Velari_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velari_StoragePlugin)

// The login screen in a real window, typed into and tapped as a user does.
class tst_LoginView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void accountFieldHasTheKeyboardAtFirst();
    void passwordTapNeverPicksASuggestion();
    void suggestionsGetOutOfTheWay_data();
    void suggestionsGetOutOfTheWay();
    void quickTapsSendOneGrant();
    void registrationPageOverTheForm();

private:
    // The login screen with its navigation bar in a window of 320 x 480.
    LoginController *showScreen();
    // Finds a descendant of the frame by objectName. It gives null before showScreen has run or
    // when the frame failed to load.
    QQuickItem *item(const char *name) const;
    // Sends one key click per character to the window through toLatin1, so a character outside
    // Latin-1 arrives as key 0.
    void type(const QString &text);
    // Clicks at the centre of the item through the view test support, so the item must lie inside
    // the window to be hit.
    void tap(QQuickItem *target);

    // A fresh TestHome for every test, dropped last in cleanup.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TabBarController> m_tabs;
    std::unique_ptr<QQuickView> m_view;
    // The root item of the loaded frame. It is owned by m_view through its QObject parent and dies
    // with it.
    QQuickItem *m_frame = nullptr;
    // QML engine warnings gathered during one test. Tests end by asserting that the list is empty,
    // and init clears it.
    QList<QQmlError> m_warnings;
};

void tst_LoginView::init()
{
    m_home = std::make_unique<TestHome>();
    // Static, so the skin outlives every test: setSkin keeps only a pointer to it.
    static VELDefaultSkin skin;
    EVBaseViewController::setSkin(&skin);
    // Forces the WiFi status, so nothing here depends on the network of the machine running the
    // tests.
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    // With a manual animator, animations advance only when they are run, and cleanup flushes them
    // with runAll.
    Animator::setManual(true);
    // Two placeholder tabs. The login screen needs a TabBarController to be presented over.
    m_tabs = std::make_unique<TabBarController>(QList<TabBarController::Tab>{
            { new EVBaseViewController, "A", kImageTabbarHotKey },
            { new EVBaseViewController, "B", kImageTabbarCategoryKey } });
    // The factory must know the tab bar before any screen is presented through it.
    EVControllerFactory::sharedInstance().setTabBarController(m_tabs.get());
    m_warnings.clear();
}

void tst_LoginView::cleanup()
{
    // The view goes before the screen it draws.
    m_view.reset();
    // Cleared together with the view it belonged to, so no stale pointer survives into the next
    // test.
    m_frame = nullptr;
    m_tabs.reset();
    // Flushes queued animations while manual mode is still on, so none of them runs after the tabs
    // and view are gone.
    Animator::runAll();
    Animator::setManual(false);
    // Waits for the queued statistics requests before the test home goes away.
    VELMobileStatImp::sharedInstance().waitForNetworkQueue();
    m_home.reset();
}

LoginController *tst_LoginView::showScreen()
{
    // Presents the login controller modally over the tabs. It exists before the QML frame that
    // displays it.
    LoginController *login = LoginController::showModal(m_tabs.get(), QString(), false);
    m_view = std::make_unique<QQuickView>();
    ViewEngine::prepare(*m_view->engine());
    // Connected before the component is created, so warnings raised while the QML loads are also
    // counted.
    connect(m_view->engine(), &QQmlEngine::warnings, this,
            [this](const QList<QQmlError> &list) { m_warnings << list; });
    m_view->resize(320, 480);
    QQmlComponent component(m_view->engine(),
                            QUrl(QStringLiteral("qrc:/Velari/Shell/ScreenFrame.qml")));
    // The controller is set as an initial property, so it is in place when the frame completes. It
    // is passed as the base controller pointer type.
    m_frame = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            { { QStringLiteral("controller"),
                QVariant::fromValue(static_cast<EVBaseViewController *>(login)) } }));
    // A failed load prints the component's errors and gives null, which makes the caller's QVERIFY
    // fail.
    if (!m_frame) {
        qWarning("%s", qPrintable(component.errorString()));
        return nullptr;
    }
    // The QObject parent ties the frame's lifetime to the view, and the parent item puts it on
    // screen. Both are needed.
    m_frame->setParent(m_view.get());
    m_frame->setParentItem(m_view->contentItem());
    m_frame->setSize(QSizeF(320, 480));
    m_view->show();
    // Gives null if the window is never exposed, so no input is sent to a window that is not
    // showing.
    if (!QTest::qWaitForWindowExposed(m_view.get()))
        return nullptr;
    return login;
}

QQuickItem *tst_LoginView::item(const char *name) const
{
    return m_frame ? m_frame->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
}

void tst_LoginView::type(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(m_view.get(), c.toLatin1());
}

void tst_LoginView::tap(QQuickItem *target)
{
    clickCentre(m_view.get(), target);
}

void tst_LoginView::accountFieldHasTheKeyboardAtFirst()
{
    QVERIFY(showScreen());
    QQuickItem *account = item("account");
    QVERIFY(account);
    // Polled, because focus may arrive only after the first frames are rendered.
    QTRY_VERIFY(account->hasActiveFocus());
    type(QStringLiteral("li"));
    QCOMPARE(account->property("text").toString(), QStringLiteral("li"));
}

// An address typed with the suggestions open, then a tap on the password field: the keyboard
// goes there, the account keeps what was typed, and the password never lands in the account.
void tst_LoginView::passwordTapNeverPicksASuggestion()
{
    LoginController *login = showScreen();
    QVERIFY(login);
    QQuickItem *account = item("account");
    QQuickItem *password = item("password");
    QQuickItem *list = item("suggestions");
    QVERIFY(account && password && list);
    tap(account);
    QTRY_VERIFY(account->hasActiveFocus());

    // A partial address, for which the controller offers two completions, as checked below.
    type(QStringLiteral("li@16"));
    QCOMPARE(login->account(), QStringLiteral("li@16"));
    QTRY_VERIFY(list->isVisible());
    QCOMPARE(login->suggestions(), QStringList({ "li@163.com", "li@vip.163.com" }));

    // The list is opaque: beside its second row's short text only the list's own white shows,
    // whatever lies under it.
    QTRY_COMPARE(list->height(), 60.0);
    const QImage frame = m_view->grabWindow();
    // The point is 12 px left of the list's right edge and 45 px down, in scene coordinates. It is
    // scaled by the device pixel ratio because the grabbed image is in device pixels: at ratio 2,
    // the scene point (x, y) reads pixel (2x, 2y).
    const QPointF besideText
            = list->mapToScene(QPointF(list->width() - 12, 45)) * frame.devicePixelRatio();
    QCOMPARE(frame.pixelColor(besideText.toPoint()),
             *EVBaseViewController::skin()->colorWithKey("ColorWhiteKey"));

    tap(password);
    QTRY_VERIFY(password->hasActiveFocus());
    QVERIFY(!account->hasActiveFocus());
    QVERIFY(!list->isVisible());
    // The controller tracks the focused field itself, apart from QML focus.
    QCOMPARE(login->focusedField(), LoginController::Field::Password);
    type(QStringLiteral("secret"));
    QCOMPARE(login->password(), QStringLiteral("secret"));
    // Both the controller and the QML field keep the partial text, so tapping away picked no
    // suggestion.
    QCOMPARE(login->account(), QStringLiteral("li@16"));
    QCOMPARE(account->property("text").toString(), QStringLiteral("li@16"));
    // value(0) gives an empty error when the list is empty, so the failure message can be built
    // either way.
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void tst_LoginView::suggestionsGetOutOfTheWay_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("then");    // what the user does next
    QTest::addColumn<QString>("focused"); // the field that has the keyboard afterwards

    // A complete entry is never suggested, so the list shows nothing and no action follows. The
    // list must simply stay hidden.
    QTest::newRow("an entry typed out") << "li@163.com"
                                        << ""
                                        << "account";
    QTest::newRow("escape") << "li@"
                            << "escape"
                            << "account";
    QTest::newRow("tab to the password") << "li@"
                                         << "tab"
                                         << "password";
    // An empty focused value means that afterwards neither field has the keyboard.
    QTest::newRow("tap outside") << "li@"
                                 << "outside"
                                 << "";
}

void tst_LoginView::suggestionsGetOutOfTheWay()
{
    QFETCH(QString, typed);
    QFETCH(QString, then);
    QFETCH(QString, focused);

    LoginController *login = showScreen();
    QVERIFY(login);
    QQuickItem *list = item("suggestions");
    QVERIFY(list);
    tap(item("account"));
    QTRY_VERIFY(item("account")->hasActiveFocus());
    type(typed);
    QCOMPARE(login->account(), typed);
    // Never an entry equal to what is already typed.
    QVERIFY(!login->suggestions().contains(typed));

    // Only rows with an action first wait for the list to open, so the action is shown to close
    // it.
    if (!then.isEmpty()) {
        QTRY_VERIFY(list->isVisible());
        if (then == "escape")
            QTest::keyClick(m_view.get(), Qt::Key_Escape);
        else if (then == "tab")
            QTest::keyClick(m_view.get(), Qt::Key_Tab);
        else
            QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(20, 420));
    }
    QTRY_VERIFY(!list->isVisible());
    QVERIFY(!login->suggestionsVisible());
    // For the tap outside, both comparisons expect false.
    QCOMPARE(item("account")->hasActiveFocus(), focused == "account");
    QCOMPARE(item("password")->hasActiveFocus(), focused == "password");
    QCOMPARE(login->account(), typed);
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

// Three quick taps on the login button while the password is being checked: one grant goes
// out, and the button stays disabled until the answer.
void tst_LoginView::quickTapsSendOneGrant()
{
    // The temporary directory holds the generated certificate and key, and removes them at the end
    // of the test.
    QTemporaryDir certificates;
    const QString certificate = certificates.filePath("service.pem");
    QVERIFY(TestServer::makeSelfSignedCertificate(certificate,
                                                  certificates.filePath("service.key")));
    TestServer service;
    QVERIFY(service.listenTls(certificate, certificates.filePath("service.key")));
    // A 400 reply with the mismatch code, delayed 300 ms, so the extra taps arrive while the first
    // request is still in flight.
    TestResponse refusal = TestResponse::json(
            R"({"code":120,"msg":"username_password_mismatch","request":"POST /service/auth2/token"})",
            400);
    refusal.delayMs = 300;
    service.route("POST", "/service/auth2/token", refusal);
    const QString base = service.url(QString()).toString();
    VELHosts::setOverride(base, base, certificate);

    LoginController *login = showScreen();
    QVERIFY(login);
    login->setAccount(QStringLiteral("xiaoming@velari.com"));
    login->setPassword(QStringLiteral("velari2026"));
    QQuickItem *button = item("loginButton");
    QVERIFY(button);
    QVERIFY(button->isEnabled());

    tap(button);
    // Sampled right after the first tap, before any reply, and checked only after the answer has
    // arrived.
    const bool disabledWhileRunning = !button->isEnabled();
    QVERIFY(login->isLoggingIn());
    tap(button);
    tap(button);

    // The error overlay appearing shows that the delayed refusal was received.
    QTRY_COMPARE(login->overlayState(), EVBaseViewController::OverlayState::Error);
    QCOMPARE(login->overlayText(), LocalizedStrings::text("lsOAuthErrorUsernamePasswordMismatch"));
    QCOMPARE(service.requestCount(), 1);
    QVERIFY(disabledWhileRunning);
    QVERIFY(!login->isLoggingIn());
    QVERIFY(button->isEnabled());

    // The answer is in: the next tap asks again.
    tap(button);
    QTRY_COMPARE(service.requestCount(), 2);
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

// The registration link brings the service's page down over the login form, in the form's own
// stack; the page's back arrow takes it down again.
void tst_LoginView::registrationPageOverTheForm()
{
    // The page takes a password: it comes over https only.
    QTemporaryDir certificates;
    const QString certificate = certificates.filePath("web.pem");
    QVERIFY(TestServer::makeSelfSignedCertificate(certificate, certificates.filePath("web.key")));
    TestServer web;
    QVERIFY(web.listenTls(certificate, certificates.filePath("web.key")));
    TestResponse form;
    form.headers = { { "Content-Type", "text/html; charset=utf-8" } };
    form.body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>注册 Velari</title>"
                "</head><body><form><input name=\"email\"></form></body></html>";
    web.route("GET", "/accounts/app/main", form);
    VELHosts::setOverride(QStringLiteral("http://127.0.0.1:9"), web.url(QString()).toString(),
                          certificate);
    // Makes the factory build a WebViewController for the URL, so the registration link pushes a
    // real page.
    EVControllerFactory::sharedInstance().registerWebViewScreen(
            [](const QUrl &url, bool moveDown) { return new WebViewController(url, moveDown); });

    // Built without showScreen, because this test displays the whole modal navigation stack, not a
    // single frame.
    LoginController *login = LoginController::showModal(m_tabs.get(), QString(), false);
    NavigationController *stack = m_tabs->modalController();
    QVERIFY(stack);
    m_view = std::make_unique<QQuickView>();
    // Loads the stack view bound to the modal stack. Its warnings go into m_warnings.
    QQuickItem *root = showView(
            *m_view, QUrl(QStringLiteral("qrc:/Velari/Shell/NavigationStack.qml")),
            { { QStringLiteral("navigation"), QVariant::fromValue(stack) } }, m_warnings);
    QVERIFY(root);
    QQuickItem *link = findItemNamed(root, QStringLiteral("registerButton"));
    QVERIFY(link);
    QTRY_VERIFY(link->isVisible());

    tap(link);
    // A QPointer, so the page's deletion after it is popped can be observed.
    QPointer<WebViewController> page = qobject_cast<WebViewController *>(stack->topController());
    QVERIFY(page);
    // Depth 2: the login form at the root and the page on top, in the same stack.
    QCOMPARE(stack->depth(), 2);
    QCOMPARE(page->title(), LocalizedStrings::text("lsRegister"));
    QVERIFY(page->isPopMoveDownType());
    // It comes down from above the window.
    QQuickItem *webView = findItemNamed(root, QStringLiteral("webView"));
    QVERIFY(webView);
    // The page's frame is the item whose controller property points at the page.
    QQuickItem *frame = findItem(root, [page = page.data()](QQuickItem *item) {
        return item->property("controller").value<EVBaseViewController *>() == page;
    });
    QVERIFY(frame);
    // It starts above the window, at a negative y, and must slide to 0.
    QVERIFY2(frame->y() < 0, qPrintable(QString::number(frame->y())));
    QTRY_COMPARE(frame->y(), 0.0);

    QTRY_COMPARE(page->pageTitle(), QStringLiteral("注册 Velari"));
    QTRY_COMPARE(page->overlayState(), EVBaseViewController::OverlayState::Hidden);
    // Collects the query strings of every request for the page, and expects exactly one, with
    // fixed parameters.
    QList<QByteArray> asked;
    for (const TestRequest &request : web.requests()) {
        if (request.path() == "/accounts/app/main")
            asked << request.query();
    }
    QCOMPARE(asked, QList<QByteArray>{ "schema=velarilocation&app_name=Lunaro" });
    // A second tap on the link, under the page now, opens nothing more.
    login->userRegister();
    QCOMPARE(stack->depth(), 2);

    // A click near the top-left of the navigation bar, where the page's back arrow is.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(20, 22));
    QCOMPARE(stack->topController(), login);
    // Once the page is popped, it is deleted and the QPointer turns null.
    QTRY_VERIFY(!page);
    // The same modal stack stays presented, with the login form back on top.
    QCOMPARE(m_tabs->modalController(), stack);
    QVERIFY(link->isVisible());
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

VELARI_WEBENGINE_TEST_MAIN(tst_LoginView)
#include "tst_loginview.moc"
