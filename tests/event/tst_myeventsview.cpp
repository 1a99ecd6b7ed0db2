#include "../discovery/ViewTestSupport.h"
#include "QuickItems.h"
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
#include "theme/VELSkin.h"
#include "theme/VELSkinKeys.h"

#include <QQuickView>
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
    // The visible text item that reads `text`, inside the window.
    QQuickItem *shownText(const QString &text) const;
    void tap(const QQuickItem *item) { clickCentre(m_window.get(), item); }
    bool waitForTheStacks() const;

    StandIn m_service;
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TabBarController> m_tabs;
    std::unique_ptr<QQuickView> m_window;
    QList<QQmlError> m_warnings;
    VELDefaultSkin m_skin;
};

void tst_MyEventsView::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorOutput()));
    m_home = std::make_unique<TestHome>();
    m_service.configureClient();
    EVBaseViewController::setSkin(&m_skin);
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    EVControllerFactory &factory = EVControllerFactory::sharedInstance();
    factory.registerScreen(QStringLiteral("ticketController"), [] { return new TicketController; });
    factory.setLoginPresenter([](TabBarController *parent, bool backToHot, const QString &) {
        LoginController::showModal(parent, backToHot);
    });
    m_tabs = std::make_unique<TabBarController>(QList<TabBarController::Tab>{
            { new EVBaseViewController, "A", kImageTabbarHotKey },
            { new EVBaseViewController, "B", kImageTabbarCategoryKey },
            { new MyEventsController, "C", kImageTabbarMyEventKey } });
    factory.setTabBarController(m_tabs.get());
    m_window = std::make_unique<QQuickView>();
    QVERIFY(showView(*m_window, QUrl(QStringLiteral("qrc:/Velari/Shell/TabsView.qml")),
                     { { QStringLiteral("tabs"), QVariant::fromValue(m_tabs.get()) } }, m_warnings,
                     QSize(320, 568)));
}

void tst_MyEventsView::cleanup()
{
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

QQuickItem *tst_MyEventsView::shownText(const QString &text) const
{
    const QRectF window(QPointF(0, 0), m_window->size());
    return findItem(m_window->contentItem(), [&](QQuickItem *item) {
        return item->inherits("QQuickText") && item->isVisible()
                && item->property("text").toString() == text
                && window.contains(item->mapRectToScene(item->boundingRect()).center());
    });
}

bool tst_MyEventsView::waitForTheStacks() const
{
    return QTest::qWaitFor([this] {
        return !findItem(m_window->contentItem(), [](QQuickItem *item) {
            return item->inherits("QQuickStackView") && item->property("busy").toBool();
        });
    });
}

// Logged in, a click on the third tab shows the participated events; the tickets segment shows
// the tickets, a ticket its screen, and its wallet row the pass with its QR code.
void tst_MyEventsView::ticketPassFromTheThirdTab()
{
    QVERIFY(m_service.logIn(QStringLiteral("xiaoming@velari.com"), QStringLiteral("velari2026")));
    AppContext::sharedInstance().updateContext();
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(267, 568 - 25));
    QCOMPARE(m_tabs->selectedIndex(), 2);
    QVERIFY(!m_tabs->modalController());
    auto *screen
            = qobject_cast<MyEventsController *>(m_tabs->viewControllers().at(2)->rootController());
    QVERIFY(screen);
    QTRY_VERIFY(!screen->currentRequest());
    const VELEventPtr participated = std::dynamic_pointer_cast<VELEvent>(
            screen->participantDataSource()->dataArray().value(0));
    QVERIFY(participated);
    QTRY_VERIFY(shownText(participated->title()));

    const QQuickItem *ticketsSegment = shownText(LocalizedStrings::text("lsTickts"));
    QVERIFY(ticketsSegment);
    tap(ticketsSegment);
    QCOMPARE(screen->selectedIndex(), int(MyEventsController::Tickets));
    QTRY_VERIFY(!screen->currentRequest());
    const VELTicketPtr ticket = screen->ticketsDataSource()->ticketAt(0);
    QVERIFY(ticket);
    QTRY_VERIFY(shownText(ticket->event()->title()));
    QVERIFY(!findItemNamed(m_window->contentItem(), QStringLiteral("participatedList"))
                     ->isVisible());

    tap(shownText(ticket->event()->title()));
    NavigationController *tab = m_tabs->viewControllers().at(2);
    QCOMPARE(tab->depth(), 2);
    auto *ticketScreen = qobject_cast<TicketController *>(tab->topController());
    QVERIFY(ticketScreen);
    QCOMPARE(ticketScreen->ticket(), ticket);
    QVERIFY(waitForTheStacks());

    const QQuickItem *walletRow = shownText(LocalizedStrings::text("lsAddToPassbook"));
    QVERIFY(walletRow);
    tap(walletRow);
    QTRY_VERIFY(m_tabs->modalController());
    auto *sheet = qobject_cast<PassViewController *>(m_tabs->modalController()->rootController());
    QVERIFY(sheet);
    QCOMPARE(sheet->mode(), PassViewController::Mode::Add);
    QVERIFY(waitForTheStacks());
    QQuickItem *code = findItemNamed(m_window->contentItem(), QStringLiteral("passQrCode"));
    QVERIFY(code);
    QTRY_COMPARE(code->property("status").toInt(), 1); // Image.Ready
    QVERIFY(code->isVisible());
    QVERIFY(!code->property("sourceSize").toSizeF().isEmpty());
}

QTEST_MAIN(tst_MyEventsView)
#include "tst_myeventsview.moc"
