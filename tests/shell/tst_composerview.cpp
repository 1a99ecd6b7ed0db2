/*
 * Drives the mail and SMS composers through ScreenFrame.qml in a real QQuickView: the tests tap
 * fields and bar items, type keys, then check both the controller's properties and the URL that
 * the recording handler receives. init gives each test a fresh TestHome and XdgTree, the default
 * skin and manual animation. cleanup fails the test if QML warned, then tears down the window, the
 * composer and pending animation steps before the tree and home. show() takes ownership of a
 * composer and builds the window, and item(), barItem(), tap() and type() all work on the frame
 * and window it made, so they are only meaningful after show(). A Presenter collects each
 * ComposeResult the composer reports.
 */
#include "../discovery/ViewTestSupport.h"
#include "QuickItems.h"
#include "TestHome.h"
#include "XdgTree.h"
#include "platform/LocalizedStrings.h"
#include "shell/Animator.h"
#include "shell/MailComposerController.h"
#include "shell/SMSComposerController.h"
#include "shell/SystemAppLauncher.h"
#include "theme/VELSkin.h"
#include "theme/VELSkinKeys.h"

#include <QUrlQuery>
#include <QtQml/QQmlExtensionPlugin>

// Registers the statically linked QML plugins so the QML loaded below can import their modules.
Q_IMPORT_QML_PLUGIN(Velari_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velari_StoragePlugin)

namespace {

// Takes the composer's delegate calls and keeps every result in arrival order, so comparing the
// whole list also catches a second or missing report.
class Presenter : public ComposerDelegate
{
public:
    // Compared as a whole list, so a duplicate report fails the test.
    QList<ComposeResult> results;
    void composerDidFinish(ComposerController *, ComposeResult result) override
    {
        results.append(result);
    }
};

} // namespace

// The composers in a real window with their navigation bar, typed into and tapped as a user does.
class tst_ComposerView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void editedMailIsSent();
    void sendWithoutAnApplicationFails();
    void cancelInTheBar();
    void textMessageView();

private:
    QQuickItem *show(ComposerController *composer);
    QQuickItem *item(const char *name) const;
    // The item of the navigation bar that shows the text or the skin picture.
    QQuickItem *barItem(const QString &text, const QString &image) const;
    void tap(QQuickItem *target);
    void type(const QString &text);

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<XdgTree> m_tree;
    std::unique_ptr<QQuickView> m_window;
    std::unique_ptr<ComposerController> m_composer;
    // Root item returned by showView; it is not owned here, lives inside m_window and is cleared
    // right after the window goes.
    QQuickItem *m_frame = nullptr;
    // Filled by showView with QML warnings; cleanup turns any of them into a failure and reports
    // the first.
    QList<QQmlError> m_warnings;
};

void tst_ComposerView::init()
{
    m_home = std::make_unique<TestHome>();
    m_tree = std::make_unique<XdgTree>();
    // Static, so the skin handed to setSkin by address stays alive across every test function and
    // its teardown.
    static VELDefaultSkin skin;
    EVBaseViewController::setSkin(&skin);
    // Animator steps wait to be run by hand with runAll or runNext instead of on timers, so the
    // test decides when timed effects happen.
    Animator::setManual(true);
    m_warnings.clear();
}

void tst_ComposerView::cleanup()
{
    // Checked before teardown so a QML warning fails the test function that caused it.
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
    // The view goes before the screen it draws.
    m_window.reset();
    m_frame = nullptr;
    // The composer goes only after the window whose QML used it as controller.
    m_composer.reset();
    // Runs whatever steps are still queued before manual mode ends, so none is left over for the
    // next test.
    Animator::runAll();
    Animator::setManual(false);
    m_tree.reset();
    m_home.reset();
}

QQuickItem *tst_ComposerView::show(ComposerController *composer)
{
    // Takes ownership, so the composer lives until cleanup or the next show.
    m_composer.reset(composer);
    m_window = std::make_unique<QQuickView>();
    // The composer is passed upcast to EVBaseViewController, the type the frame's controller
    // property is given as; callers treat a null frame as a failure to show.
    m_frame = showView(*m_window, QUrl("qrc:/Velari/Shell/ScreenFrame.qml"),
                       { { "controller",
                           QVariant::fromValue(static_cast<EVBaseViewController *>(composer)) } },
                       m_warnings);
    return m_frame;
}

QQuickItem *tst_ComposerView::item(const char *name) const
{
    // Looks items up by objectName among the frame's QObject children, and yields null before show
    // instead of dereferencing.
    return m_frame ? m_frame->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
}

QQuickItem *tst_ComposerView::barItem(const QString &text, const QString &image) const
{
    return findBarItem(m_frame, text, image);
}

void tst_ComposerView::tap(QQuickItem *target)
{
    clickCentre(m_window.get(), target);
}

void tst_ComposerView::type(const QString &text)
{
    // One key click per character through toLatin1, so only Latin-1 text can be typed this way;
    // the non-Latin prefilled text comes from the composer, not from typing.
    for (const QChar c : text)
        QTest::keyClick(m_window.get(), c.toLatin1());
}

// The user changes the subject and adds to the body, then taps Send: the mail application gets
// what is on the screen.
void tst_ComposerView::editedMailIsSent()
{
    // Any mailto URL that is opened gets recorded at output, which is read back below with
    // XdgTree::recorded.
    const QString output = m_tree->addRecordingHandler("mailto");
    Presenter presenter;
    MailComposerController *mail = SystemAppLauncher::launchMailComposerWithReceiver(
            "li@example.com", "活动邀请", "一起去吧", &presenter);
    QVERIFY(show(mail));
    QQuickItem *recipient = item("recipient");
    QQuickItem *subject = item("subject");
    QQuickItem *body = item("body");
    QVERIFY(recipient && subject && body);
    QCOMPARE(recipient->property("text").toString(), "li@example.com");
    QCOMPARE(subject->property("text").toString(), "活动邀请");
    QCOMPARE(body->property("text").toString(), "一起去吧");

    tap(subject);
    QTRY_VERIFY(subject->hasActiveFocus());
    // Key_End moves the caret past the prefilled subject, so the typed text is appended rather
    // than inserted where the tap landed; mail->subject() already follows the field before Send.
    QTest::keyClick(m_window.get(), Qt::Key_End);
    type(" & more");
    QCOMPARE(mail->subject(), "活动邀请 & more");
    tap(body);
    QTRY_VERIFY(body->hasActiveFocus());
    // Ctrl+End reaches the end of the multi-line body; Return then adds the newline that shows up
    // as \n in both mail->body() and the sent URL.
    QTest::keyClick(m_window.get(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    type("ok");
    QCOMPARE(mail->body(), "一起去吧\nok");

    // Send is found by its localized label, with an empty image name.
    QQuickItem *send = barItem(LocalizedStrings::text("lsComposeSend"), QString());
    QVERIFY(send);
    tap(send);
    // The delegate hears Sent once and at once, while the handler's recording arrives later, hence
    // the 15-second wait.
    QCOMPARE(presenter.results, QList<ComposeResult>{ ComposeResult::Sent });
    QTRY_VERIFY_WITH_TIMEOUT(!XdgTree::recorded(output).isEmpty(), 15000);
    // Both fields are compared fully decoded, so the check holds for any percent-encoding the
    // launcher chooses.
    const QUrlQuery query(QUrl::fromEncoded(XdgTree::recorded(output)));
    QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), "活动邀请 & more");
    QCOMPARE(query.queryItemValue("body", QUrl::FullyDecoded), "一起去吧\nok");
}

// Send with no mail application: the presenter hears it failed and the text stays on screen.
void tst_ComposerView::sendWithoutAnApplicationFails()
{
    Presenter presenter;
    // This test adds no mailto handler to its XdgTree, so Send has no application to go to.
    QVERIFY(show(SystemAppLauncher::launchMailComposerWithReceiver("", "s", "b", &presenter)));
    tap(barItem(LocalizedStrings::text("lsComposeSend"), QString()));
    QCOMPARE(presenter.results, QList<ComposeResult>{ ComposeResult::Failed });
    // The body still shows its text, so a failed send leaves the draft on screen.
    QCOMPARE(item("body")->property("text").toString(), "b");
}

void tst_ComposerView::cancelInTheBar()
{
    Presenter presenter;
    QVERIFY(show(SystemAppLauncher::launchSMSComposerWithBody("b", &presenter)));
    // Cancel is an image-only bar item, so it is found by its skin key with empty text.
    QQuickItem *cancel = barItem(QString(), kImageNavbarCancelButtonKey);
    QVERIFY(cancel);
    tap(cancel);
    QCOMPARE(presenter.results, QList<ComposeResult>{ ComposeResult::Cancelled });
}

void tst_ComposerView::textMessageView()
{
    const QString output = m_tree->addRecordingHandler("sms");
    Presenter presenter;
    SMSComposerController *sms
            = SystemAppLauncher::launchSMSComposerWithBody("一起去吧", &presenter);
    QVERIFY(show(sms));
    // The SMS composer has no subject field at all.
    QVERIFY(!item("subject"));
    QCOMPARE(item("body")->property("text").toString(), "一起去吧");
    tap(item("recipient"));
    QTRY_VERIFY(item("recipient")->hasActiveFocus());
    // Digits only, which type() can send as Latin-1 key clicks.
    type("10086");
    QCOMPARE(sms->recipient(), "10086");
    tap(barItem(LocalizedStrings::text("lsComposeSend"), QString()));
    QCOMPARE(presenter.results, QList<ComposeResult>{ ComposeResult::Sent });
    // The recording is the sms URL with the typed recipient as path and the prefilled body
    // percent-encoded in the query.
    QTRY_COMPARE_WITH_TIMEOUT(XdgTree::recorded(output),
                              "sms:10086?body=%E4%B8%80%E8%B5%B7%E5%8E%BB%E5%90%A7", 15000);
}

QTEST_MAIN(tst_ComposerView)
#include "tst_composerview.moc"
