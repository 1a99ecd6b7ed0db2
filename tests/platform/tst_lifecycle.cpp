/*
 * Checks that ApplicationLifecycle, once installed on a window, posts lifecycle notifications
 * through the default NotificationCenter as that window is shown, minimised, restored and hidden.
 * init registers one observer for the four lifecycle names and records each posting in m_posted,
 * shortened by removing two fixed substrings, so a test can compare short lists such as
 * DidBecomeActive. cleanup removes that observer before the test home is dropped.
 */
#include "TestHome.h"
#include "platform/ApplicationLifecycle.h"
#include "platform/NotificationCenter.h"

#include <QTest>
#include <QWindow>

// The application's life follows its main window: shown is active, minimised or hidden is in the
// background, and the keyboard moving to another window changes nothing.
class tst_Lifecycle : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void followsTheWindow();

private:
    std::unique_ptr<TestHome> m_home;
    // Only an identity for the notification center: all four handlers are registered against it,
    // so the single removeObserver call in cleanup drops them all.
    QObject m_observer;
    // Postings in arrival order, shortened; each phase of the test clears it first so that it
    // compares only what that phase caused.
    QStringList m_posted;
};

void tst_Lifecycle::init()
{
    m_home = std::make_unique<TestHome>();
    m_posted.clear();
    for (const QString &name :
         { ApplicationLifecycle::kWillEnterForeground, ApplicationLifecycle::kDidBecomeActive,
           ApplicationLifecycle::kWillResignActive, ApplicationLifecycle::kDidEnterBackground }) {
        NotificationCenter::defaultCenter().addObserver(
                &m_observer, name, [this, name](const auto &) {
                    // The name is captured by value, so each handler keeps its own copy after the
                    // loop ends; the strings the test compares are what is left once both
                    // substrings are removed.
                    m_posted << QString(name)
                                        .remove(QStringLiteral("UIApplication"))
                                        .remove(QStringLiteral("Notification"));
                });
    }
}

void tst_Lifecycle::cleanup()
{
    // The observer goes before the home, so a posting made after the test cannot append to a
    // finished test's list.
    NotificationCenter::defaultCenter().removeObserver(&m_observer);
    m_home.reset();
}

void tst_Lifecycle::followsTheWindow()
{
    QWindow window;
    window.resize(320, 568);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Installed only after the window is exposed, so the first posting is DidBecomeActive alone,
    // with no WillEnterForeground ahead of it.
    ApplicationLifecycle::install(&window);
    QCOMPARE(m_posted, QStringList{ "DidBecomeActive" });

    // Another window takes the keyboard: still the same launch.
    QWindow other;
    other.resize(100, 100);
    other.show();
    other.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QCOMPARE(m_posted, QStringList{ "DidBecomeActive" });

    m_posted.clear();
    window.showMinimized();
    // QTRY_COMPARE polls because window state changes arrive through the event loop; resigning
    // active is expected before entering the background.
    QTRY_COMPARE(m_posted, (QStringList{ "WillResignActive", "DidEnterBackground" }));
    m_posted.clear();
    window.showNormal();
    // Restoring mirrors minimising: foreground first, then active.
    QTRY_COMPARE(m_posted, (QStringList{ "WillEnterForeground", "DidBecomeActive" }));
    m_posted.clear();
    window.hide();
    QTRY_COMPARE(m_posted, (QStringList{ "WillResignActive", "DidEnterBackground" }));
}

QTEST_MAIN(tst_Lifecycle)
#include "tst_lifecycle.moc"
