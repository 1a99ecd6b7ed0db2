/*
 * Tests the QML event list against a local server that serves 45 events in pages of at most 30.
 * The cases cover the row count, the content height and the frame, a pull-down reload, and a drag
 * past the end that appends the last page. They also check that hostile titles and addresses are
 * drawn as plain single-line text without fetching pictures, and that the views' engine loads no
 * image from the network. init gives each test a fresh home and server and points the service at
 * it, and cleanup drops the server before the home. Each list test loads the screen's data, waits
 * for its first update, then shows the list over the screen's table.
 */
#include "ListTestSupport.h"
#include "TestHome.h"
#include "TestServer.h"
#include "ViewTestSupport.h"
#include "api/VELEventArray.h"
#include "api/VELHosts.h"
#include "api/VELService.h"
#include "api/VelariQueryEvent.h"
#include "discovery/EventsDataSource.h"
#include "discovery/PagedListLoader.h"
#include "shell/EVBaseViewController.h"
#include "shell/ViewEngine.h"
#include "theme/VELSkin.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Velari_DiscoveryPlugin)
Q_IMPORT_QML_PLUGIN(Velari_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velari_StoragePlugin)

namespace {

// Builds one page of the list reply as compact JSON, beginning at start with at most 30 events and
// never going past total; for example page(30, 45) gives ids 30 to 44 with count 15 and total 45.
QByteArray page(qint64 start, qint64 total)
{
    QJsonArray events;
    // Caps the page at total, so the last page is short: start 30, total 45 gives end 45 and 15
    // events.
    const qint64 end = qMin(start + 30, total);
    for (qint64 i = start; i < end; ++i) {
        events.append(QJsonObject{ { "id", QString::number(i) },
                                   { "title", QStringLiteral("Event %1").arg(i) },
                                   { "address", "798 Art Zone" },
                                   { "begin_time", "2026-12-20 19:00:00" },
                                   { "end_time", "2026-12-20 21:30:00" },
                                   { "wisher_count", 7 },
                                   { "participant_count", 2 } });
    }
    return QJsonDocument(QJsonObject{ { "start", start },
                                      { "count", end - start },
                                      { "total", total },
                                      { "events", events } })
            .toJson(QJsonDocument::Compact);
}

// A mouse drag from one point to another in small steps, as a finger would.
void dragMouse(QWindow *window, QPoint from, QPoint to)
{
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    const int steps = 20;
    for (int i = 1; i <= steps; ++i) {
        // Moves in straight-line steps, each after 16 ms; dragging from (160, 60) to (160, 360)
        // passes (160, 210) at step 10 and moves 15 points a step.
        QTest::mouseMove(window, from + (to - from) * i / steps, 16);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, to, 16);
}

} // namespace

// The event list as QML draws it, driven with the mouse.
class tst_EventListView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rowsPullAndLoadMore();
    void hostileTextsStayPlain_data();
    void hostileTextsStayPlain();
    void viewEngineFetchesNothing();

private:
    // The event list in a window of 320 x 480, over the screen's table.
    QQuickItem *showList(QQuickView &view, EventListScreen &screen, QList<QQmlError> &warnings);

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestServer> m_server;
};

void tst_EventListView::init()
{
    m_home = std::make_unique<TestHome>();
    // Static, so the pointer handed to setSkin stays valid across every test function and after
    // cleanup.
    static VELDefaultSkin skin;
    EVBaseViewController::setSkin(&skin);
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->listen());
    pointServiceAt(m_server->url(QString()).toString());
    // The handler ignores the path and serves the page named by the start query item; a request
    // without start parses an empty string to 0 and gets the first page.
    m_server->setHandler([](const TestRequest &request) {
        const QUrlQuery query(QString::fromLatin1(request.query()));
        return TestResponse::json(
                page(query.queryItemValue(QStringLiteral("start")).toLongLong(), 45));
    });
}

void tst_EventListView::cleanup()
{
    // The server goes first, while the home it may rely on still exists.
    m_server.reset();
    m_home.reset();
}

void tst_EventListView::rowsPullAndLoadMore()
{
    EventListScreen screen;
    // The first page is fetched before any view exists; updates counts each completed load of the
    // screen's data.
    screen.loadData();
    QTRY_COMPARE(screen.updates, 1);

    QQuickView view;
    QList<QQmlError> warnings;
    QQuickItem *list = showList(view, screen, warnings);
    QVERIFY(list);

    // Rows of 156 points with their event's fields.
    QTRY_COMPARE(list->property("count").toInt(), 30);
    // 30 rows of 156 points make a content height of 4680.
    QTRY_COMPARE(screen.table.contentSize().height(), 30 * 156.0);
    QCOMPARE(screen.table.frame().size(), QSizeF(320, 480));

    // Pull down past the band and let go: the list reloads its first page.
    dragMouse(&view, QPoint(160, 60), QPoint(160, 360));
    QTRY_COMPARE(screen.updates, 2);
    // Two requests: the initial load and the reload started by the pull.
    QCOMPARE(m_server->requestCount(), 2);
    // The reload asks without start, so the handler serves events 0 to 29 again.
    QVERIFY(!QUrlQuery(QString::fromLatin1(m_server->requests().at(1).query()))
                     .hasQueryItem("start"));
    QTRY_VERIFY(!screen.source.isRefreshLoading());
    // topMargin back at 0 shows that the pulled-down band has closed after the refresh.
    QTRY_COMPARE(list->property("topMargin").toReal(), 0.0);

    // Near the end, drag up past it: the next page is appended.
    list->setProperty("contentY", 30 * 156.0 - 480 - 20);
    dragMouse(&view, QPoint(160, 420), QPoint(160, 60));
    QTRY_COMPARE(screen.updates, 3);
    // The third request starts at 30, the number of rows already held.
    QCOMPARE(QUrlQuery(QString::fromLatin1(m_server->requests().at(2).query()))
                     .queryItemValue("start"),
             QStringLiteral("30"));
    // 30 + 15 = 45 rows, which reaches the total of 45, so no next page remains.
    QTRY_COMPARE(list->property("count").toInt(), 45);
    QVERIFY(!screen.source.hasNextPage());

    // showList collects the QML warnings; the first one, if any, is printed as the failure
    // message.
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.value(0).toString()));
}

// Whatever URL reaches the views' engine from outside data, it loads nothing over the network.
void tst_EventListView::viewEngineFetchesNothing()
{
    QQmlEngine engine;
    // The engine is prepared exactly as the app's views are, so the Image below goes through the
    // same network setup.
    ViewEngine::prepare(engine);
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import QtQuick\nImage { source: \"%1\" }")
                              .arg(m_server->url(QStringLiteral("/beacon.png")).toString())
                              .toUtf8(),
                      QUrl());
    std::unique_ptr<QObject> image(component.create());
    QVERIFY2(image, qPrintable(component.errorString()));
    // The test waits for the load to fail, and only then does the zero request count prove nothing
    // reached the server.
    QTRY_COMPARE(image->property("status").toInt(), 3); // Image.Error
    QCOMPARE(m_server->requestCount(), 0);
}

QQuickItem *tst_EventListView::showList(QQuickView &view, EventListScreen &screen,
                                        QList<QQmlError> &warnings)
{
    // Loads the list's QML with the screen's table as its table property; warnings receives
    // anything QML reports while loading.
    return showView(view, QUrl(QStringLiteral("qrc:/Velari/Discovery/EventListView.qml")),
                    { { QStringLiteral("table"), QVariant::fromValue(&screen.table) } }, warnings);
}

void tst_EventListView::hostileTextsStayPlain_data()
{
    // "%1" is the test server, "%2" a large picture on this machine.
    QTest::addColumn<QString>("text");
    QTest::newRow("remote picture")
            << QStringLiteral("<img src=\"%1/beacon.png\" width=300 height=300>Night market");
    QTest::newRow("local picture")
            << QStringLiteral("<img src=\"file://%2\" width=300 height=300>Jazz");
    QTest::newRow("markup") << QStringLiteral("<b>Bold</b> &amp; <font color=red>red</font>");
    // 10,000 copies of one character, to test that a single very long line is elided.
    QTest::newRow("10,000 characters") << QString(10000, u'长');
    // "长安街\n" is 4 characters, so 750 copies give 3000 characters over 750 lines.
    QTest::newRow("3000 characters of lines") << QStringLiteral("长安街\n").repeated(750);
}

// Titles and addresses come from the service: they are shown as the characters they are, never
// as markup that loads pictures from anywhere or draws local files over the row.
void tst_EventListView::hostileTextsStayPlain()
{
    QFETCH(QString, text);
    QTemporaryDir directory;
    const QString picture = directory.filePath(QStringLiteral("large.png"));
    QImage large(300, 300, QImage::Format_RGB32);
    large.fill(Qt::red);
    QVERIFY(large.save(picture));
    // replace returns the string itself, so both placeholders are filled in the same text; rows
    // without placeholders are left as they are.
    text.replace(QStringLiteral("%1"), m_server->url(QString()).toString())
            .replace(QStringLiteral("%2"), picture);
    const QString poster = m_server->url(QStringLiteral("/poster.png")).toString();
    m_server->setHandler([text, poster](const TestRequest &request) {
        // Paths other than the list get 404, but they are still logged, which is all the counts
        // below need.
        if (request.path() != "/v2/event/list")
            return TestResponse::text("", 404);
        // Title and address carry the same hostile text, so exactly two Text items should match
        // it.
        const QJsonObject event{ { "id", "1" },
                                 { "title", text },
                                 { "address", text },
                                 { "image", poster },
                                 { "begin_time", "2026-12-20 19:00:00" },
                                 { "end_time", "2026-12-20 21:30:00" } };
        return TestResponse::json(QJsonDocument(QJsonObject{ { "start", 0 },
                                                             { "count", 1 },
                                                             { "total", 1 },
                                                             { "events", QJsonArray{ event } } })
                                          .toJson(QJsonDocument::Compact));
    });
    EventListScreen screen;
    screen.loadData();
    QTRY_COMPARE(screen.updates, 1);

    QQuickView view;
    QList<QQmlError> warnings;
    QQuickItem *list = showList(view, screen, warnings);
    QVERIFY(list);
    QTRY_COMPARE(list->property("count").toInt(), 1);
    // The poster is asked for as the row appears; a picture in the text would be asked for then
    // too.
    const auto asked = [this](const QByteArray &path) {
        const QList<TestRequest> seen = m_server->requests();
        return std::count_if(seen.cbegin(), seen.cend(),
                             [&](const TestRequest &r) { return r.path() == path; });
    };
    QTRY_COMPARE(asked("/poster.png"), 1);
    // The poster request arriving shows the row is drawn; 200 ms more gives a picture in the text
    // time to be requested too.
    QTest::qWait(200);
    QCOMPARE(asked("/beacon.png"), 0);

    QList<QQuickItem *> shown;
    // A std::function, so the lambda can call itself by reference while walking every descendant
    // of the list.
    const std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
        if (item->inherits("QQuickText") && item->property("text").toString() == text)
            shown << item;
        for (QQuickItem *child : item->childItems())
            collect(child);
    };
    collect(list);
    QCOMPARE(shown.size(), 2); // title and address
    for (QQuickItem *item : std::as_const(shown)) {
        QCOMPARE(item->property("textFormat").toInt(), int(Qt::PlainText));
        // One elided line: no picture inside, nothing spilling over the row.
        QVERIFY2(item->property("contentHeight").toReal() < 40, qPrintable(item->objectName()));
    }
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.value(0).toString()));
}

QTEST_MAIN(tst_EventListView)
#include "tst_eventlistview.moc"
