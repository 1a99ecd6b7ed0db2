#include "TestHome.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <csignal>

// Each kind of file the application keeps, written over and over by a child process that is
// killed with SIGKILL at random moments: after every kill the file reads as a whole version, the
// one last written or the one being written, and the next start reads it and writes on.
class tst_CrashSafeWrites : public QObject
{
    Q_OBJECT

private slots:
    void survivesKills_data();
    void survivesKills();
};

namespace {

constexpr int kKills = 30;

class Writer
{
public:
    Writer(const QString &kind, const QString &home)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VELARI_HOME", home);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(CRASH_WRITER, { kind });
    }
    ~Writer()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    // The next line the child printed; empty when it stopped or said nothing in time.
    QByteArray nextLine()
    {
        while (!m_process.canReadLine()) {
            if (m_process.state() == QProcess::NotRunning || !m_process.waitForReadyRead(20000))
                return m_process.canReadLine() ? m_process.readLine().trimmed() : QByteArray();
        }
        return m_process.readLine().trimmed();
    }
    void kill()
    {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished();
    }
    // What it said it had written before it died.
    int lastWritten(int known)
    {
        for (const QByteArray &line : m_process.readAll().split('\n'))
            if (line.startsWith("wrote "))
                known = line.mid(6).toInt();
        return known;
    }

private:
    QProcess m_process;
};

int numberAfter(const QByteArray &line, const QByteArray &word)
{
    bool ok = false;
    const int number = line.startsWith(word + ' ') ? line.mid(word.size() + 1).toInt(&ok) : -1;
    return ok ? number : -1;
}

} // namespace

void tst_CrashSafeWrites::survivesKills_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : { "snapshot", "preferences", "expiring", "statistics", "advertisements",
                              "keychain", "imagecache" })
        QTest::newRow(kind) << QString(kind);
}

void tst_CrashSafeWrites::survivesKills()
{
    QFETCH(QString, kind);
    TestHome home;
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    int written = 0;
    for (int kill = 0; kill <= kKills; ++kill) {
        Writer writer(kind, home.path());
        const QByteArray start = writer.nextLine();
        const int found = numberAfter(start, "start");
        // The version last said to be written, or the one under way when the kill came.
        QVERIFY2(found == written || found == written + 1,
                 qPrintable(QString("after kill %1 (seed %2): found version %3 (\"%4\"), last "
                                    "written %5")
                                    .arg(kill)
                                    .arg(seed)
                                    .arg(found)
                                    .arg(QString::fromUtf8(start))
                                    .arg(written)));
        written = found;
        if (kill == kKills)
            break;
        const int writes = random.bounded(1, 4);
        for (int i = 0; i < writes; ++i) {
            const QByteArray line = writer.nextLine();
            QVERIFY2(numberAfter(line, "wrote") == written + 1,
                     qPrintable(QString("after kill %1 (seed %2): \"%3\" in place of \"wrote %4\"")
                                        .arg(kill)
                                        .arg(seed)
                                        .arg(QString::fromUtf8(line))
                                        .arg(written + 1)));
            ++written;
        }
        // Somewhere in the next write.
        QThread::usleep(random.bounded(0, 20000));
        writer.kill();
        written = writer.lastWritten(written);
    }
}

QTEST_GUILESS_MAIN(tst_CrashSafeWrites)
#include "tst_crashsafewrites.moc"
