/*
 * Tests the mail and SMS composers and SystemAppLauncher against a desktop set up by XdgTree,
 * where addRecordingHandler registers a handler for a URL scheme and returns a file that
 * XdgTree::recorded reads back as the URL the handler was started with. Each test gets a fresh
 * TestHome and XdgTree, so no scheme has a handler until a test adds one. Composers report to a
 * ComposerDelegate, here Presenter, which records every result; without a delegate the tests check
 * that a composer presented modally on a TabBarController closes itself or shows an error overlay.
 * Handlers start asynchronously, so the recorded URL is awaited for up to 15 seconds.
 */
#include "TestHome.h"
#include "XdgTree.h"
#include "platform/LocalizedStrings.h"
#include "shell/EVControllerFactory.h"
#include "shell/MailComposerController.h"
#include "shell/SMSComposerController.h"
#include "shell/SystemAppLauncher.h"
#include "shell/TabBarController.h"
#include "theme/VELSkinKeys.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace {

// The presenter: hears every result, and closes the composer unless told to keep it.
class Presenter : public QObject, public ComposerDelegate
{
public:
    // One entry per call, in order, with the composer and its result.
    QList<std::pair<ComposerController *, ComposeResult>> results;
    void composerDidFinish(ComposerController *composer, ComposeResult result) override
    {
        results.append({ composer, result });
    }
};

// Fully decoded so the value compares against the raw text the composer was given.
QString decoded(const QUrlQuery &query, const char *key)
{
    return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

} // namespace

// The mail and text-message composers and the desktop's applications behind them.
class tst_Composers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void mailComposerIsPrefilledAndEditable();
    void mailSentReachesTheMailApplication_data();
    void mailSentReachesTheMailApplication();
    void withoutAnApplicationSendingFails();
    void cancelEndsTheComposer();
    void withoutAPresenterTheComposerClosesItself();
    void aPresenterThatIsGoneIsNotCalled();
    void textMessageReachesTheMessagingApplication();
    void canSendFollowsTheDesktop();
    void desktopApplicationsOpenedDirectly();

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<XdgTree> m_tree;
};

void tst_Composers::init()
{
    m_home = std::make_unique<TestHome>();
    m_tree = std::make_unique<XdgTree>();
    // Fails the test before it runs if the desktop tree could not be set up.
    QVERIFY(m_tree->isValid());
}

void tst_Composers::cleanup()
{
    m_tree.reset();
    m_home.reset();
}

void tst_Composers::mailComposerIsPrefilledAndEditable()
{
    Presenter presenter;
    // The caller owns the returned composer, deleted when this pointer goes out of scope.
    std::unique_ptr<MailComposerController> mail(SystemAppLauncher::launchMailComposerWithReceiver(
            "li@example.com", "活动邀请", "一起去吧", &presenter));
    QCOMPARE(mail->recipient(), "li@example.com");
    QCOMPARE(mail->subject(), "活动邀请");
    QCOMPARE(mail->body(), "一起去吧");
    QCOMPARE(mail->delegate(), &presenter);
    QCOMPARE(mail->rightButtonTitle(), LocalizedStrings::text("lsComposeSend"));
    QCOMPARE(mail->leftButtonImage(), kImageNavbarCancelButtonKey);
    QVERIFY(!mail->title().isEmpty());

    QSignalSpy subject(mail.get(), &MailComposerController::subjectChanged);
    QSignalSpy body(mail.get(), &ComposerController::bodyChanged);
    // Setting the same body twice emits bodyChanged once, so the signal fires only on a real
    // change.
    mail->setSubject("新主题");
    mail->setBody("改过了");
    mail->setBody("改过了");
    QCOMPARE(subject.size(), 1);
    QCOMPARE(body.size(), 1);
    QCOMPARE(mail->messageUrl().scheme(), "mailto");
    // Editing reports nothing to the presenter; only send and cancel do.
    QVERIFY(presenter.results.isEmpty());
}

void tst_Composers::mailSentReachesTheMailApplication_data()
{
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    // Empty recipient, and a body whose URL carries its own '?' and '&'.
    QTest::newRow("event invitation") << ""
                                      << "活动邀请"
                                      << "Lunaro：“周末音乐节”\n时间：周六 "
                                         "20:00\n地址：中山公园\n\n网址：https://m.velari.com/"
                                         "e/1?a=1&b=2\n\n一起去吧";
    // Each delimiter must be escaped, or the body would add a forged subject item and break the
    // two-item count below.
    QTest::newRow("delimiters in every part") << "li+tag@example.com"
                                              << "a&b=c?d#e%f+g"
                                              << "x&subject=forged&body=y #z %41 +";
    // Quotes, leading blanks and a tab must survive unchanged.
    QTest::newRow("quotes and blanks") << "li@example.com"
                                       << "\"quoted\" 'single'"
                                       << "  lead\ttab";
}

// What the user sent is what the mail application is started with, part for part.
void tst_Composers::mailSentReachesTheMailApplication()
{
    QFETCH(QString, recipient);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    // The handler is registered before sending, since sending with none fails.
    const QString output = m_tree->addRecordingHandler("mailto");
    Presenter presenter;
    std::unique_ptr<MailComposerController> mail(SystemAppLauncher::launchMailComposerWithReceiver(
            recipient, subject, body, &presenter));
    // The result reaches the presenter synchronously, before the handler has even started.
    mail->send();
    QCOMPARE(presenter.results.size(), 1);
    QCOMPARE(presenter.results.first().first, mail.get());
    QCOMPARE(presenter.results.first().second, ComposeResult::Sent);
    QVERIFY(mail->isSent());

    QTRY_VERIFY_WITH_TIMEOUT(!XdgTree::recorded(output).isEmpty(), 15000);
    // StrictMode rejects a badly escaped URL instead of repairing it, so the comparisons below
    // then fail.
    const QUrl received = QUrl::fromEncoded(XdgTree::recorded(output), QUrl::StrictMode);
    QCOMPARE(received.scheme(), "mailto");
    // The recipient is the path of the mailto URL.
    QCOMPARE(received.path(QUrl::FullyDecoded), recipient);
    const QUrlQuery query(received);
    // Exactly subject and body: nothing in the text may split into extra items.
    QCOMPARE(query.queryItems().size(), 2);
    QCOMPARE(decoded(query, "subject"), subject);
    QCOMPARE(decoded(query, "body"), body);

    // A sent message is not sent twice; the composer can still be closed, once.
    mail->send();
    QCOMPARE(presenter.results.size(), 1);
    mail->cancel();
    mail->cancel();
    mail->send();
    QCOMPARE(presenter.results.size(), 2);
    QCOMPARE(presenter.results.last().second, ComposeResult::Cancelled);
}

// No mail application: the message fails, stays as it was, and can be sent once there is one.
void tst_Composers::withoutAnApplicationSendingFails()
{
    Presenter presenter;
    std::unique_ptr<MailComposerController> mail(
            SystemAppLauncher::launchMailComposerWithReceiver("", "s", "b", &presenter));
    // With no mailto handler, sending reports Failed and the message keeps its subject and body.
    mail->send();
    QCOMPARE(presenter.results.size(), 1);
    QCOMPARE(presenter.results.first().second, ComposeResult::Failed);
    QVERIFY(!mail->isSent());
    QCOMPARE(mail->subject(), "s");
    QCOMPARE(mail->body(), "b");

    // Once a handler exists, the same composer can send; the empty recipient leaves an empty path.
    const QString output = m_tree->addRecordingHandler("mailto");
    mail->send();
    QCOMPARE(presenter.results.size(), 2);
    QCOMPARE(presenter.results.last().second, ComposeResult::Sent);
    QTRY_COMPARE_WITH_TIMEOUT(XdgTree::recorded(output), "mailto:?subject=s&body=b", 15000);
}

void tst_Composers::cancelEndsTheComposer()
{
    const QString output = m_tree->addRecordingHandler("sms");
    Presenter presenter;
    std::unique_ptr<SMSComposerController> sms(
            SystemAppLauncher::launchSMSComposerWithBody("b", &presenter));
    // Cancelled first, so the send that follows is ignored and only one result is reported.
    sms->cancel();
    sms->send();
    QCOMPARE(presenter.results.size(), 1);
    QCOMPARE(presenter.results.first().second, ComposeResult::Cancelled);
    // Whatever was handed over would be there by the time the next one arrives.
    QVERIFY(SystemAppLauncher::launchSMSApp());
    // launchSMSApp starts the handler with the bare scheme.
    QTRY_COMPARE_WITH_TIMEOUT(XdgTree::recorded(output), "sms:", 15000);
}

void tst_Composers::withoutAPresenterTheComposerClosesItself()
{
    // The tab bar is local to the test, so it is cleared from the shared factory at the end to
    // leave no dangling pointer.
    TabBarController tabs({ { new EVBaseViewController, "A", kImageTabbarHotKey } });
    EVControllerFactory::sharedInstance().setTabBarController(&tabs);

    // Failed: it stays, saying so.
    auto *mail = SystemAppLauncher::launchMailComposerWithReceiver("", "s", "b", nullptr);
    tabs.presentModal(mail);
    mail->send();
    // A failed send keeps the composer on screen with an error overlay and the localized failure
    // text.
    QCOMPARE(tabs.visibleController(), mail);
    QCOMPARE(mail->overlayState(), EVBaseViewController::OverlayState::Error);
    QCOMPARE(mail->overlayText(), LocalizedStrings::text("lsSentFail"));

    // Sent: it goes.
    const QString output = m_tree->addRecordingHandler("mailto");
    mail->send();
    // A successful send dismisses the modal composer.
    QVERIFY(!tabs.modalController());
    QTRY_COMPARE_WITH_TIMEOUT(XdgTree::recorded(output), "mailto:?subject=s&body=b", 15000);

    auto *sms = SystemAppLauncher::launchSMSComposerWithBody("b", nullptr);
    tabs.presentModal(sms);
    // Cancelling likewise dismisses it.
    sms->cancel();
    QVERIFY(!tabs.modalController());
    EVControllerFactory::sharedInstance().setTabBarController(nullptr);
}

// The screen that presented the composer was closed under it (a notification opened another
// tab): the composer's result goes nowhere, and it closes itself.
void tst_Composers::aPresenterThatIsGoneIsNotCalled()
{
    TabBarController tabs({ { new EVBaseViewController, "A", kImageTabbarHotKey } });
    EVControllerFactory::sharedInstance().setTabBarController(&tabs);
    auto presenter = std::make_unique<Presenter>();
    auto *sms = SystemAppLauncher::launchSMSComposerWithBody("b", presenter.get());
    tabs.presentModal(sms);
    // Destroying the presenter clears the composer's delegate, so no call goes to a deleted
    // object.
    presenter.reset();
    QCOMPARE(sms->delegate(), nullptr);
    // With no delegate left, cancel closes the composer itself.
    sms->cancel();
    QVERIFY(!tabs.modalController());
    EVControllerFactory::sharedInstance().setTabBarController(nullptr);
}

void tst_Composers::textMessageReachesTheMessagingApplication()
{
    const QString output = m_tree->addRecordingHandler("sms");
    Presenter presenter;
    const QString body
            = QStringLiteral("Lunaro：“周末音乐节”\n时间：周六\n地址：公园 & 广场\n一起去吧");
    std::unique_ptr<SMSComposerController> sms(
            SystemAppLauncher::launchSMSComposerWithBody(body, &presenter));
    QCOMPARE(sms->body(), body);
    QCOMPARE(sms->recipient(), QString());
    // Spaces and '+' in the number must come back unchanged as the path.
    sms->setRecipient("+86 138-0000-0000");
    sms->send();
    QCOMPARE(presenter.results.size(), 1);
    QCOMPARE(presenter.results.first().second, ComposeResult::Sent);

    QTRY_VERIFY_WITH_TIMEOUT(!XdgTree::recorded(output).isEmpty(), 15000);
    const QUrl received = QUrl::fromEncoded(XdgTree::recorded(output), QUrl::StrictMode);
    QCOMPARE(received.scheme(), "sms");
    QCOMPARE(received.path(QUrl::FullyDecoded), "+86 138-0000-0000");
    QCOMPARE(decoded(QUrlQuery(received), "body"), body);
}

void tst_Composers::canSendFollowsTheDesktop()
{
    // Nothing can be sent until a handler for that scheme exists, and each scheme is checked on
    // its own.
    QVERIFY(!SystemAppLauncher::canSendMail());
    QVERIFY(!SystemAppLauncher::canSendText());
    m_tree->addRecordingHandler("mailto");
    QVERIFY(SystemAppLauncher::canSendMail());
    QVERIFY(!SystemAppLauncher::canSendText());
    m_tree->addRecordingHandler("sms");
    QVERIFY(SystemAppLauncher::canSendText());
}

void tst_Composers::desktopApplicationsOpenedDirectly()
{
    // Direct launches also return false when no handler is registered.
    QVERIFY(!SystemAppLauncher::launchMailAppWithReceiver("", "活动邀请", "a&b"));
    QVERIFY(!SystemAppLauncher::launchSMSApp());
    const QString output = m_tree->addRecordingHandler("mailto");
    QVERIFY(SystemAppLauncher::launchMailAppWithReceiver("", "活动邀请", "a&b"));
    // The non-ASCII subject is percent-encoded and the body's '&' becomes %26 so it stays inside
    // body.
    QTRY_COMPARE_WITH_TIMEOUT(XdgTree::recorded(output),
                              "mailto:?subject=%E6%B4%BB%E5%8A%A8%E9%82%80%E8%AF%B7&body=a%26b",
                              15000);
}

QTEST_MAIN(tst_Composers)
#include "tst_composers.moc"
