#include "ServiceAt.h"
#include "StandIn.h"
#include "TestHome.h"
#include "TestServer.h"
#include "api/VELHosts.h"
#include "api/VELOAuthStore.h"
#include "api/VELService.h"
#include "api/VELTicketArray.h"
#include "api/VelariQueryPeople.h"
#include "event/TicketController.h"
#include "event/TicketListCell.h"
#include "platform/Clock.h"
#include "platform/LocalizedStrings.h"
#include "platform/PassLibrary.h"
#include "platform/PassPackage.h"
#include "platform/Reachability.h"
#include "shell/EVControllerFactory.h"
#include "shell/TabBarController.h"
#include "stat/VELAnalyticsSDK.h"
#include "storage/AppContext.h"
#include "theme/VELSkin.h"
#include "theme/VELSkinKeys.h"

#include <QDirIterator>
#include <QTest>

namespace {

const QTimeZone kShanghai(QByteArrayLiteral("Asia/Shanghai"));

VELTicketPtr ticket(const QString &json)
{
    return VELTicket::objectWithString(json);
}

int reported(const QString &label)
{
    const auto calls = VELAnalyticsSDK::sharedInstance().calls();
    return int(std::count_if(calls.begin(), calls.end(), [&](const auto &call) {
        return call.name == u"TicketDetailPage" && call.label == label;
    }));
}

} // namespace

// The ticket rows and the ticket screen: their texts, and the passes wallet row against the
// stand-in's signed passes.
class tst_Ticket : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sceneTime_data();
    void sceneTime();
    void orderTexts();
    void rowBadge();
    void addThenOpenThePass();
    void withoutWalletTheRowIsInert();
    void invalidPassIsRefused_data();
    void invalidPassIsRefused();

private:
    TicketController *open(const VELTicketPtr &order);
    VELTicketPtr firstOrder();

    StandIn m_service;
    QByteArray m_firstPass; // the signed pass of the sample account's first order
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TabBarController> m_tabs;
    VELDefaultSkin m_skin;
};

void tst_Ticket::initTestCase()
{
    QVERIFY2(m_service.startWithRequestLog(), qPrintable(m_service.errorOutput()));
    const TestHome home;
    m_service.configureClient();
    const VELTicketPtr order = firstOrder();
    QVERIFY(order);
    QVERIFY(order->identifier() != u"7");
    m_firstPass = StandIn::get(VelariQueryPeople::queryForPasskBookWithOrderId(order->identifier()))
                          ->responseData();
    QVERIFY(PassPackage::read(m_firstPass));
    VELOAuthStore::sharedInstance().clear();
}

void tst_Ticket::init()
{
    m_home = std::make_unique<TestHome>();
    EVBaseViewController::setSkin(&m_skin);
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    m_service.configureClient();
    Clock::setTimeZone(kShanghai);
    m_tabs = std::make_unique<TabBarController>(
            QList<TabBarController::Tab>{ { new EVBaseViewController, "A", kImageTabbarHotKey } });
    EVControllerFactory::sharedInstance().setTabBarController(m_tabs.get());
}

void tst_Ticket::cleanup()
{
    EVControllerFactory::sharedInstance().setTabBarController(nullptr);
    m_tabs.reset();
    VELOAuthStore::sharedInstance().clear();
    Clock::reset();
    m_home.reset();
    EVBaseViewController::setSkin(nullptr);
}

TicketController *tst_Ticket::open(const VELTicketPtr &order)
{
    auto *screen = new TicketController;
    screen->setContext(
            { { EVBaseViewController::kContextTicketKey, EVBaseViewController::record(order) } });
    m_tabs->viewControllers().first()->push(screen, false);
    screen->loadViewIfNeeded();
    return screen;
}

VELTicketPtr tst_Ticket::firstOrder()
{
    const QJsonObject order = m_service.sampleOrder();
    return order.isEmpty() ? nullptr : VELTicket::objectWithDictionary(order);
}

void tst_Ticket::sceneTime_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("scene");
    QTest::addColumn<QString>("text");
    const QDateTime now(QDate(2024, 3, 1), QTime(9, 0), kShanghai);
    QTest::newRow("Sunday this year")
            << now << QDateTime(QDate(2024, 5, 5), QTime(19, 30), kShanghai)
            << QStringLiteral("05-05 周日 19:30");
    QTest::newRow("Monday") << now << QDateTime(QDate(2024, 5, 6), QTime(8, 5), kShanghai)
                            << QStringLiteral("05-06 周一 08:05");
    QTest::newRow("next year") << now << QDateTime(QDate(2025, 1, 4), QTime(20, 0), kShanghai)
                               << QStringLiteral("2025-01-04 周六 20:00");
    QTest::newRow("no date") << now << QDateTime() << QString();
}

void tst_Ticket::sceneTime()
{
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, scene);
    QFETCH(QString, text);
    Clock::setNow(now);
    QCOMPARE(TicketController::ticketTimeOfDateTime(scene), text);
}

// The order's rows: kind and number, price with two decimals, the event's rows.
void tst_Ticket::orderTexts()
{
    TicketController *screen = open(
            ticket(R"({"id":"7","kind_name":"VIP票","num":2,"price":80,"phone":"138****1234",)"
                   R"("code":"1234567890","begin_time":"2026-05-03 19:30:00",)"
                   R"("event":{"id":"1","title":"话剧《茶馆》","address":"首都剧场",)"
                   R"("begin_time":"2026-05-03 19:30:00","end_time":"2026-05-03 22:00:00"}})"));
    const auto table = screen->table();
    QCOMPARE(table.size(), 3);
    QCOMPARE(table.at(0).size(), 5);
    QCOMPARE(table.at(1).size(), 1);
    QCOMPARE(table.at(2).size(), 3);
    QCOMPARE(table.at(0).at(0).value, QStringLiteral("VIP票 2 张"));
    QCOMPARE(table.at(0).at(2).value, QStringLiteral("80.00 元"));
    QCOMPARE(table.at(0).at(3).value, "138****1234");
    QCOMPARE(table.at(0).at(4).value, "1234567890");
    QCOMPARE(table.at(2).at(0).value, QStringLiteral("话剧《茶馆》"));
    QVERIFY(table.at(2).at(0).selectable && table.at(2).at(0).disclosure);
    QVERIFY(!table.at(2).at(1).selectable);
    QCOMPARE(table.at(2).at(2).value, QStringLiteral("首都剧场"));
    QCOMPARE(screen->title(), LocalizedStrings::text("lsTicketTitle"));
}

// The number badge turns to the past colour once the ticket's time has begun.
void tst_Ticket::rowBadge()
{
    Clock::setNow(QDateTime(QDate(2026, 5, 3), QTime(20, 0), kShanghai));
    TicketListCell cell;
    cell.setTicket(ticket(R"({"num":3,"begin_time":"2026-05-03 19:30:00",)"
                          R"("event":{"title":"T","address":"A"}})"));
    QCOMPARE(cell.numberText(), "3");
    QCOMPARE(cell.badgeColorKey(), kColorTicketNumberPastKey);
    QCOMPARE(cell.titleText(), "T");
    cell.setTicket(ticket(R"({"num":1,"begin_time":"2026-05-04 19:30:00"})"));
    QCOMPARE(cell.badgeColorKey(), kColorTicketNumberKey);
}

// The wallet row fetches the ticket's signed pass and shows the add-pass sheet; added, the row
// says so, and choosing it again offers to open the pass, which shows it.
void tst_Ticket::addThenOpenThePass()
{
    const VELTicketPtr order = firstOrder();
    QVERIFY(order);
    TicketController *screen = open(order);
    QCOMPARE(screen->table().at(1).at(0).value, LocalizedStrings::text("lsAddToPassbook"));
    const int adds = reported("AddPassbook");
    screen->selectRow(TicketController::WalletSection, 0);
    QCOMPARE(reported("AddPassbook"), adds + 1);
    QCOMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Loading);
    QTRY_VERIFY(screen->passView());
    QCOMPARE(screen->passView()->mode(), PassViewController::Mode::Add);
    QCOMPARE(screen->passView()->pass().serialNumber(), order->identifier());
    QVERIFY(!screen->passbookAdded());
    screen->passView()->add();
    QVERIFY(screen->passbookAdded());
    QVERIFY(PassLibrary::sharedInstance().containsPass(TicketController::kPassTypeIdentifier,
                                                       order->identifier()));
    QCOMPARE(screen->table().at(1).at(0).value, LocalizedStrings::text("lsAllreadyAddToPassbook"));
    QCOMPARE(screen->table().at(1).at(0).colorKey, kColorDesactiveTicketButtonKey);

    QTRY_VERIFY(!m_tabs->modalController());
    const int opens = reported("OpenPassbook");
    screen->selectRow(TicketController::WalletSection, 0);
    QCOMPARE(reported("OpenPassbook"), opens + 1);
    VELAlert *sheet = screen->passbookSheet();
    QVERIFY(sheet && sheet->isActionSheet());
    const int item = int(sheet->buttons().indexOf(LocalizedStrings::text("lsOpenPassbook")));
    QVERIFY(item >= 0);
    sheet->press(item);
    QTRY_VERIFY(screen->passView());
    QCOMPARE(screen->passView()->mode(), PassViewController::Mode::Show);
}

// Without a passes wallet the row says so and does nothing.
void tst_Ticket::withoutWalletTheRowIsInert()
{
    PassPackage::setTrustedCertificatePath(QString());
    const int before = int(m_service.loggedRequests().size());
    TicketController *screen = open(ticket(R"({"id":"7","num":1})"));
    const TicketController::Row wallet = screen->table().at(1).at(0);
    QCOMPARE(wallet.value, LocalizedStrings::text("lsNoSupportPassbook"));
    QVERIFY(!wallet.selectable);
    screen->selectRow(TicketController::WalletSection, 0);
    QVERIFY(!screen->currentRequest());
    QTest::qWait(100);
    QCOMPARE(int(m_service.loggedRequests().size()), before);
    m_service.configureClient();
}

void tst_Ticket::invalidPassIsRefused_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a zip") << QByteArray("PK not really a pass") << 200 << "lsPassInvalidError";
    // Signed as it should be, but for the stand-in's first order, not for order 7.
    QTest::newRow("another ticket's pass") << m_firstPass << 200 << "lsPassInvalidError";
    QTest::newRow("server error") << QByteArray("oops") << 500 << "lsOtherError";
}

// A reply that is not this ticket's valid pass is reported and nothing is shown or added.
void tst_Ticket::invalidPassIsRefused()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, message);
    QVERIFY(!body.isEmpty());
    TestServer server;
    QVERIFY(server.listen());
    server.setHandler([&](const TestRequest &) {
        TestResponse response = TestResponse::text(QByteArray());
        response.status = status;
        response.body = body;
        return response;
    });
    pointServiceAt(server.url(QString()).toString());
    TicketController *screen = open(ticket(R"({"id":"7","num":1})"));
    screen->selectRow(TicketController::WalletSection, 0);
    QTRY_COMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Error);
    QCOMPARE(screen->overlayText(), LocalizedStrings::text(message.toLatin1().constData()));
    QVERIFY(!screen->passView());
    QVERIFY(!screen->passbookAdded());
    QCOMPARE(screen->table().at(1).at(0).value, LocalizedStrings::text("lsAddToPassbook"));
    QVERIFY(!QDirIterator(PassLibrary::sharedInstance().directory(), QDir::Files,
                          QDirIterator::Subdirectories)
                     .hasNext());
    m_service.configureClient();
}

QTEST_MAIN(tst_Ticket)
#include "tst_ticket.moc"
