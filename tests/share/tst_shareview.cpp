/*
 * Drives the share screens in a real tabbed window backed by the StandIn service, using taps and
 * key presses. It covers a composer that ignores a typed line break, a friend row that keeps long
 * multi-line texts to one line, and a full share from an event's detail screen through the friend
 * picker to a posted status. initTestCase starts the service and then makes a TestHome. It points
 * the client at the service, forces reachability to Wi-Fi and registers the three screens the
 * factory must build, all before the window shows two plain tabs. Each test pushes its screen onto
 * the first tab's navigation stack and waits for the stacks to settle. cleanup fails a test if the
 * window recorded any warning.
 */
#include "../discovery/TabsWindow.h"
#include "StandIn.h"
#include "TestHome.h"
#include "WebEngineTest.h"
#include "api/BrioUser.h"
#include "api/UserProtocol.h"
#include "api/VelariQueryRecommendation.h"
#include "event/EventController.h"
#include "platform/LocalizedStrings.h"
#include "platform/Reachability.h"
#include "share/AddUsersController.h"
#include "share/SharePostController.h"
#include "share/VELUsersListController.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/TabBarController.h"
#include "theme/VELSkinKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtQml/QQmlExtensionPlugin>

// The QML modules are linked statically, so each plugin is imported by name; otherwise their types
// could not be found when the window loads them.
Q_IMPORT_QML_PLUGIN(Velari_DiscoveryPlugin)
Q_IMPORT_QML_PLUGIN(Velari_EventPlugin)
Q_IMPORT_QML_PLUGIN(Velari_SharePlugin)
Q_IMPORT_QML_PLUGIN(Velari_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velari_StoragePlugin)

// Sharing an event on the service's microblog with a friend mentioned, in a real window against
// the stand-in, driven with the mouse.
class tst_ShareView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void typedLineBreakIsNotShown();
    void friendRowKeepsItsTextsInside();
    void shareWithAFriendFromTheDetailScreen();

private:
    // Searches only within the frame that shows the given screen. The detail screen, the picker
    // and the composer each have a rightBarButton, and a window-wide search could pick up the
    // wrong one.
    QQuickItem *barButton(EVBaseViewController *screen, const QString &name) const
    {
        return findItemNamed(screenFrame(m_window.window()->contentItem(), screen), name);
    }
    // Matches only visible buttons with exactly this text, anywhere in the window, so hidden items
    // with the same text are skipped.
    QQuickItem *shownButton(const QString &text) const
    {
        return findItem(m_window.window()->contentItem(), [&text](QQuickItem *item) {
            return item->inherits("QQuickAbstractButton") && item->isVisible()
                    && item->property("text").toString() == text;
        });
    }

    // Declared before the home and the window, so the language destroys it after both of them.
    StandIn m_service;
    // Created in initTestCase only after the service has started.
    std::unique_ptr<TestHome> m_home;
    TabsWindow m_window;
};

void tst_ShareView::initTestCase()
{
    // Nothing else can run without the service, so the test stops here and prints its error output
    // if it fails to start.
    QVERIFY2(m_service.start(), qPrintable(m_service.errorOutput()));
    m_home = std::make_unique<TestHome>();
    m_service.configureClient();
    // Reachability is overridden so screens see a Wi-Fi connection whatever the machine's real
    // network state.
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    EVControllerFactory &factory = EVControllerFactory::sharedInstance();
    // The factory builds screens by these names when one screen opens another; the share flow
    // needs the event detail, the composer and the picker.
    factory.registerScreen(QStringLiteral("eventController"), [] { return new EventController; });
    factory.registerScreen(QStringLiteral("sharePostController"),
                           [] { return new SharePostController; });
    factory.registerScreen(QStringLiteral("addVELUsersController"),
                           [] { return new AddUsersController(true); });
    // Two bare tabs are enough, because every test works on the first tab's stack.
    QVERIFY(m_window.show({ { new EVBaseViewController, "A", kImageTabbarHotKey },
                            { new EVBaseViewController, "B", kImageTabbarCategoryKey } }));
}

void tst_ShareView::cleanup()
{
    // Fails the test that just ran if the window logged any warning, and prints the first one.
    QVERIFY2(m_window.firstWarning().isEmpty(), qPrintable(m_window.firstWarning()));
}

// A line break typed inside the text is not taken: the field shows the composer's text, the
// keyboard goes, and the cursor stays where it was for the next letter.
void tst_ShareView::typedLineBreakIsNotShown()
{
    // The composer is pushed here and popped at the end, so the next test starts again from the
    // bare tab.
    NavigationController *stack = m_window.tabs()->viewControllers().first();
    auto *composer = new SharePostController;
    // The composer derives its starting text from this event. The test therefore reads that text
    // back rather than predicting it, and only requires more than two characters so that position
    // 2 lies inside it.
    composer->setContext(
            { { EVBaseViewController::kContextEventKey,
                EVBaseViewController::record(VELEvent::objectWithDictionary(
                        QJsonObject{ { "id", "77" }, { "title", "周末音乐会" } })) } });
    stack->push(composer, false);
    QVERIFY(m_window.waitForTheStacks());
    // The field appears only once the QML has loaded, so it is polled before being read.
    QTRY_VERIFY(m_window.named(QStringLiteral("contentField")));
    QQuickItem *field = m_window.named(QStringLiteral("contentField"));
    const QString before = composer->text();
    QVERIFY(before.size() > 2);
    QCOMPARE(field->property("text").toString(), before);
    m_window.tap(field);
    QTRY_VERIFY(field->hasActiveFocus());
    // Ctrl+Home and then two Right presses put the cursor at 2, between existing characters. Any
    // move caused by Return would then be visible.
    QTest::keyClick(m_window.window(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(m_window.window(), Qt::Key_Right);
    QTest::keyClick(m_window.window(), Qt::Key_Right);
    QCOMPARE(field->property("cursorPosition").toInt(), 2);

    // Return must leave the composer's text, the field's text and the cursor unchanged, and must
    // take focus away from the field.
    QTest::keyClick(m_window.window(), Qt::Key_Return);
    QCOMPARE(composer->text(), before);
    QCOMPARE(field->property("text").toString(), before);
    QCOMPARE(field->property("cursorPosition").toInt(), 2);
    QVERIFY(!field->hasActiveFocus());

    // Focus is restored without a tap, since a tap could move the cursor. The typed x therefore
    // tests that position 2 was kept: for a text starting "ab", the result starts "abx".
    field->forceActiveFocus();
    QTest::keyClick(m_window.window(), Qt::Key_X);
    const QString typed = before.left(2) + u'x' + before.mid(2);
    QCOMPARE(composer->text(), typed);
    QCOMPARE(field->property("text").toString(), typed);
    // Pops without animation and waits, so the next test sees only the bare tab.
    stack->pop(false);
    QVERIFY(m_window.waitForTheStacks());
}

// A friend's name and description carrying many line feeds each keep to one line inside the row.
void tst_ShareView::friendRowKeepsItsTextsInside()
{
    NavigationController *stack = m_window.tabs()->viewControllers().first();
    auto *list = new VELUsersListController;
    stack->push(list, false);
    QVERIFY(m_window.waitForTheStacks());
    // Waits, for up to ten seconds, for the list's own load to finish before its data is replaced
    // below.
    QTRY_VERIFY_WITH_TIMEOUT(list->overlayState() != EVBaseViewController::OverlayState::Loading,
                             10000);
    QString lines;
    // Forty lines, each ending in a line feed, go into both the name and the description; if
    // either text were not limited to one line, it would be many lines tall.
    for (int i = 0; i < 40; ++i)
        lines += QStringLiteral("第%1行 很长的介绍\n").arg(i);
    list->dataSource()->setDataArray({ BrioUser::objectWithDictionary(
            QJsonObject{ { "id", "42" }, { "screen_name", lines }, { "description", lines } }) });
    // Items are searched only within this list screen's frame.
    QQuickItem *frame = screenFrame(m_window.window()->contentItem(), list);
    QTRY_VERIFY(findItemNamed(frame, QStringLiteral("userDescription")));
    for (const char *name : { "screenName", "userDescription" }) {
        QQuickItem *text = findItemNamed(frame, QString::fromLatin1(name));
        QVERIFY(text);
        QVERIFY(text->isVisible());
        QQuickItem *row = text->parentItem();
        // The first ancestor that carries an index property is taken as the row; the text's nearer
        // parents do not have one.
        while (row && !row->property("index").isValid())
            row = row->parentItem();
        QVERIFY(row);
        // Both boxes are mapped to scene coordinates so they can be compared. It is the painted
        // size that must fit, since text can paint beyond its own item.
        const QRectF cell = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
        const QRectF painted
                = text->mapRectToScene(QRectF(0, 0, text->property("paintedWidth").toReal(),
                                              text->property("paintedHeight").toReal()));
        QCOMPARE(text->property("lineCount").toInt(), 1);
        // On failure, the message prints the text's name and both boxes.
        QVERIFY2(cell.contains(painted),
                 qPrintable(QString::fromLatin1(name) + QDebug::toString(painted)
                            + QDebug::toString(cell)));
    }
    stack->pop(false);
    QVERIFY(m_window.waitForTheStacks());
}

// Share → the microblog composer → the picker: a friend is clicked and confirmed, the post
// button clicked; the stand-in keeps the status with the mention and the detail screen says so.
void tst_ShareView::shareWithAFriendFromTheDetailScreen()
{
    // The detail screen is built by the factory for a sample event that the service's user has
    // joined.
    const VELEventPtr event = m_service.sampleParticipatedEvent();
    QVERIFY(event);
    NavigationController *stack = m_window.tabs()->viewControllers().first();
    auto *detail = qobject_cast<EventController *>(
            EVControllerFactory::sharedInstance().eventControllerWithEvent(event));
    stack->push(detail, false);
    QVERIFY(m_window.waitForTheStacks());

    // The detail screen's right bar button opens the share choices, and the test then taps the
    // visible button with the localized share text.
    QQuickItem *share = barButton(detail, QStringLiteral("rightBarButton"));
    QVERIFY(share);
    m_window.tap(share);
    QTRY_VERIFY(shownButton(LocalizedStrings::text("lsShareByVelari")));
    m_window.tap(shownButton(LocalizedStrings::text("lsShareByVelari")));
    // Each screen change is polled before it is used, and the stacks are then allowed to settle so
    // taps land on a laid-out screen.
    QTRY_VERIFY(qobject_cast<SharePostController *>(stack->topController()));
    auto *composer = qobject_cast<SharePostController *>(stack->topController());
    QVERIFY(m_window.waitForTheStacks());
    QTRY_VERIFY(m_window.named(QStringLiteral("addInvitedPersonButton")));
    m_window.tap(m_window.named(QStringLiteral("addInvitedPersonButton")));

    QTRY_VERIFY(qobject_cast<AddUsersController *>(stack->topController()));
    auto *picker = qobject_cast<AddUsersController *>(stack->topController());
    QVERIFY(m_window.waitForTheStacks());
    // The picker's matches come from the service. The first one becomes the chosen friend, and its
    // identifier is kept to check the posted text.
    QTRY_VERIFY_WITH_TIMEOUT(!picker->matchedArray().isEmpty(), 10000);
    const UserProtocol *chosen = UserProtocol::of(picker->matchedArray().first());
    const QString uid = chosen->identifier();
    QTRY_VERIFY(m_window.shownText(chosen->screenName()));
    // Tapping the friend's name selects it; exactly one chosen entry must result, and the name
    // must still be shown afterwards.
    m_window.tap(m_window.shownText(chosen->screenName()));
    QTRY_COMPARE(picker->choosedArray().size(), 1);
    QTRY_VERIFY(m_window.shownText(chosen->screenName()) != nullptr);
    // The picker's own right bar button confirms the choice and returns to the composer.
    m_window.tap(barButton(picker, QStringLiteral("rightBarButton")));

    QTRY_COMPARE(stack->topController(), composer);
    QVERIFY(m_window.waitForTheStacks());
    // The composer must show the count of invited friends, here one.
    QTRY_VERIFY(m_window.shownText(QStringLiteral("邀请了 1 位朋友")));
    m_window.tap(barButton(composer, QStringLiteral("rightBarButton")));

    // Posting goes to the service, so up to ten seconds are allowed to get back to the detail
    // screen, whose overlay must then show the success text.
    QTRY_COMPARE_WITH_TIMEOUT(stack->topController(), detail, 10000);
    QTRY_COMPARE(detail->overlayText(), LocalizedStrings::text("lsPostShareSuccess"));
    // Reads the service's user timeline directly. The text of its first status must be the
    // localized together text, then " @", the friend's identifier and a space.
    const QJsonArray timeline
            = QJsonDocument::fromJson(
                      StandIn::get(VELQuery(QStringLiteral("/brio/statuses/user_timeline")))
                              ->responseData())
                      .array();
    QVERIFY(!timeline.isEmpty());
    QCOMPARE(timeline.first().toObject().value("text").toString(),
             LocalizedStrings::text("lsTogetherText") + " @" + uid + " ");
}

VELARI_WEBENGINE_TEST_MAIN(tst_ShareView)
#include "tst_shareview.moc"
