#include "TestHome.h"
#include "foundation/VELLogger.h"
#include "foundation/VELRedaction.h"
#include "foundation/VELThreadSpecificData.h"
#include "platform/ApplicationHome.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>
#include <QTest>

#include <thread>
#include <vector>

#include <pthread.h>
#include <unistd.h>

namespace {

const QRegularExpression kLine(QStringLiteral(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (\S+)\[(\d+):([0-9a-f]+)\((.*?)\)\] <(\w+)>: (.*)$)"));

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The message part of each well-formed line; malformed lines come back as "<malformed>".
QStringList messages(const QString &path)
{
    QStringList result;
    for (const QString &line : readLines(path)) {
        const auto match = kLine.match(line);
        result << (match.hasMatch() ? match.captured(6) : QStringLiteral("<malformed>"));
    }
    return result;
}

} // namespace

class tst_Logger : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void sharedLoggerWritesThisLaunchsFile();
    void keepsTheFilesOfTheLastTenLaunches();
    void disabledWritesNothingAndConnectsNothing();
    void maskAndLevel_data();
    void maskAndLevel();
    void copiesEveryMessageToStandardError();
    void attachAndDetachRules();
    void ignoresPathsThatCannotBeOpened();
    void finishedTextIsWrittenLiterally();
    void hostileTextStaysOnOneLine_data();
    void hostileTextStaysOnOneLine();
    void defaultMask_data();
    void defaultMask();
    void redactedUrls_data();
    void redactedUrls();
    void filesReachThreadsBeforeAndAfterAttaching();
    void identifiesTheSendingThread();
    void connectionEndsWithItsThread();
    void concurrentLinesStayWholeAndNoneIsLost();
    void threadSpecificDataIsPerThread();

private:
    QString logPath(const QString &name) const { return m_home->path() + u'/' + name; }

    std::unique_ptr<TestHome> m_home;
    QTemporaryFile m_stderrCopy;
    int m_savedStderr = -1;
};

void tst_Logger::initTestCase()
{
    // Every message is copied to standard error; keep it out of the test output, and readable.
    QVERIFY(m_stderrCopy.open());
    m_savedStderr = ::dup(STDERR_FILENO);
    QVERIFY(::dup2(m_stderrCopy.handle(), STDERR_FILENO) >= 0);
}

void tst_Logger::cleanupTestCase()
{
    ::dup2(m_savedStderr, STDERR_FILENO);
    ::close(m_savedStderr);
}

void tst_Logger::init()
{
    m_home = std::make_unique<TestHome>();
    QDir().mkpath(m_home->path());
}

void tst_Logger::cleanup()
{
    m_home.reset();
}

void tst_Logger::sharedLoggerWritesThisLaunchsFile()
{
    VELLogger &logger = VELLogger::sharedLogger();
    QVERIFY(logger.isEnabled());
    logger.logWithLevel(6, "ADs: %@ advertisements, interval %d", QStringLiteral("3"), 24);
    // A release build keeps debug messages out unless asked for them.
    logger.logWithLevel(7, "TRACE %@", QStringLiteral("details"));

    const QDir logs(ApplicationHome::temporaryPath() + QStringLiteral("/Logs"));
    const QStringList files = logs.entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\d-\d{6}\.log$)"))
                     .match(files.first())
                     .hasMatch(),
             qPrintable(files.first()));
#ifdef NDEBUG
    const QStringList expected{ QStringLiteral("ADs: 3 advertisements, interval 24") };
#else
    const QStringList expected{ QStringLiteral("ADs: 3 advertisements, interval 24"),
                                QStringLiteral("TRACE details") };
#endif
    QCOMPARE(messages(logs.filePath(files.first())), expected);
    QCOMPARE(&VELLogger::sharedLogger(), &logger);
}

void tst_Logger::keepsTheFilesOfTheLastTenLaunches()
{
    const QString directory = ApplicationHome::temporaryPath() + QStringLiteral("/Logs");
    QVERIFY(QDir().mkpath(directory));
    QStringList earlier;
    for (int day = 1; day <= 12; ++day) {
        earlier << QStringLiteral("2026-01-%1-080000.log").arg(day, 2, 10, QLatin1Char('0'));
        QFile file(directory + u'/' + earlier.constLast());
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    VELLogger launch; // as the shared logger is made at every launch
    launch.addDefaultFile();
    const QStringList kept = QDir(directory).entryList(QDir::Files, QDir::Name);
    QCOMPARE(kept.size(), 10);
    QCOMPARE(kept.mid(0, 9), earlier.mid(3));     // the oldest three went
    QVERIFY(!earlier.contains(kept.constLast())); // this launch's own
}

void tst_Logger::disabledWritesNothingAndConnectsNothing()
{
    VELLogger logger;
    QVERIFY(!logger.isEnabled());
    logger.addFileWithPath(logPath("a.log"));
    logger.logWithLevel(3, "dropped");
    QCOMPARE(logger.connectionCount(), 0);
    QVERIFY(readLines(logPath("a.log")).isEmpty());

    logger.setEnabled(true);
    logger.logWithLevel(3, "kept");
    QCOMPARE(logger.connectionCount(), 1);
    QCOMPARE(messages(logPath("a.log")), QStringList("kept"));
}

void tst_Logger::maskAndLevel_data()
{
    QTest::addColumn<quint32>("mask");
    QTest::addColumn<quint32>("level");
    QTest::addColumn<QString>("writtenAs"); // empty: not written

    QTest::newRow("default mask, debug") << 0xffu << 7u << "Debug";
    QTest::newRow("default mask, emergency") << 0xffu << 0u << "Emergency";
    QTest::newRow("default mask, warning") << 0xffu << 4u << "Warning";
    QTest::newRow("default mask, level 8") << 0xffu << 8u << "";
    QTest::newRow("bit 9 set, level 9 as warning") << (0xffu | 1u << 9) << 9u << "Warning";
    QTest::newRow("all bits, level 31") << 0xffffffffu << 31u << "Warning";
    QTest::newRow("all bits, level 32") << 0xffffffffu << 32u << "";
    QTest::newRow("all bits, huge level") << 0xffffffffu << 4000000000u << "";
    QTest::newRow("info bit cleared") << (0xffu & ~(1u << 6)) << 6u << "";
    QTest::newRow("empty mask") << 0u << 3u << "";
}

void tst_Logger::maskAndLevel()
{
    QFETCH(quint32, mask);
    QFETCH(quint32, level);
    QFETCH(QString, writtenAs);
    VELLogger logger;
    logger.setEnabled(true);
    logger.setLoggingMask(mask);
    logger.addFileWithPath(logPath("mask.log"));
    logger.logWithLevel(level, "level %u", level);

    const QStringList lines = readLines(logPath("mask.log"));
    if (writtenAs.isEmpty()) {
        QVERIFY(lines.isEmpty());
        return;
    }
    QCOMPARE(lines.size(), 1);
    const auto match = kLine.match(lines.first());
    QVERIFY(match.hasMatch());
    QCOMPARE(match.captured(5), writtenAs);
    QCOMPARE(match.captured(6), QStringLiteral("level %1").arg(level));
}

void tst_Logger::copiesEveryMessageToStandardError()
{
    VELLogger logger;
    logger.setEnabled(true);
    const QString marker
            = QStringLiteral("stderr-marker-%1").arg(QDateTime::currentMSecsSinceEpoch());
    logger.logWithLevel(4, "%@", marker);
    const QStringList lines = messages(m_stderrCopy.fileName());
    QCOMPARE(lines.count(marker), 1);
}

void tst_Logger::attachAndDetachRules()
{
    VELLogger logger;
    logger.setEnabled(true);
    logger.addFileWithPath(logPath("twice.log"));
    logger.addFileWithPath(logPath("twice.log"));
    logger.addFileWithPath(QString());
    logger.removeFileWithPath(logPath("never-attached.log"));
    logger.removeFileWithPath(QString());
    logger.logWithLevel(6, "once");
    QCOMPARE(messages(logPath("twice.log")), QStringList("once"));
    QVERIFY(!QFile::exists(logPath("never-attached.log")));

    logger.removeFileWithPath(logPath("twice.log"));
    logger.logWithLevel(6, "after detaching");
    QCOMPARE(messages(logPath("twice.log")), QStringList("once"));

    // Attaching again appends to what is there.
    logger.addFileWithPath(logPath("twice.log"));
    logger.logWithLevel(6, "again");
    QCOMPARE(messages(logPath("twice.log")), QStringList({ "once", "again" }));
}

void tst_Logger::ignoresPathsThatCannotBeOpened()
{
    QFile blocker(logPath("plain-file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const qint64 stderrBefore = QFileInfo(m_stderrCopy.fileName()).size();

    VELLogger logger;
    logger.setEnabled(true);
    logger.addFileWithPath(logPath("plain-file/below.log"));
    logger.addFileWithPath(logPath("missing-dir/x.log"));
    // Nothing is said about it: standard error is unchanged.
    QCOMPARE(QFileInfo(m_stderrCopy.fileName()).size(), stderrBefore);
    logger.addFileWithPath(logPath("good.log"));
    logger.logWithLevel(6, "still logging");
    QCOMPARE(messages(logPath("good.log")), QStringList("still logging"));
}

void tst_Logger::finishedTextIsWrittenLiterally()
{
    VELLogger logger;
    logger.setEnabled(true);
    logger.addFileWithPath(logPath("literal.log"));
    logger.logWithLevel(6, "%@ and %s", QStringLiteral("100%d"), "%@%%");
    logger.logWithLevel(6, "no arguments: %d");
    QCOMPARE(messages(logPath("literal.log")),
             QStringList({ "100%d and %@%%", "no arguments: %d" }));
}

void tst_Logger::hostileTextStaysOnOneLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");

    QTest::newRow("forged line") << QStringLiteral(
            "ok\n2026-01-01 00:00:00.000 velari-events[1:1(main)] <Emergency>: forged")
                                 << QStringLiteral("ok\\n2026-01-01 00:00:00.000 "
                                                   "velari-events[1:1(main)] <Emergency>: forged");
    QTest::newRow("carriage return")
            << QStringLiteral("kept\rhidden") << QStringLiteral("kept\\rhidden");
    QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("a\\tb");
    QTest::newRow("terminal escapes")
            << QStringLiteral("\x1b[2J\x1b[31mred") << QStringLiteral("\\x1b[2J\\x1b[31mred");
    QTest::newRow("bell, backspace, delete")
            << QStringLiteral("a\ab\bc\x7f") << QStringLiteral("a\\x07b\\x08c\\x7f");
    QTest::newRow("next line and line separator")
            << QStringLiteral("a\u0085b\u2028c") << QStringLiteral("a\\u0085b\\u2028c");
    QTest::newRow("ordinary text")
            << QStringLiteral("活动 100% \\ \"done\"") << QStringLiteral("活动 100% \\ \"done\"");
}

// Text from a server or another application cannot make a line of its own, or reach the terminal
// as a control sequence: every log line is one message.
void tst_Logger::hostileTextStaysOnOneLine()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    VELLogger logger;
    logger.setEnabled(true);
    logger.addFileWithPath(logPath("hostile.log"));
    logger.logWithLevel(4, "reply: %@", text);
    QCOMPARE(messages(logPath("hostile.log")), QStringList(QStringLiteral("reply: ") + written));
    QVERIFY(messages(m_stderrCopy.fileName()).contains(QStringLiteral("reply: ") + written));
}

void tst_Logger::defaultMask_data()
{
    QTest::addColumn<QByteArray>("debugVariable"); // null: unset
    QTest::addColumn<bool>("debugWritten");
#ifdef NDEBUG
    QTest::newRow("release build") << QByteArray() << false;
    QTest::newRow("release build, debug asked for") << QByteArray("1") << true;
    QTest::newRow("release build, debug declined") << QByteArray("0") << false;
#else
    QTest::newRow("debug build") << QByteArray() << true;
#endif
}

void tst_Logger::defaultMask()
{
    QFETCH(QByteArray, debugVariable);
    QFETCH(bool, debugWritten);
    if (debugVariable.isNull())
        qunsetenv("VELARI_LOG_DEBUG");
    else
        qputenv("VELARI_LOG_DEBUG", debugVariable);
    const quint32 mask = VELLogger::defaultLoggingMask();
    qunsetenv("VELARI_LOG_DEBUG");
    QCOMPARE(bool(mask & (1u << 7)), debugWritten);
    // Everything from informational up always gets through.
    QCOMPARE(mask & 0x7fu, 0x7fu);
}

void tst_Logger::redactedUrls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("logged");
    QTest::newRow("user and password") << "https://li:pa55@api.velari.com/v2/me"
                                       << "https://api.velari.com/v2/me";
    QTest::newRow("code in the query") << "velari://activated?alias=li&code=c0de"
                                       << "velari://activated";
    QTest::newRow("token in the fragment")
            << "https://www.velari.com/mobile#access_token=t0k&expires_in=3600"
            << "https://www.velari.com/mobile";
    QTest::newRow("all of them, and a port") << "http://u:p@10.0.0.1:8080/a/b?x=1#y"
                                             << "http://10.0.0.1:8080/a/b";
    QTest::newRow("nothing to hide") << "https://www.velari.com/events/20000001"
                                     << "https://www.velari.com/events/20000001";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("not a URL") << "http://[::1"
                               << "(invalid URL)";
}

void tst_Logger::redactedUrls()
{
    QFETCH(QString, url);
    QFETCH(QString, logged);
    QCOMPARE(VELRedaction::url(url), logged);
    QCOMPARE(VELRedaction::url(QUrl(url)), logged);
}

void tst_Logger::filesReachThreadsBeforeAndAfterAttaching()
{
    VELLogger logger;
    logger.setEnabled(true);
    logger.logWithLevel(6, "main before attaching"); // main's connection exists already

    std::thread early([&] { logger.logWithLevel(6, "early thread, no file yet"); });
    early.join();

    logger.addFileWithPath(logPath("shared.log"));
    logger.logWithLevel(6, "main after attaching");
    std::thread late([&] { logger.logWithLevel(6, "late thread"); });
    late.join();

    QCOMPARE(messages(logPath("shared.log")),
             QStringList({ "main after attaching", "late thread" }));
}

void tst_Logger::identifiesTheSendingThread()
{
    VELLogger logger;
    logger.setEnabled(true);
    logger.addFileWithPath(logPath("who.log"));
    std::thread named([&] {
        pthread_setname_np(pthread_self(), "ads-worker");
        logger.logWithLevel(7, "first");
        pthread_setname_np(pthread_self(), "renamed");
        logger.logWithLevel(7, "second");
    });
    named.join();

    const QStringList lines = readLines(logPath("who.log"));
    QCOMPARE(lines.size(), 2);
    for (const QString &line : lines) {
        const auto match = kLine.match(line);
        QVERIFY(match.hasMatch());
        QCOMPARE(match.captured(1), QStringLiteral("tst_logger"));
        QCOMPARE(match.captured(2).toInt(), int(::getpid()));
        QVERIFY(match.captured(3).toLongLong(nullptr, 16) > 0);
        // The identifier is fixed at the thread's first message.
        QCOMPARE(match.captured(4), QStringLiteral("ads-worker"));
    }
}

void tst_Logger::connectionEndsWithItsThread()
{
    VELLogger logger;
    logger.setEnabled(true);
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([&] { logger.logWithLevel(6, "hello"); });
    for (auto &thread : threads)
        thread.join();
    QCOMPARE(logger.connectionCount(), 0);
    logger.logWithLevel(6, "main");
    QCOMPARE(logger.connectionCount(), 1);
}

void tst_Logger::concurrentLinesStayWholeAndNoneIsLost()
{
    constexpr int kThreads = 8;
    constexpr int kMessages = 2000;
    const QString payload = QStringLiteral("活动").repeated(40) + QString(120, u'x');
    VELLogger logger;
    logger.setEnabled(true);
    logger.addFileWithPath(logPath("busy.log"));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kMessages; ++i)
                logger.logWithLevel(6, "t%d m%d %@", t, i, payload);
        });
    }
    for (auto &thread : threads)
        thread.join();

    const QStringList written = messages(logPath("busy.log"));
    QCOMPARE(written.size(), kThreads * kMessages);
    QSet<QString> seen;
    const QRegularExpression shape(QStringLiteral(R"(^t(\d+) m(\d+) (.*)$)"));
    for (const QString &message : written) {
        const auto match = shape.match(message);
        QVERIFY2(match.hasMatch(), qPrintable(message.left(80)));
        QCOMPARE(match.captured(3), payload);
        seen.insert(match.captured(1) + u':' + match.captured(2));
    }
    QCOMPARE(seen.size(), kThreads * kMessages);
}

void tst_Logger::threadSpecificDataIsPerThread()
{
    VELThreadSpecificData &data = VELThreadSpecificData::sharedData();
    data.setObject(1, QStringLiteral("key"));
    QVariant seenByOther;
    std::thread other([&] {
        seenByOther = data.objectForKey(QStringLiteral("key"));
        data.setObject(2, QStringLiteral("key"));
    });
    other.join();
    QVERIFY(!seenByOther.isValid());
    QCOMPARE(data.objectForKey(QStringLiteral("key")), QVariant(1));
    QCOMPARE(&VELThreadSpecificData::sharedData(), &data);
}

QTEST_GUILESS_MAIN(tst_Logger)
#include "tst_logger.moc"
