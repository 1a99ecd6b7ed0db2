#include "../discovery/TabsWindow.h"
#include "ProcessTree.h"
#include "StandIn.h"
#include "TestHome.h"
#include "account/LoginController.h"
#include "event/MyEventsController.h"
#include "event/PassViewController.h"
#include "event/TicketController.h"
#include "platform/LocalizedStrings.h"
#include "platform/Reachability.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/TabBarController.h"
#include "storage/AppContext.h"
#include "theme/VELSkinKeys.h"

#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Velari_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Velari_DiscoveryPlugin)
Q_IMPORT_QML_PLUGIN(Velari_EventPlugin)
Q_IMPORT_QML_PLUGIN(Velari_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velari_StoragePlugin)

// The my-events tab in the application's tab view, in a real window against the service
// stand-in, driven with the mouse: the sample account's lists, a ticket and its pass.
class tst_MyEventsView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void ticketPassFromTheThirdTab();

private:
    StandIn m_service;
    std::unique_ptr<TestHome> m_home;
    TabsWindow m_window;
};

void tst_MyEventsView::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorOutput()));
    m_home = std::make_unique<TestHome>();
    m_service.configureClient();
    // The reachability is forced to Wi-Fi for the whole run rather than read from the machine.
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    EVControllerFactory &factory = EVControllerFactory::sharedInstance();
    // Without this entry the factory could not build the screen that a tapped ticket opens; the
    // test later expects a TicketController on top of the tab's stack.
    factory.registerScreen(QStringLiteral("ticketController"), [] { return new TicketController; });
    factory.setLoginPresenter([](TabBarController *parent, bool backToHot, const QString &) {
        LoginController::showModal(parent, backToHot);
    });
    // Only the third tab is a real screen; the first two are bare controllers that fill the bar.
    // show() gives false when the window could not be set up.
    QVERIFY(m_window.show({ { new EVBaseViewController, "A", kImageTabbarHotKey },
                            { new EVBaseViewController, "B", kImageTabbarCategoryKey },
                            { new MyEventsController, "C", kImageTabbarMyEventKey } }));
}

void tst_MyEventsView::cleanup()
{
    // An empty first warning means the window logged nothing during the test; otherwise its text
    // becomes the failure message.
    QVERIFY2(m_window.firstWarning().isEmpty(), qPrintable(m_window.firstWarning()));
}

// Logged in, a click on the third tab shows the participated events; the tickets segment shows
// the tickets, a ticket its screen, and its wallet row the pass with its QR code.
void tst_MyEventsView::ticketPassFromTheThirdTab()
{
    QVERIFY(m_service.logIn(QStringLiteral("xiaoming@velari.com"), QStringLiteral("velari2026")));
    AppContext::sharedInstance().updateContext();
    // The point must land on the third tab's button: the comparison that follows fails if any
    // other tab was selected.
    QTest::mouseClick(m_window.window(), Qt::LeftButton, {}, QPoint(267, 568 - 25));
    QCOMPARE(m_window.tabs()->selectedIndex(), 2);
    QVERIFY(!m_window.tabs()->modalController());
    auto *screen = qobject_cast<MyEventsController *>(
            m_window.tabs()->viewControllers().at(2)->rootController());
    QVERIFY(screen);
    // currentRequest stays set while the list loads; QTRY_VERIFY polls until it clears.
    QTRY_VERIFY(!screen->currentRequest());
    // value(0) gives a null pointer on an empty list, so an account with no participated events
    // fails at the QVERIFY instead of crashing.
    const VELEventPtr participated = std::dynamic_pointer_cast<VELEvent>(
            screen->participantDataSource()->dataArray().value(0));
    QVERIFY(participated);
    // shownText gives the item drawing that text, or null, so this waits until the first event's
    // title is on screen.
    QTRY_VERIFY(m_window.shownText(participated->title()));
    // The web engine is large: it comes with the first web page, not with a list.
    QVERIFY(!ProcessTree::mappings(QCoreApplication::applicationPid())
                     .contains("libQt6WebEngineCore"));

    // The segment is found by its localized label, so the test follows the same text a user sees.
    const QQuickItem *ticketsSegment = m_window.shownText(LocalizedStrings::text("lsTickts"));
    QVERIFY(ticketsSegment);
    m_window.tap(ticketsSegment);
    // The tap switches the screen's segment; the tickets list then loads its own data, which is
    // awaited next.
    QCOMPARE(screen->selectedIndex(), int(MyEventsController::Tickets));
    QTRY_VERIFY(!screen->currentRequest());
    const VELTicketPtr ticket = screen->ticketsDataSource()->ticketAt(0);
    QVERIFY(ticket);
    QTRY_VERIFY(m_window.shownText(ticket->event()->title()));
    // The participated list still exists once the other segment is chosen, but it is hidden.
    QVERIFY(!m_window.named(QStringLiteral("participatedList"))->isVisible());

    m_window.tap(m_window.shownText(ticket->event()->title()));
    NavigationController *tab = m_window.tabs()->viewControllers().at(2);
    // Depth 2 means the ticket screen was pushed over the list on the third tab's own navigation
    // stack rather than presented modally.
    QCOMPARE(tab->depth(), 2);
    auto *ticketScreen = qobject_cast<TicketController *>(tab->topController());
    QVERIFY(ticketScreen);
    QCOMPARE(ticketScreen->ticket(), ticket);
    QVERIFY(m_window.waitForTheStacks());

    const QQuickItem *walletRow = m_window.shownText(LocalizedStrings::text("lsAddToPassbook"));
    QVERIFY(walletRow);
    m_window.tap(walletRow);
    // The wallet row presents the pass sheet modally over the tab bar; its root must be a
    // PassViewController in Add mode.
    QTRY_VERIFY(m_window.tabs()->modalController());
    auto *sheet = qobject_cast<PassViewController *>(
            m_window.tabs()->modalController()->rootController());
    QVERIFY(sheet);
    QCOMPARE(sheet->mode(), PassViewController::Mode::Add);
    QVERIFY(m_window.waitForTheStacks());
    QQuickItem *code = m_window.named(QStringLiteral("passQrCode"));
    QVERIFY(code);
    QTRY_COMPARE(code->property("status").toInt(), 1); // Image.Ready
    QVERIFY(code->isVisible());
    // Besides being ready, the code image must be visible and carry a non-empty source size.
    QVERIFY(!code->property("sourceSize").toSizeF().isEmpty());
}

QTEST_MAIN(tst_MyEventsView)
#include "tst_myeventsview.moc"
