/*
 * Drives the hot-events screen in a real QQuickView against a local TestServer, clicking with the
 * mouse and reading back the rendered item tree. init gives each test a fresh TestHome, the
 * default skin, manually stepped animations, a forced Wi-Fi status and a server that answers every
 * request with an empty event page. A test may replace that handler before calling launchScreen,
 * which builds the two-tab bar holding the screen. The test then shows either the segmented bar
 * alone or the whole ScreenFrame, and checks texts, image sources, colours, request counts and QML
 * warnings. cleanup drops the tab bar, flushes pending animations, and only then stops the server
 * and removes the home.
 */
#include "ListTestSupport.h"
#include "TestHome.h"
#include "TestServer.h"
#include "ViewTestSupport.h"
#include "discovery/HotEventsController.h"
#include "discovery/VELSegmentedControl.h"
#include "platform/LocalizedStrings.h"
#include "platform/Reachability.h"
#include "shell/Animator.h"
#include "shell/EVControllerFactory.h"
#include "shell/TabBarController.h"
#include "shell/ViewEngine.h"
#include "storage/VELFileCache.h"
#include "theme/VELSkin.h"
#include "theme/VELSkinKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// Imports the statically built QML plugins so the qrc modules loaded by showView and showScreen
// resolve in this executable.
Q_IMPORT_QML_PLUGIN(Velari_DiscoveryPlugin)
Q_IMPORT_QML_PLUGIN(Velari_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velari_StoragePlugin)

// The hot-events screen's views in a real window, driven with the mouse.
class tst_HotEventsView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void refusedSegmentIsNotShownSelected();
    void firstStartOfflineOffersRetry();
    void offlineShowsNoOtherCitysSnapshot();
    void pageDotsInSkinColours();

private:
    // The hot screen as the first of two tabs, loading at once.
    HotEventsController *launchScreen();
    // The network is gone: every connection drops without an answer.
    void dropEveryRequest();
    // The whole screen (navigation bar, view, tip, overlay) in a window of 320 x 480.
    QQuickItem *showScreen(QQuickView &view, HotEventsController *screen,
                           QList<QQmlError> &warnings);

    // Recreated for every test, so no files written by one test reach the next.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestServer> m_server;
    // Filled by launchScreen and reset first in cleanup, before pending animations are flushed.
    std::unique_ptr<TabBarController> m_tabs;
};

void tst_HotEventsView::init()
{
    m_home = std::make_unique<TestHome>();
    // Static so the pointer handed to setSkin stays valid after init returns and across every test
    // function.
    static VELDefaultSkin skin;
    EVBaseViewController::setSkin(&skin);
    // With manual mode, animations advance only on Animator::runAll, so a test decides when a
    // timed message has had its time.
    Animator::setManual(true);
    // The status is forced to Wi-Fi, so "offline" in these tests means the server drops
    // connections (dropEveryRequest), not a reachability change.
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    m_server = std::make_unique<TestServer>();
    // Failing here fails the test before its body runs, so no test proceeds without a listening
    // server.
    QVERIFY(m_server->listen());
    pointServiceAt(m_server->url(QString()).toString());
    // Default answer is an empty first page (start 0, count 0, total 0), so a test that sets no
    // handler sees an empty but successful load.
    m_server->setHandler([](const TestRequest &) {
        return TestResponse::json(R"({"start":0,"count":0,"total":0,"events":[]})");
    });
}

void tst_HotEventsView::cleanup()
{
    // The tab bar goes first so that the following runAll also finishes animations left by its
    // views; manual mode is then switched off so the next test starts from a known state.
    m_tabs.reset();
    Animator::runAll();
    Animator::setManual(false);
    m_server.reset();
    m_home.reset();
}

// Logged out, a tap on the guessed segment asks for the login; whatever the user does next, the
// bar shows the segment whose events are on screen.
void tst_HotEventsView::refusedSegmentIsNotShownSelected()
{
    // launchScreen starts loading at once, so the first request arrives before anything is shown;
    // waiting for it means the tap below meets a screen that has done its initial load.
    HotEventsController *screen = launchScreen();
    QTRY_COMPARE(m_server->requestCount(), 1);

    QQuickView view;
    QList<QQmlError> warnings;
    // Only the segmented bar's QML is loaded, with the screen's control bound as "control", in a
    // 320 x 44 view.
    QQuickItem *bar = showView(
            view, QUrl(QStringLiteral("qrc:/Velari/Discovery/SegmentedControlView.qml")),
            { { QStringLiteral("control"), QVariant::fromValue(screen->segmentedControl()) } },
            warnings, QSize(320, 44));
    QVERIFY(bar);

    // The segment buttons are found as the bar's direct QQuickBorderImage children; three are
    // expected, one per segment, in tree order.
    QList<QQuickItem *> buttons;
    for (QQuickItem *child : bar->childItems()) {
        if (child->inherits("QQuickBorderImage"))
            buttons << child;
    }
    QCOMPARE(buttons.size(), 3);
    // Baseline taken before the tap so the check below proves exactly one login request.
    const int logins = EVControllerFactory::sharedInstance().lastLoginRequest().count;

    // The third segment's frame centre is used directly as the click point in view coordinates.
    const QRectF guessed = screen->segmentedControl()->buttons().at(2)->frame();
    QTest::mouseClick(&view, Qt::LeftButton, {}, guessed.center().toPoint());
    QCOMPARE(EVControllerFactory::sharedInstance().lastLoginRequest().count, logins + 1);
    // The refused tap leaves index 0 selected, and the images agree: the first button shows the
    // pressed image and the third keeps its plain right-end image. QTRY because the image source
    // follows through QML bindings.
    QCOMPARE(screen->selectedIndex(), 0);
    QTRY_COMPARE(buttons.at(0)->property("source").toUrl(),
                 QUrl(QStringLiteral("image://skin/") + kImageSegmentedButtonPressKey));
    QCOMPARE(buttons.at(2)->property("source").toUrl(),
             QUrl(QStringLiteral("image://skin/") + kImageSegmentedButtonRightKey));

    // The hot segment answers a tap again: nothing to switch, nothing asked.
    const int requests = m_server->requestCount();
    // Tapping the already selected first segment must neither change the index nor send a request.
    const QRectF hot = screen->segmentedControl()->buttons().at(0)->frame();
    QTest::mouseClick(&view, Qt::LeftButton, {}, hot.center().toPoint());
    QCOMPARE(screen->selectedIndex(), 0);
    QCOMPARE(m_server->requestCount(), requests);
    // Any QML warning collected while loading fails the test, reporting the first one.
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.value(0).toString()));
}

namespace {

// Every item under `root` that is of the given class and shown.
QList<QQuickItem *> shownItems(QQuickItem *root, const char *className)
{
    // Depth-first with each parent before its own children; a hidden item's whole subtree is
    // skipped, so a visible child of a hidden parent is not returned.
    QList<QQuickItem *> found;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (!child->isVisible())
            continue;
        if (child->inherits(className))
            found << child;
        found << shownItems(child, className);
    }
    return found;
}

// Every item under `root` (in the item tree) with that object name.
QList<QQuickItem *> namedItems(QQuickItem *root, const QString &name)
{
    // Unlike shownItems, visibility is ignored, so hidden matches are returned too.
    QList<QQuickItem *> found;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == name)
            found << child;
        found << namedItems(child, name);
    }
    return found;
}

// Texts of every visible QQuickText in tree order, which is what a user can read on screen.
QStringList shownTexts(QQuickItem *root)
{
    QStringList texts;
    for (QQuickItem *text : shownItems(root, "QQuickText"))
        texts << text->property("text").toString();
    return texts;
}

} // namespace

QQuickItem *tst_HotEventsView::showScreen(QQuickView &view, HotEventsController *screen,
                                          QList<QQmlError> &warnings)
{
    // The cast puts an EVBaseViewController pointer into the QVariant rather than a
    // HotEventsController one.
    return showView(view, QUrl(QStringLiteral("qrc:/Velari/Shell/ScreenFrame.qml")),
                    { { QStringLiteral("controller"),
                        QVariant::fromValue(static_cast<EVBaseViewController *>(screen)) } },
                    warnings);
}

// The first start without a network: nothing stored, the load fails. The tip says that the
// network failed and offers a retry, which loads again; an empty hot list then reads as empty,
// not as a missing recommendation.
void tst_HotEventsView::firstStartOfflineOffersRetry()
{
    // Set before launchScreen so the very first load already fails.
    dropEveryRequest();
    HotEventsController *screen = launchScreen();
    QTRY_VERIFY(screen->noDataTipVisible());
    Animator::runAll(); // the error message has had its time

    QQuickView view;
    QList<QQmlError> warnings;
    QQuickItem *frame = showScreen(view, screen, warnings);
    QVERIFY(frame);
    // The failure tip reads as a network error, not as the guessed segment's empty wording.
    QTRY_VERIFY(shownTexts(frame).contains(LocalizedStrings::text("lsNoDataError")));
    QVERIFY(!shownTexts(frame).contains(LocalizedStrings::text("lsNoGuessData")));
    QQuickItem *retry = nullptr;
    // The retry button is picked by its visible title; if several matched, the last one in tree
    // order would be used.
    for (QQuickItem *button : shownItems(frame, "QQuickAbstractButton")) {
        if (button->property("text").toString() == LocalizedStrings::text("lsTryAgain"))
            retry = button;
    }
    QVERIFY(retry);

    // The network is back.
    m_server->setHandler([](const TestRequest &) {
        return TestResponse::json(R"({"start":0,"count":0,"total":0,"events":[]})");
    });
    // The handler is restored first so the retry's request succeeds; the baseline count then shows
    // exactly one new request.
    const int requests = m_server->requestCount();
    // The retry sits somewhere inside the frame, so its centre is mapped to scene coordinates
    // before clicking.
    QTest::mouseClick(
            &view, Qt::LeftButton, {},
            retry->mapToScene(QPointF(retry->width() / 2, retry->height() / 2)).toPoint());
    QTRY_COMPARE(m_server->requestCount(), requests + 1);
    // A successful empty load leaves error mode, so the tip switches to the plain empty text and
    // the retry button is hidden.
    QTRY_VERIFY(!screen->madeNoDataTipView()->isErrorMode());
    QTRY_VERIFY(shownTexts(frame).contains(LocalizedStrings::text("lsNoData")));
    QVERIFY(!shownTexts(frame).contains(LocalizedStrings::text("lsNoGuessData")));
    QVERIFY(!retry->isVisible());
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.value(0).toString()));
}

// Offline after Chengdu's list was stored, Beijing's screen shows the failed-network tip, never
// Chengdu's cards under "北京".
void tst_HotEventsView::offlineShowsNoOtherCitysSnapshot()
{
    // One event stored for another location; its title is the string that must not appear on
    // screen.
    const QJsonObject chengdu{ { "id", "9" },
                               { "title", QStringLiteral("成都的活动") },
                               { "loc_id", "118318" },
                               { "begin_time", "2026-12-20 19:00:00" },
                               { "end_time", "2026-12-20 21:00:00" } };
    // Written straight into the file cache as compact JSON before the screen exists, so it is on
    // disk when the screen starts.
    QVERIFY(VELFileCache::saveHotEventsFileStr(
            QString::fromUtf8(QJsonDocument(QJsonObject{ { "start", 0 },
                                                         { "count", 1 },
                                                         { "total", 1 },
                                                         { "events", QJsonArray{ chengdu } } })
                                      .toJson(QJsonDocument::Compact))));
    // Every request then fails, so only the stored list could fill the screen.
    dropEveryRequest();
    HotEventsController *screen = launchScreen();
    QTRY_VERIFY(screen->noDataTipVisible());
    Animator::runAll();

    QQuickView view;
    QList<QQmlError> warnings;
    QQuickItem *frame = showScreen(view, screen, warnings);
    QVERIFY(frame);
    // The error tip is shown and the cached title is absent.
    QTRY_VERIFY(shownTexts(frame).contains(LocalizedStrings::text("lsNoDataError")));
    QVERIFY(!shownTexts(frame).contains(QStringLiteral("成都的活动")));
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.value(0).toString()));
}

// The carousel's dots are drawn in the skin's colours for them (whose contrast the skin's tests
// check), the current page's apart.
void tst_HotEventsView::pageDotsInSkinColours()
{
    // Three events, so the page control should end up with three pages and three dots.
    m_server->setHandler([](const TestRequest &) {
        QJsonArray events;
        for (int i = 0; i < 3; ++i) {
            events.append(QJsonObject{ { "id", QString::number(i) },
                                       { "title", QStringLiteral("hot %1").arg(i) },
                                       { "loc_id", "108288" },
                                       { "begin_time", "2026-12-20 19:00:00" },
                                       { "end_time", "2026-12-20 21:00:00" } });
        }
        return TestResponse::json(QJsonDocument(QJsonObject{ { "start", 0 },
                                                             { "count", 3 },
                                                             { "total", 3 },
                                                             { "events", events } })
                                          .toJson(QJsonDocument::Compact));
    });
    HotEventsController *screen = launchScreen();
    // Waits until the loaded events reach the page control before the frame is shown.
    QTRY_COMPARE(screen->pageControl()->numberOfPages(), 3);

    QQuickView view;
    QList<QQmlError> warnings;
    QQuickItem *frame = showScreen(view, screen, warnings);
    QVERIFY(frame);
    QList<QQuickItem *> dots;
    // The assignment sits inside QTRY_COMPARE, so the dots are collected again on each retry and
    // the variable holds the final list once three exist.
    QTRY_COMPARE((dots = namedItems(frame, QStringLiteral("pageDot"))).size(), 3);
    VELSkin *skin = EVBaseViewController::skin();
    const QColor current = *skin->colorWithKey(kColorCurrentPageIndicatorKey);
    const QColor other = *skin->colorWithKey(kColorPageIndicatorKey);
    // std::as_const keeps the range-for from detaching the QList.
    for (QQuickItem *dot : std::as_const(dots)) {
        QVERIFY(dot->isVisible());
        // Every dot is fully opaque, so the current page is told apart by colour alone.
        QCOMPARE(dot->opacity(), 1.0);
        const bool isCurrent
                = dot->property("index").toInt() == screen->pageControl()->currentPage();
        QCOMPARE(dot->property("color").value<QColor>(), isCurrent ? current : other);
    }
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.value(0).toString()));
}

HotEventsController *tst_HotEventsView::launchScreen()
{
    // The hot screen is the first tab; a plain controller fills the second so the bar has two
    // tabs.
    auto *screen = new HotEventsController;
    m_tabs = std::make_unique<TabBarController>(QList<TabBarController::Tab>{
            { screen, "A", kImageTabbarHotKey },
            { new EVBaseViewController, "B", kImageTabbarCategoryKey } });
    // Each launch registers its new tab bar on the shared factory.
    EVControllerFactory::sharedInstance().setTabBarController(m_tabs.get());
    return screen;
}

void tst_HotEventsView::dropEveryRequest()
{
    // The connection closes with no response at all, so the client sees a network failure rather
    // than an HTTP error status.
    m_server->setHandler([](const TestRequest &) {
        TestResponse dropped;
        dropped.closeWithoutReply = true;
        return dropped;
    });
}

QTEST_MAIN(tst_HotEventsView)
#include "tst_hoteventsview.moc"
