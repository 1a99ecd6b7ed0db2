#include "app/FirstContentFrame.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

// Asks for frames one after another until `count` are on screen.
bool drawFrames(QQuickWindow &window, int count)
{
    for (int i = 0; i < count; ++i) {
        QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
        window.update();
        if (!swapped.wait())
            return false;
    }
    return true;
}

} // namespace

// The launch's end is the first frame drawn once the content is there: not a frame before it,
// and once only.
class tst_FirstContentFrame : public QObject
{
    Q_OBJECT

private slots:
    void reportsTheFirstFrameWithTheContentOnce();
};

void tst_FirstContentFrame::reportsTheFirstFrameWithTheContentOnce()
{
    QQuickWindow window;
    window.resize(100, 100);
    QQuickItem content;
    content.setParentItem(window.contentItem());
    content.setVisible(false);
    int framesWithContent = 0;
    connect(
            &window, &QQuickWindow::afterSynchronizing, this,
            [&] {
                if (content.isVisible())
                    ++framesWithContent;
            },
            Qt::DirectConnection);
    FirstContentFrame watcher(&window, [&content] { return content.isVisible(); });
    QSignalSpy shown(&watcher, &FirstContentFrame::frameShown);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Frames without the content say nothing.
    QVERIFY(drawFrames(window, 3));
    QTest::qWait(50);
    QCOMPARE(shown.count(), 0);

    // The frame that has it.
    content.setVisible(true);
    window.update();
    QVERIFY(shown.wait());
    QCOMPARE(framesWithContent, 1);

    // Later frames are not reported again.
    QVERIFY(drawFrames(window, 3));
    QTest::qWait(50);
    QCOMPARE(shown.count(), 1);
}

QTEST_MAIN(tst_FirstContentFrame)
#include "tst_firstcontentframe.moc"
