#include "../discovery/ViewTestSupport.h"
#include "QuickItems.h"
#include "StandIn.h"
#include "TestHome.h"
#include "WebEngineTest.h"
#include "account/WebViewController.h"
#include "api/VELEvent.h"
#include "api/VELOAuthService.h"
#include "discovery/HotEventsController.h"
#include "event/EventController.h"
#include "event/EventHeaderView.h"
#include "platform/Reachability.h"
#include "shell/EVControllerFactory.h"
#include "shell/MonthCalendarView.h"
#include "shell/NavigationController.h"
#include "shell/TabBarController.h"
#include "theme/VELSkin.h"
#include "theme/VELSkinKeys.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Velari_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Velari_DiscoveryPlugin)
Q_IMPORT_QML_PLUGIN(Velari_EventPlugin)
Q_IMPORT_QML_PLUGIN(Velari_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velari_StoragePlugin)

namespace {

bool anyPageLoading(const QQuickItem *item)
{
    if (item->inherits("QQuickWebEngineView") && item->property("loading").toBool())
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.begin(), children.end(),
                       [](const QQuickItem *child) { return anyPageLoading(child); });
}

VELEventPtr eventWithContent(const QString &content)
{
    return VELEvent::objectWithDictionary(QJsonObject{ { "id", "8001" },
                                                       { "title", "Content" },
                                                       { "begin_time", "2026-12-19 20:00:00" },
                                                       { "end_time", "2026-12-19 22:00:00" },
                                                       { "content", content } });
}

} // namespace

// The event screen in a navigation stack in a real window, against the service stand-in, driven
// with the mouse.
class tst_EventView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tappedCardOpensTheEvent();
    void descriptionIsAsTallAsItsText_data();
    void descriptionIsAsTallAsItsText();
    void tappedLinkOpensTheWebScreen();
    void descriptionsShareOneRenderer();
    void poppedBeforeItsPageLoaded_data();
    void poppedBeforeItsPageLoaded();
    void participateThroughTheCalendar();
    void longTextsStayInTheirFrames();

private:
    NavigationController *navigation() const { return m_tabs->viewControllers().at(0); }
    HotEventsController *hotScreen() const
    {
        return qobject_cast<HotEventsController *>(navigation()->rootController());
    }
    // The event screen for the event, pushed over the hot screen as a tapped card pushes it.
    EventController *open(const VELEventPtr &event);
    // The frame (navigation bar and view) that draws the screen.
    QQuickItem *frameOf(const EVBaseViewController *screen) const;
    QQuickItem *description() const
    {
        return findItemNamed(m_view->contentItem(), QStringLiteral("description"));
    }
    // Until the description's page has loaded and been measured.
    bool waitForTheDescription(const EventController *screen) const;
    // The stack takes no input while it moves.
    bool waitForTheStack() const
    {
        return QTest::qWaitFor([this] {
            return !m_view->contentItem()->childItems().constFirst()->property("busy").toBool();
        });
    }
    void tap(QPoint point) { QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, point); }

    // Clicks the middle of the item.
    void tapItem(const QQuickItem *item) { clickCentre(m_view.get(), item); }

    QTemporaryDir m_storage; // where a web profile on disk would write
    StandIn m_service;
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TabBarController> m_tabs;
    std::unique_ptr<QQuickView> m_view;
    QList<QQmlError> m_warnings;
};

void tst_EventView::initTestCase()
{
    QVERIFY(m_storage.isValid());
    qputenv("XDG_DATA_HOME", m_storage.filePath("data").toUtf8());
    qputenv("XDG_CACHE_HOME", m_storage.filePath("cache").toUtf8());
    qputenv("XDG_CONFIG_HOME", m_storage.filePath("config").toUtf8());
    QVERIFY2(m_service.startWithRequestLog(), qPrintable(m_service.errorOutput()));
}

void tst_EventView::init()
{
    m_home = std::make_unique<TestHome>();
    m_service.configureClient();
    static VELDefaultSkin skin;
    EVBaseViewController::setSkin(&skin);
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    EVControllerFactory &factory = EVControllerFactory::sharedInstance();
    factory.registerScreen(QStringLiteral("eventController"), [] { return new EventController; });
    factory.registerWebViewScreen(
            [](const QUrl &url, bool moveDown) { return new WebViewController(url, moveDown); });

    m_tabs = std::make_unique<TabBarController>(QList<TabBarController::Tab>{
            { new HotEventsController, "A", kImageTabbarHotKey },
            { new EVBaseViewController, "B", kImageTabbarCategoryKey } });
    factory.setTabBarController(m_tabs.get());
    m_view = std::make_unique<QQuickView>();
    m_warnings.clear();
    // Tall enough to show the top of the description under the header and the photo band.
    QVERIFY(showView(*m_view, QUrl(QStringLiteral("qrc:/Velari/Shell/NavigationStack.qml")),
                     { { QStringLiteral("navigation"), QVariant::fromValue(navigation()) } },
                     m_warnings, QSize(320, 720)));
}

void tst_EventView::cleanup()
{
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
    // A window that goes while one of its pages is on its way takes the process with it: as the
    // application does at its end, the window goes once its pages are quiet.
    QVERIFY(waitForTheStack());
    QVERIFY(QTest::qWaitFor([this] { return !anyPageLoading(m_view->contentItem()); }));
    m_view.reset();
    EVControllerFactory::sharedInstance().setTabBarController(nullptr);
    m_tabs.reset();
    m_home.reset();
}

EventController *tst_EventView::open(const VELEventPtr &event)
{
    auto *screen = qobject_cast<EventController *>(
            EVControllerFactory::sharedInstance().eventControllerWithEvent(event));
    if (screen) {
        screen->setHidesBottomBarWhenPushed(true);
        navigation()->push(screen, true);
    }
    return screen;
}

QQuickItem *tst_EventView::frameOf(const EVBaseViewController *screen) const
{
    return screenFrame(m_view->contentItem(), screen);
}

bool tst_EventView::waitForTheDescription(const EventController *screen) const
{
    return QTest::qWaitFor([this, screen] {
        const QQuickItem *page = description();
        return page && !page->property("loading").toBool()
                && page->property("loadProgress").toInt() == 100
                && page->property("url").toUrl().scheme() == u"data" && screen->contentHeight() > 0
                && qFuzzyCompare(page->mapRectToScene(page->boundingRect()).height(),
                                 screen->contentHeight());
    });
}

// Two event screens on top of each other: both descriptions in one profile and one renderer
// process, where each had its own.
void tst_EventView::descriptionsShareOneRenderer()
{
    QList<QQuickItem *> pages;
    for (const QString &content : { QStringLiteral("first"), QStringLiteral("second") }) {
        EventController *screen = open(eventWithContent(content));
        QVERIFY(screen);
        QVERIFY(waitForTheStack());
        QQuickItem *page = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            page = findItemNamed(frameOf(screen), QStringLiteral("description"));
            return page && !page->property("loading").toBool()
                    && page->property("url").toUrl().scheme() == u"data"
                    && page->property("renderProcessPid").toLongLong() > 0;
        }));
        pages << page;
    }
    QVERIFY(pages.at(0) != pages.at(1));
    QCOMPARE(pages.at(1)->property("profile").value<QObject *>(),
             pages.at(0)->property("profile").value<QObject *>());
    QCOMPARE(pages.at(1)->property("renderProcessPid").toLongLong(),
             pages.at(0)->property("renderProcessPid").toLongLong());
}

// A tap on the first hot card brings its event up: the header shows its title; the back arrow
// takes it away and the cards are back.
void tst_EventView::tappedCardOpensTheEvent()
{
    HotEventsController *hot = hotScreen();
    QTRY_VERIFY(!hot->dataSource()->dataArray().isEmpty());
    const VELEventPtr first = hot->dataSource()->dataArray().first();
    QPointer<QQuickItem> hotFrame = frameOf(hot);
    QVERIFY(hotFrame);
    // The middle of the card, under the navigation bar.
    const QRectF card = hot->scrollView()->frame();
    const QPoint onCard(160, int(44 + card.y() + card.height() / 2));
    tap(onCard);

    QCOMPARE(navigation()->depth(), 2);
    QPointer<EventController> screen
            = qobject_cast<EventController *>(navigation()->topController());
    QVERIFY(screen);
    QCOMPARE(screen->event(), first);
    QPointer<QQuickItem> frame = frameOf(screen);
    QVERIFY(frame);
    QVERIFY(waitForTheStack());
    QCOMPARE(frame->x(), 0.0);
    QVERIFY(!hotFrame->isVisible());
    const QQuickItem *title = findItem(frame, [&first](QQuickItem *item) {
        return item->inherits("QQuickText") && item->property("text").toString() == first->title();
    });
    QVERIFY(title);
    QVERIFY(title->isVisible());
    QVERIFY(!first->title().isEmpty());
    const QRectF shown = title->mapRectToScene(title->boundingRect());
    QVERIFY2(QRectF(0, 44, 320, 196).contains(shown), qPrintable(QDebug::toString(shown)));

    QVERIFY(waitForTheDescription(screen));
    QTest::qWait(300);
    tap(QPoint(20, 22));
    QCOMPARE(navigation()->depth(), 1);
    QTRY_VERIFY(!frame);
    QTRY_VERIFY(!screen); // released with its view
    QVERIFY(hotFrame->isVisible());
    QCOMPARE(hotFrame->x(), 0.0);
}

void tst_EventView::descriptionIsAsTallAsItsText_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("lines");
    QTest::newRow("one line") << "ab" << 1;
    QTest::newRow("a line feed") << "a\nb" << 2;
    QTest::newRow("two line feeds") << "a\n\nb" << 3;
}

// The description's line feeds are line breaks, and the column is as tall as its lines: each is
// 180% of the 38-pixel font of a page laid out 980 wide, drawn 280 wide, with the page's margins
// of 8 above and below. The height holds once the page has loaded.
void tst_EventView::descriptionIsAsTallAsItsText()
{
    QFETCH(QString, content);
    QFETCH(int, lines);
    QPointer<EventController> screen = open(eventWithContent(content));
    QVERIFY(screen);
    QVERIFY(waitForTheDescription(screen));
    const qreal expected = (16 + lines * 38 * 1.8) * 280 / 980;
    QVERIFY2(qAbs(screen->contentHeight() - expected) < 2,
             qPrintable(QStringLiteral("%1, not %2").arg(screen->contentHeight()).arg(expected)));
    QSignalSpy changes(screen.data(), &EventController::contentHeightChanged);
    QVERIFY2(!changes.wait(500), qPrintable(QString::number(screen->contentHeight())));
    QCOMPARE(screen->pageHeight(), EventController::kContentTop + screen->contentHeight() + 20);
}

// A tap on a link of the description opens the link in the in-app web screen; the description
// itself stays where it is, under the web screen.
void tst_EventView::tappedLinkOpensTheWebScreen()
{
    const QUrl link(m_service.httpUrl() + QStringLiteral("/event-link"));
    // One link as big as the column is wide and taller than the part of it on screen.
    QPointer<EventController> screen = open(eventWithContent(
            QStringLiteral("<a href=\"%1\" style=\"display:block;height:2000px\">link</a>")
                    .arg(link.toString())));
    QVERIFY(screen);
    QVERIFY(waitForTheDescription(screen));
    QVERIFY(waitForTheStack());
    QQuickItem *page = description();
    const QUrl shown = page->property("url").toUrl();
    const QPoint onLink = page->mapToScene(QPointF(page->width() / 2, 40)).toPoint();
    QVERIFY2(onLink.y() > 44 + EventController::kContentTop && onLink.y() < 720 - 46,
             qPrintable(QDebug::toString(onLink)));

    // A page that has just loaded may not take input yet.
    for (int attempt = 0; attempt < 10 && navigation()->depth() == 2; ++attempt) {
        tap(onLink);
        if (QTest::qWaitFor([this] { return navigation()->depth() > 2; }, 1000))
            break;
    }
    QCOMPARE(navigation()->depth(), 3);
    auto *web = qobject_cast<WebViewController *>(navigation()->topController());
    QVERIFY(web);
    QCOMPARE(web->requestURL(), link);
    QVERIFY(web->hidesBottomBarWhenPushed());
    QCOMPARE(navigation()->screens().at(1), screen.data());
    QTRY_VERIFY(findItemNamed(frameOf(web), QStringLiteral("webView")));
    QVERIFY(waitForTheStack());
    // The refused navigation shows as a load that starts and stops at once; the page stays.
    QTRY_VERIFY(!page->property("loading").toBool());
    QCOMPARE(page->property("url").toUrl(), shown);

    // Back from the web screen, the description is as it was.
    tap(QPoint(20, 22));
    QCOMPARE(navigation()->topController(), screen.data());
    QTRY_VERIFY(page->isVisible());
    QCOMPARE(page->property("url").toUrl(), shown);
}

// A screen taken away before its description has loaded goes quietly, whether its page has not
// started or is on its way.
void tst_EventView::poppedBeforeItsPageLoaded_data()
{
    QTest::addColumn<bool>("pushAnimated");
    QTest::addColumn<bool>("whileLoading");
    QTest::newRow("at once") << true << false;
    QTest::newRow("at once, pushed without a move") << false << false;
    QTest::newRow("while its page loads") << true << true;
}

void tst_EventView::poppedBeforeItsPageLoaded()
{
    QFETCH(bool, pushAnimated);
    QFETCH(bool, whileLoading);
    auto *made = qobject_cast<EventController *>(
            EVControllerFactory::sharedInstance().eventControllerWithEvent(
                    eventWithContent(QStringLiteral("a\nb"))));
    QVERIFY(made);
    QPointer<EventController> screen = made;
    navigation()->push(made, pushAnimated);
    if (whileLoading)
        QTRY_VERIFY(description() && description()->property("loading").toBool());
    navigation()->popToRoot(false);
    QTRY_VERIFY(!screen);
    QTRY_VERIFY(!description());
    for (int turn = 0; turn < 5; ++turn)
        QTest::qWait(100);

    // The next one still loads.
    screen = open(eventWithContent(QStringLiteral("c")));
    QVERIFY(screen);
    QVERIFY(waitForTheDescription(screen));
}

// Logged in, on an event over several days: participate, a marked day, confirm. The service gets
// that day and the button shows it.
void tst_EventView::participateThroughTheCalendar()
{
    QVERIFY(m_service.logIn(QStringLiteral("lily@velari.com"), QStringLiteral("lily2026")));
    const QDate today = QDate::currentDate();
    const VELEventPtr event
            = m_service.findEvent(QStringLiteral("108288"), [today](const VELEvent &candidate) {
                  return candidate.status().isEmpty()
                          && candidate.endTime().addSecs(-1).date() >= today.addDays(2)
                          && candidate.beginTime().date() < candidate.endTime().addSecs(-1).date();
              });
    QVERIFY(event);
    QPointer<EventController> screen = open(event);
    QVERIFY(screen);
    QVERIFY(waitForTheStack());
    QQuickItem *frame = frameOf(screen);
    QQuickItem *participate = findItemNamed(frame, QStringLiteral("participateButton"));
    QVERIFY(participate);
    tapItem(participate);

    QQuickItem *overlay = findItemNamed(frame, QStringLiteral("calendarOverlay"));
    QVERIFY(overlay);
    QTRY_COMPARE(overlay->opacity(), 1.0);
    MonthCalendarView *month
            = screen->buttonBarView()->calendarView()->calendarController()->calendar();
    // A marked day of the grid shown, other than the one selected; the next month's grid when
    // the selection is the last day of this one.
    const auto markedCell = [month] {
        for (int i = 0; i < month->rowCount(); ++i) {
            const QModelIndex index = month->index(i);
            if (month->data(index, MonthCalendarView::MarkedRole).toBool()
                && !month->data(index, MonthCalendarView::SelectedRole).toBool())
                return i;
        }
        return -1;
    };
    int cell = markedCell();
    if (cell < 0) {
        tapItem(findItemNamed(overlay, QStringLiteral("nextMonth")));
        cell = markedCell();
    }
    QVERIFY(cell >= 0);
    const QDate day = month->firstShownDate().addDays(cell);
    QQuickItem *days = findItemNamed(overlay, QStringLiteral("days"));
    QVERIFY(days);
    const QQuickItem *dayItem = days->childItems().at(cell);
    tapItem(dayItem);
    QCOMPARE(month->selectedDate(), day);
    tapItem(findItemNamed(overlay, QStringLiteral("confirmButton")));

    const QString text = day.toString(QStringLiteral("yyyy-MM-dd"));
    QTRY_COMPARE(event->status(), QStringLiteral("participate"));
    QTRY_COMPARE(overlay->opacity(), 0.0);
    const QList<QJsonObject> logged = m_service.loggedRequests();
    const bool sent = std::any_of(logged.begin(), logged.end(), [&](const QJsonObject &line) {
        return line.value("method").toString() == u"POST"
                && line.value("path").toString()
                == QStringLiteral("/v2/event/%1/participants").arg(event->identifier())
                && line.value("query").toString() == QStringLiteral("participate_date=") + text;
    });
    QVERIFY(sent);
    const QQuickItem *shown = findItem(participate, [&text](QQuickItem *item) {
        return item->inherits("QQuickText") && item->property("text").toString() == text;
    });
    QVERIFY(shown);
    QVERIFY(shown->isVisible());
    VELOAuthService::sharedInstance().logout();
    m_service.configureClient();
}

// The service's texts stay in their frames whatever their length: a title, an address and a
// sponsor of 3000 characters with line feeds are cut to the lines their places have, inside the
// header; the page scrolled up draws nothing over the navigation bar.
void tst_EventView::longTextsStayInTheirFrames()
{
    QString words;
    for (int i = 0; words.size() < 3000; ++i)
        words += QStringLiteral("长安街%1号 东单北大街 ").arg(i) + (i % 7 ? QString() : "\n");
    words.truncate(3000);
    const VELEventPtr event = VELEvent::objectWithDictionary(
            QJsonObject{ { "id", "8002" },
                         { "title", words },
                         { "address", words },
                         { "geo", "39.9 116.4" },
                         { "owner", QJsonObject{ { "id", "3" }, { "name", words } } },
                         { "begin_time", "2026-12-19 20:00:00" },
                         { "end_time", "2026-12-19 22:00:00" },
                         { "content", "c" } });
    QPointer<EventController> screen = open(event);
    QVERIFY(screen);
    QVERIFY(waitForTheStack());
    QQuickItem *page = findItemNamed(frameOf(screen), QStringLiteral("page"));
    QVERIFY(page);
    const QRectF header = page->mapRectToScene(QRectF(0, 0, 320, EventHeaderView::kHeight));
    QList<QQuickItem *> texts;
    findItem(page, [&texts](QQuickItem *item) {
        if (item->inherits("QQuickText") && item->isVisible()
            && item->property("text").toString().contains(u"长安街"))
            texts << item;
        return false;
    });
    QCOMPARE(texts.size(), 3);
    for (const QQuickItem *text : std::as_const(texts)) {
        const QSizeF painted(text->property("paintedWidth").toReal(),
                             text->property("paintedHeight").toReal());
        // A frame lower than one line of its font still shows that one line.
        const qreal line = painted.height() / qMax(1, text->property("lineCount").toInt());
        const QRectF frame = text->mapRectToScene(text->boundingRect());
        QVERIFY2(painted.width() <= text->width() + 0.5
                         && painted.height() <= qMax(text->height(), line) + 0.5,
                 qPrintable(QDebug::toString(painted) + QDebug::toString(text->size())));
        QVERIFY2(header.contains(frame), qPrintable(QDebug::toString(frame)));
        // Only the title and the address wrap; the sponsor keeps to one line whatever its frame.
        if (text->property("wrapMode").toInt() == 0)
            QCOMPARE(text->property("lineCount").toInt(), 1);
    }

    const QImage bar = m_view->grabWindow().copy(0, 0, 320, 44);
    page->setProperty("contentY", 150);
    QVERIFY(m_view->grabWindow().copy(0, 0, 320, 44) == bar);
}

VELARI_WEBENGINE_TEST_MAIN(tst_EventView)
#include "tst_eventview.moc"
