/*
 * Checks WebEngineSetup::chromiumFlags, which takes the flags given to the web engine and whether
 * the sandbox is off, and returns the full flag string. Each data row holds the given text, the
 * sandbox switch and the exact expected output. The single test method compares the two byte for
 * byte.
 */
#include "shell/WebEngineSetup.h"

#include <QTest>

// The web engine's flags: ours after what was given, never one given twice, and no zygotes only
// where Chromium allows it (without a sandbox).
class tst_WebEngineSetup : public QObject
{
    Q_OBJECT

private slots:
    void chromiumFlags_data();
    void chromiumFlags();
};

void tst_WebEngineSetup::chromiumFlags_data()
{
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<bool>("sandboxOff");
    QTest::addColumn<QByteArray>("flags");
    // With nothing given, only a renderer limit of 1 is produced, with no leading or trailing
    // space.
    QTest::newRow("none, sandboxed")
            << QByteArray() << false << QByteArray("--renderer-process-limit=1");
    // --no-zygote is appended after the limit only when sandboxOff is true.
    QTest::newRow("none, unsandboxed")
            << QByteArray() << true << QByteArray("--renderer-process-limit=1 --no-zygote");
    // The given text is kept unchanged, double space included, and our flags follow after one
    // space.
    QTest::newRow("others kept as given")
            << QByteArray("--lang=de  --enable-logging") << false
            << QByteArray("--lang=de  --enable-logging --renderer-process-limit=1");
    QTest::newRow("a limit given wins") << QByteArray("--renderer-process-limit=4") << false
                                        << QByteArray("--renderer-process-limit=4");
    // A given limit is still recognised when it is quoted or has a single dash, and then no limit
    // of ours is added.
    QTest::newRow("a quoted limit given wins")
            << QByteArray("\"--renderer-process-limit=4\"") << false
            << QByteArray("\"--renderer-process-limit=4\"");
    QTest::newRow("a limit with one dash wins") << QByteArray("-renderer-process-limit=4") << false
                                                << QByteArray("-renderer-process-limit=4");
    // A given --no-sandbox counts as the sandbox being off even though sandboxOff is false, so
    // --no-zygote is added.
    QTest::newRow("no sandbox given")
            << QByteArray("--no-sandbox") << false
            << QByteArray("--no-sandbox --renderer-process-limit=1 --no-zygote");
    QTest::newRow("no zygote not given twice")
            << QByteArray("--no-zygote") << true
            << QByteArray("--no-zygote --renderer-process-limit=1");
    // Text inside a quoted value is not split into switches, so the --no-sandbox inside it adds no
    // --no-zygote.
    QTest::newRow("a switch inside a quoted value is no switch")
            << QByteArray("--js-flags=\"--x --no-sandbox\"") << false
            << QByteArray("--js-flags=\"--x --no-sandbox\" --renderer-process-limit=1");
    // Switch names are matched whole: limits=2 does not count as the limit, so ours is still
    // appended.
    QTest::newRow("a switch's name only as a prefix")
            << QByteArray("--renderer-process-limits=2") << false
            << QByteArray("--renderer-process-limits=2 --renderer-process-limit=1");
}

void tst_WebEngineSetup::chromiumFlags()
{
    QFETCH(QByteArray, given);
    QFETCH(bool, sandboxOff);
    QFETCH(QByteArray, flags);
    QCOMPARE(WebEngineSetup::chromiumFlags(given, sandboxOff), flags);
}

QTEST_GUILESS_MAIN(tst_WebEngineSetup)
#include "tst_webenginesetup.moc"
