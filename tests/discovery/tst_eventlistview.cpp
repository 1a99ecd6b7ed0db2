#include "TestHome.h"
#include "TestServer.h"
#include "ListTestSupport.h"
#include "api/VELEventArray.h"
#include "api/VELHosts.h"
#include "api/VELService.h"
#include "api/VelariQueryEvent.h"
#include "discovery/EventsDataSource.h"
#include "discovery/PagedListLoader.h"
#include "shell/EVBaseViewController.h"
#include "shell/SkinImageProvider.h"
#include "theme/VELSkin.h"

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

Q_IMPORT_QML_PLUGIN(Velari_DiscoveryPlugin)
Q_IMPORT_QML_PLUGIN(Velari_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velari_StoragePlugin)

namespace {

QByteArray page(qint64 start, qint64 total)
{
    QJsonArray events;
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
    return QJsonDocument(QJsonObject{ { "start", start }, { "count", end - start }, { "total", total },
                                      { "events", events } })
            .toJson(QJsonDocument::Compact);
}

// A mouse drag from one point to another in small steps, as a finger would.
void dragMouse(QWindow *window, QPoint from, QPoint to)
{
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    const int steps = 20;
    for (int i = 1; i <= steps; ++i) {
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

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestServer> m_server;
};

void tst_EventListView::init()
{
    m_home = std::make_unique<TestHome>();
    static VELDefaultSkin skin;
    EVBaseViewController::setSkin(&skin);
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->listen());
    pointServiceAt(m_server->url(QString()).toString());
    m_server->setHandler([](const TestRequest &request) {
        const QUrlQuery query(QString::fromLatin1(request.query()));
        return TestResponse::json(page(query.queryItemValue(QStringLiteral("start")).toLongLong(), 45));
    });
}

void tst_EventListView::cleanup()
{
    m_server.reset();
    m_home.reset();
}

void tst_EventListView::rowsPullAndLoadMore()
{
    EventListScreen screen;
    screen.loadData();
    QTRY_COMPARE(screen.updates, 1);

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.engine()->addImageProvider(QStringLiteral("skin"), new SkinImageProvider);
    QList<QQmlError> warnings;
    connect(view.engine(), &QQmlEngine::warnings, this, [&](const QList<QQmlError> &list) { warnings << list; });
    view.resize(320, 480);
    QQmlComponent component(view.engine(), QUrl(QStringLiteral("qrc:/Velari/Discovery/EventListView.qml")));
    std::unique_ptr<QObject> created(component.createWithInitialProperties(
            { { QStringLiteral("table"), QVariant::fromValue(&screen.table) } }));
    QVERIFY2(created, qPrintable(component.errorString()));
    auto *list = qobject_cast<QQuickItem *>(created.get());
    list->setParentItem(view.contentItem());
    list->setSize(QSizeF(320, 480));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // Rows of 156 points with their event's fields.
    QTRY_COMPARE(list->property("count").toInt(), 30);
    QTRY_COMPARE(screen.table.contentSize().height(), 30 * 156.0);
    QCOMPARE(screen.table.frame().size(), QSizeF(320, 480));

    // Pull down past the band and let go: the list reloads its first page.
    dragMouse(&view, QPoint(160, 60), QPoint(160, 360));
    QTRY_COMPARE(screen.updates, 2);
    QCOMPARE(m_server->requestCount(), 2);
    QVERIFY(!QUrlQuery(QString::fromLatin1(m_server->requests().at(1).query())).hasQueryItem("start"));
    QTRY_VERIFY(!screen.source.isRefreshLoading());
    QTRY_COMPARE(list->property("topMargin").toReal(), 0.0);

    // Near the end, drag up past it: the next page is appended.
    list->setProperty("contentY", 30 * 156.0 - 480 - 20);
    dragMouse(&view, QPoint(160, 420), QPoint(160, 60));
    QTRY_COMPARE(screen.updates, 3);
    QCOMPARE(QUrlQuery(QString::fromLatin1(m_server->requests().at(2).query())).queryItemValue("start"),
             QStringLiteral("30"));
    QTRY_COMPARE(list->property("count").toInt(), 45);
    QVERIFY(!screen.source.hasNextPage());

    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.value(0).toString()));
}

QTEST_MAIN(tst_EventListView)
#include "tst_eventlistview.moc"
