#include "../discovery/ViewTestSupport.h"
#include "ProcessTree.h"
#include "QuickItems.h"
#include "StandIn.h"
#include "TestHome.h"
#include "TestServer.h"
#include "WebEngineTest.h"
#include "account/WebViewController.h"
#include "api/VELEvent.h"
#include "api/VELOAuthService.h"
#include "discovery/HotEventsController.h"
#include "event/EventController.h"
#include "event/EventDescription.h"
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

// The stand-in's posters are 320 high; the texts around them take less than this.
constexpr qreal kPictureDrawn = 200;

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

    // First: no web page has opened yet in this process.
    void eventsLeaveTheWebEngineUnloaded();
    void tappedCardOpensTheEvent();
    void descriptionIsAsTallAsItsText_data();
    void descriptionIsAsTallAsItsText();
    void descriptionDrawsPicturesAndLinks();
    void descriptionFetchesNothingElse_data();
    void descriptionFetchesNothingElse();
    void wideContentIsScaledToTheColumn();
    void tappedLinkOpensTheWebScreen();
    void poppedBeforeItsPictureArrived();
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
    // Until the description has been laid out and measured.
    bool waitForTheDescription(const EventController *screen) const;
    // A picture of the stand-in's, as the service lists it.
    QString standInPicture() const;
    // The event's description shown, and a picture of the stand-in's after it drawn: whatever
    // the description would fetch on its own has been asked for by then.
    bool showUntilThePictureIsDrawn(const QString &content);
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
        const QQuickItem *text = description();
        return text && screen->contentHeight() > 0
                && qFuzzyCompare(text->mapRectToScene(text->boundingRect()).height(),
                                 screen->contentHeight());
    });
}

QString tst_EventView::standInPicture() const
{
    const VELEventPtr event
            = m_service.findEvent(QStringLiteral("108288"), [](const VELEvent &candidate) {
                  return !candidate.image().isEmpty();
              });
    return event ? event->image() : QString();
}

bool tst_EventView::showUntilThePictureIsDrawn(const QString &content)
{
    const QString picture = standInPicture();
    if (picture.isEmpty())
        return false;
    QPointer<EventController> screen = open(eventWithContent(
            content + QStringLiteral("<p>end</p><img src=\"%1\" alt=\"poster\">").arg(picture)));
    if (!screen || !waitForTheDescription(screen))
        return false;
    // Until it arrives the picture is a placeholder one line high; then it is as tall as it is.
    return QTest::qWaitFor([&] { return screen && screen->contentHeight() > kPictureDrawn; });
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

// Ten event screens opened and closed bring no part of the web engine into the process: it is
// large, and comes with the first web page only.
void tst_EventView::eventsLeaveTheWebEngineUnloaded()
{
    const auto mapped = [] {
        return ProcessTree::mappings(QCoreApplication::applicationPid())
                .contains("libQt6WebEngineCore");
    };
    QVERIFY(!mapped());
    for (int i = 0; i < 10; ++i) {
        QPointer<EventController> screen = open(eventWithContent(
                QStringLiteral("<a href=\"https://example.com/%1\">link</a>\n%1").arg(i)));
        QVERIFY(screen);
        QVERIFY(waitForTheDescription(screen));
        QVERIFY(waitForTheStack());
        navigation()->popToRoot(i % 2);
        QVERIFY(waitForTheStack());
        QTRY_VERIFY(!screen);
    }
    QVERIFY(!mapped());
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
// 180% of its font's size, as a browser draws them.
void tst_EventView::descriptionIsAsTallAsItsText()
{
    QFETCH(QString, content);
    QFETCH(int, lines);
    QPointer<EventController> screen = open(eventWithContent(content));
    QVERIFY(screen);
    QVERIFY(waitForTheDescription(screen));
    const qreal expected = lines * EventDescription::kFontPixelSize * 1.8;
    QVERIFY2(qAbs(screen->contentHeight() - expected) < 1,
             qPrintable(QStringLiteral("%1, not %2").arg(screen->contentHeight()).arg(expected)));
    QCOMPARE(screen->pageHeight(), EventController::kContentTop + screen->contentHeight() + 20);
}

// A link, a mail address and a picture of the stand-in's: the links are where their text is, and
// the picture arrives through the picture cache, fitted to the column, and the description grows
// by its height.
void tst_EventView::descriptionDrawsPicturesAndLinks()
{
    const QString picture = standInPicture();
    QVERIFY(!picture.isEmpty());
    QPointer<EventController> screen
            = open(eventWithContent(QStringLiteral("<a href=\"https://example.com/a\">web</a>\n"
                                                   "<a href=\"mailto:li@velari.com\">mail</a>\n"
                                                   "<img src=\"%1\" alt=\"poster\">")
                                            .arg(picture)));
    QVERIFY(screen);
    QVERIFY(waitForTheDescription(screen));
    QVERIFY(waitForTheStack());
    QQuickItem *text = description();
    const qreal line = EventDescription::kLineHeight;
    const auto linkAt = [text](qreal y) {
        QString link;
        QMetaObject::invokeMethod(text, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, 5),
                                  Q_ARG(qreal, y));
        return link;
    };
    QCOMPARE(linkAt(line / 2), QStringLiteral("https://example.com/a"));
    QCOMPARE(linkAt(line * 1.5), QStringLiteral("mailto:li@velari.com"));

    QTRY_VERIFY(screen->contentHeight() > kPictureDrawn);
    const qreal pictureHeight = screen->contentHeight() - 2 * line;
    // Drawn: the rows the picture takes are not all the background's colour.
    QVERIFY(waitForTheStack());
    const QPointF top = text->mapToScene(QPointF(0, 2 * line + 4));
    const auto drawn = [&] {
        const QImage shown = m_view->grabWindow().copy(QRect(top.toPoint(), QSize(280, 30)));
        const QRgb background = shown.pixel(shown.width() - 1, shown.height() - 1);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < 60; ++x)
                if (shown.pixel(x, y) != background)
                    return true;
        return false;
    };
    QVERIFY2(QTest::qWaitFor(drawn), qPrintable(QString::number(pictureHeight)));
    QVERIFY(screen->contentScale() == 1.0);
    QVERIFY(text->property("contentWidth").toReal() <= 280.5);
}

void tst_EventView::descriptionFetchesNothingElse_data()
{
    // "%1" is a server's address that takes anything.
    QTest::addColumn<QString>("content");
    QTest::newRow("a picture") << "<img src=\"%1/img.png\" alt=\"other\">";
    QTest::newRow("a source set") << "<img srcset=\"%1/1x.png 1x, %1/2x.png 2x\" alt=\"a\">";
    QTest::newRow("a picture element")
            << "<picture><source srcset=\"%1/p.webp\"><img src=\"%1/p.png\"></picture>";
    QTest::newRow("a style sheet") << "<link rel=\"stylesheet\" href=\"%1/s.css\">text";
    QTest::newRow("an import") << "<style>@import url(\"%1/i.css\");</style>text";
    QTest::newRow("a url in a style") << "<p style=\"background: url(%1/bg.png)\">text</p>";
    QTest::newRow("a font face")
            << "<style>@font-face {font-family: f; src: url(%1/f.woff);} p {font-family: f}"
               "</style><p>text</p>";
    QTest::newRow("video and audio")
            << "<video src=\"%1/v.mp4\" poster=\"%1/v.png\"></video><audio src=\"%1/a.mp3\">"
               "</audio><video><source src=\"%1/s.mp4\"></video>";
    QTest::newRow("a frame's own document")
            << "<iframe srcdoc=\"&lt;img src=&quot;%1/f.png&quot;&gt;\"></iframe>";
    QTest::newRow("a background attribute") << "<table background=\"%1/t.png\"><tr><td>x</td>"
                                               "</tr></table><body background=\"%1/b.png\">";
    QTest::newRow("an object") << "<object data=\"%1/o.swf\"></object><embed src=\"%1/e.swf\">";
}

// Whatever the description names outside the service's picture hosts is never fetched: a
// server on loopback that answers everything gets no request, while a picture of the service
// after it arrives.
void tst_EventView::descriptionFetchesNothingElse()
{
    QFETCH(QString, content);
    TestServer elsewhere;
    QVERIFY(elsewhere.listen());
    elsewhere.setHandler([](const TestRequest &) { return TestResponse::json("{}"); });
    QString address = elsewhere.url(QString()).toString();
    if (address.endsWith('/'))
        address.chop(1);
    QVERIFY(showUntilThePictureIsDrawn(content.replace(QStringLiteral("%1"), address)));
    QCOMPARE(elsewhere.requestCount(), 0);
}

// A table wider than the column is drawn smaller to fit it: nothing reaches past the column,
// and the description is as tall as it is drawn.
void tst_EventView::wideContentIsScaledToTheColumn()
{
    QString row;
    for (int i = 0; i < 60; ++i)
        row += QStringLiteral("<td>column%1</td>").arg(i);
    QPointer<EventController> screen
            = open(eventWithContent(QStringLiteral("<table width=\"2000\"><tr>%1</tr></table>"
                                                   "text")
                                            .arg(row)));
    QVERIFY(screen);
    QVERIFY(waitForTheDescription(screen));
    QQuickItem *text = description();
    QTRY_VERIFY(screen->contentScale() < 1);
    const QRectF drawn = text->mapRectToScene(QRectF(0, 0, text->property("contentWidth").toReal(),
                                                     text->property("contentHeight").toReal()));
    QVERIFY2(drawn.width() <= 280.5, qPrintable(QDebug::toString(drawn)));
    QVERIFY(qAbs(drawn.height() - screen->contentHeight()) < 1);
}

// A tap on a link of the description opens the link in the in-app web screen; the description
// itself stays where it is, under the web screen.
void tst_EventView::tappedLinkOpensTheWebScreen()
{
    const QUrl link(m_service.httpUrl() + QStringLiteral("/event-link"));
    QPointer<EventController> screen = open(eventWithContent(
            QStringLiteral("<a href=\"%1\">a link at the start of the description</a>")
                    .arg(link.toString())));
    QVERIFY(screen);
    QVERIFY(waitForTheDescription(screen));
    QVERIFY(waitForTheStack());
    QQuickItem *text = description();
    const QPoint onLink = text->mapToScene(QPointF(20, screen->contentHeight() / 2)).toPoint();
    QVERIFY2(onLink.y() > 44 + EventController::kContentTop && onLink.y() < 720 - 46,
             qPrintable(QDebug::toString(onLink)));
    tap(onLink);
    QCOMPARE(navigation()->depth(), 3);
    auto *web = qobject_cast<WebViewController *>(navigation()->topController());
    QVERIFY(web);
    QCOMPARE(web->requestURL(), link);
    QVERIFY(web->hidesBottomBarWhenPushed());
    QCOMPARE(navigation()->screens().at(1), screen.data());
    QTRY_VERIFY(findItemNamed(frameOf(web), QStringLiteral("webView")));
    QVERIFY(waitForTheStack());

    // Back from the web screen, the description is as it was.
    tap(QPoint(20, 22));
    QCOMPARE(navigation()->topController(), screen.data());
    QTRY_VERIFY(text->isVisible());
    QCOMPARE(description(), text);
}

// A screen taken away while its picture is on its way goes quietly, and the next one still
// draws its own.
void tst_EventView::poppedBeforeItsPictureArrived()
{
    auto *made = qobject_cast<EventController *>(
            EVControllerFactory::sharedInstance().eventControllerWithEvent(
                    eventWithContent(QStringLiteral("<img src=\"%1\">").arg(standInPicture()))));
    QVERIFY(made);
    QPointer<EventController> screen = made;
    navigation()->push(made, true);
    QTRY_VERIFY(description());
    navigation()->popToRoot(false);
    QTRY_VERIFY(!screen);
    QTRY_VERIFY(!description());

    QVERIFY(showUntilThePictureIsDrawn(QStringLiteral("c")));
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
