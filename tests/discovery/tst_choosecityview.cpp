/*
 * Drives the city chooser through its QML navigation stack in a real window, using the mouse, keys
 * and input-method events. A one-tab bar controller supplies the stack, showView loads
 * NavigationStack.qml over it, and a local server answers with four cities filtered by q. Each
 * test pushes a chooser, then waits until all four rows are in and laid out. It clicks, drags or
 * types at positions computed from the bar heights and 40-point rows, then checks the stack depth
 * and the chosen city. Cleanup fails the test if the QML engine gave any warning.
 */
#include "ListTestSupport.h"
#include "TestHome.h"
#include "TestServer.h"
#include "ViewTestSupport.h"
#include "api/VELLoc.h"
#include "discovery/ChooseCityController.h"
#include "platform/Reachability.h"
#include "shell/Animator.h"
#include "shell/NavigationController.h"
#include "shell/TabBarController.h"
#include "shell/ViewEngine.h"
#include "storage/AppContext.h"
#include "theme/VELSkin.h"
#include "theme/VELSkinKeys.h"

#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QUrlQuery>
#include <QtQml/QQmlExtensionPlugin>

// The application's QML modules are linked in statically, so their plugins are imported by name
// for the engine to find.
Q_IMPORT_QML_PLUGIN(Velari_DiscoveryPlugin)
Q_IMPORT_QML_PLUGIN(Velari_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velari_StoragePlugin)

namespace {

const QStringList kNames{ u"北京"_qs, u"上海"_qs, u"成都"_qs, u"广州"_qs };

// Ids run from 108288 by index and uids are "c" plus the index. For example, key 成都 gives one
// city, id 108290, uid c2.
QByteArray cities(const QString &key)
{
    QJsonArray list;
    for (qsizetype i = 0; i < kNames.size(); ++i) {
        if (key.isEmpty() || kNames.at(i).contains(key))
            list.append(QJsonObject{ { "id", QString::number(108288 + i) },
                                     { "uid", QStringLiteral("c%1").arg(i) },
                                     { "name", kNames.at(i) } });
    }
    return QJsonDocument(QJsonObject{ { "start", 0 },
                                      { "count", list.size() },
                                      { "total", list.size() },
                                      { "locs", list } })
            .toJson(QJsonDocument::Compact);
}

// The middle of the city list's row: below the navigation bar (44) and the search bar (44).
QPoint rowCenter(int row)
{
    // x 160 is the middle of the 320-point width. For row 2, y is 88 + 80 + 20 = 188.
    return QPoint(160, 44 + 44 + row * 40 + 20);
}

} // namespace

// The city chooser in a navigation stack in a real window, driven with the mouse and keys.
class tst_ChooseCityView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void backArrowPops();
    void chosenCityAgainCloses();
    void dragIsNeverATap();
    void clearedSearchShowsTheCities();
    void resultTapChoosesOnlyTheResult();

private:
    // A stack with a root screen and the chooser pushed on it, shown in the view.
    ChooseCityController *pushChooser();
    // 1 means only the root screen; 2 means the chooser is on top.
    int depth() const { return m_tabs->viewControllers().at(0)->depth(); }

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TabBarController> m_tabs;
    std::unique_ptr<QQuickView> m_view;
    QList<QQmlError> m_warnings;
};

void tst_ChooseCityView::init()
{
    m_home = std::make_unique<TestHome>();
    // Static, so the skin whose address is passed outlives init and every later test.
    static VELDefaultSkin skin;
    EVBaseViewController::setSkin(&skin);
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->listen());
    pointServiceAt(m_server->url(QString()).toString());
    m_server->setHandler([](const TestRequest &request) {
        const QUrlQuery query(QString::fromLatin1(request.query()));
        return TestResponse::json(
                cities(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded)));
    });
    // Matches row 0 of cities(), so 北京 is both the chosen city and the first row.
    AppContext::sharedInstance().setChoosedCity(VELLoc::objectWithDictionary(
            { { "id", "108288" }, { "uid", "c0" }, { "name", kNames.at(0) } }));

    m_tabs = std::make_unique<TabBarController>(
            QList<TabBarController::Tab>{ { new EVBaseViewController, "A", kImageTabbarHotKey } });
    m_view = std::make_unique<QQuickView>();
    // Warnings are collected per test, and cleanup fails on any of them.
    m_warnings.clear();
    QVERIFY(showView(*m_view, QUrl(QStringLiteral("qrc:/Velari/Shell/NavigationStack.qml")),
                     { { QStringLiteral("navigation"),
                         QVariant::fromValue(m_tabs->viewControllers().at(0)) } },
                     m_warnings));
}

void tst_ChooseCityView::cleanup()
{
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
    m_view.reset();
    m_tabs.reset();
    m_server.reset();
    m_home.reset();
}

ChooseCityController *tst_ChooseCityView::pushChooser()
{
    auto *chooser = new ChooseCityController;
    // Pushed without animation, so the chooser is on screen at once.
    m_tabs->viewControllers().at(0)->push(chooser, false);
    // All four rows within 5000 ms, or nullptr, which the calling QVERIFY fails on.
    if (!QTest::qWaitFor([chooser] { return chooser->dataSource()->rowCount() == kNames.size(); },
                         5000))
        return nullptr;
    QTest::qWait(50); // the rows are laid out in the next frame
    return chooser;
}

void tst_ChooseCityView::backArrowPops()
{
    QVERIFY(pushChooser());
    QCOMPARE(depth(), 2);
    // (20, 22) lies at the left of the 44-point navigation bar, where the back arrow is.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(20, 22));
    QTRY_COMPARE(depth(), 1);
}

// Offline, the chooser may list only the chosen city: tapping it is the way out.
void tst_ChooseCityView::chosenCityAgainCloses()
{
    QVERIFY(pushChooser());
    // Row 0 is the chosen city 北京.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, rowCenter(0));
    QTRY_COMPARE(depth(), 1);
    QCOMPARE(AppContext::sharedInstance().choosedCity()->name(), kNames.at(0));
}

void tst_ChooseCityView::dragIsNeverATap()
{
    QVERIFY(pushChooser());
    // Starts at x 40 on row 1. Ten moves of 24 points, 16 ms apart, reach x 280, and the press is
    // released there: a 240-point sideways drag.
    const QPoint from = rowCenter(1) - QPoint(120, 0);
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(m_view.get(), from + QPoint(step * 24, 0), 16);
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, from + QPoint(240, 0), 16);
    QTest::qWait(100);
    QCOMPARE(depth(), 2);
    QCOMPARE(AppContext::sharedInstance().choosedCity()->name(), kNames.at(0));

    // A tap on the same row chooses it.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, rowCenter(1));
    QTRY_COMPARE(depth(), 1);
    QCOMPARE(AppContext::sharedInstance().choosedCity()->name(), kNames.at(1));
}

void tst_ChooseCityView::clearedSearchShowsTheCities()
{
    ChooseCityController *chooser = pushChooser();
    QVERIFY(chooser);
    // (100, 66) is in the middle of the search bar, under the navigation bar.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(100, 44 + 22));
    QTRY_VERIFY(chooser->isSearchActive());
    // "x" matches no city, yet the results layer shows.
    QTest::keyClick(m_view.get(), Qt::Key_X);
    QTRY_COMPARE(chooser->searchText(), QStringLiteral("x"));
    QVERIFY(chooser->resultsVisible());

    // Clearing the text keeps search active but hides the results, so row 2, 成都, can be tapped in
    // the city list.
    QTest::keyClick(m_view.get(), Qt::Key_Backspace);
    QTRY_COMPARE(chooser->searchText(), QString());
    QVERIFY(chooser->isSearchActive());
    QVERIFY(!chooser->resultsVisible());
    // The city list shows again, and a tap on it chooses.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, rowCenter(2));
    QTRY_COMPARE(depth(), 1);
    QCOMPARE(AppContext::sharedInstance().choosedCity()->name(), kNames.at(2));
}

// The results cover the city list: a tap below the one result finds no city, a tap on the result
// chooses it.
void tst_ChooseCityView::resultTapChoosesOnlyTheResult()
{
    ChooseCityController *chooser = pushChooser();
    QVERIFY(chooser);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(100, 44 + 22));
    QTRY_VERIFY(chooser->isSearchActive());
    // The name is committed as input-method text to the focused field, which matches exactly one
    // city.
    QInputMethodEvent typed;
    typed.setCommitString(kNames.at(2));
    QCoreApplication::sendEvent(m_view->focusObject(), &typed);
    QTRY_COMPARE(chooser->dataSource()->searchResultsModel()->rowCount(), 1);
    QVERIFY(chooser->resultsVisible());
    QTest::qWait(50);
    // Row 3's position lies below the single result, where the results cover the list. Row 0's
    // position is the result itself.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, rowCenter(3));
    QTest::qWait(100);
    QCOMPARE(depth(), 2);
    QCOMPARE(AppContext::sharedInstance().choosedCity()->name(), kNames.at(0));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, rowCenter(0));
    QTRY_COMPARE(depth(), 1);
    QCOMPARE(AppContext::sharedInstance().choosedCity()->name(), kNames.at(2));
}

QTEST_MAIN(tst_ChooseCityView)
#include "tst_choosecityview.moc"
