/*
 * Checks that the screen resolution in the device info is read on the main thread and handed to
 * worker threads such as the upload queue. ScreenProbe is installed through
 * VELStatScreen::setReaderForTesting and counts every read, and separately the reads made off the
 * main thread. Each test changes or reads the screen, then asks for the resolution from a worker
 * and expects no off-main reads. init gives each test a fresh TestHome, and cleanup removes the
 * installed reader before dropping it.
 */
#include "TestHome.h"
#include "TestServer.h"
#include "api/VELHosts.h"
#include "stat/VELMobileStatImp.h"
#include "stat/VELStatConfig.h"
#include "stat/VELStatInfo.h"
#include "stat/VELStatScreen.h"

#include <QGuiApplication>
#include <QMutex>
#include <QScreen>
#include <QTest>
#include <QThread>

namespace {

// Runs the work on a thread of its own, as the upload queue does, and waits for it.
template<typename Work>
void onWorkerThread(Work work)
{
    // wait blocks until the work returns, so whatever it writes through its captures can be read
    // as soon as this function returns.
    std::unique_ptr<QThread> worker(QThread::create(work));
    worker->start();
    worker->wait();
}

// A stand-in for the screen that notes every thread that reads it.
class ScreenProbe
{
public:
    // Not guarded by the mutex: tests only change it on the main thread, before any worker reads.
    QSize size{ 1234, 567 };

    VELStatScreen::Reader reader()
    {
        // The reader captures this, so the probe has to outlive every call made through it.
        return [this] {
            QMutexLocker locker(&m_lock);
            // Needs qApp to exist, since reads are compared with the application's thread.
            if (QThread::currentThread() != qApp->thread())
                ++m_offMainReads;
            ++m_reads;
            return size;
        };
    }
    int reads() const
    {
        QMutexLocker locker(&m_lock);
        return m_reads;
    }
    int offMainReads() const
    {
        QMutexLocker locker(&m_lock);
        return m_offMainReads;
    }

private:
    mutable QMutex m_lock;
    int m_reads = 0;
    int m_offMainReads = 0;
};

} // namespace

class tst_StatDevice : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_home = std::make_unique<TestHome>(); }
    void cleanup()
    {
        VELStatScreen::setReaderForTesting({});
        m_home.reset();
    }

    void uploadThreadGetsTheMainThreadsReading();
    void screenChangesAreReadOnTheMainThread();
    void realScreenSeenFromAWorker();

private:
    std::unique_ptr<TestHome> m_home;
};

void tst_StatDevice::uploadThreadGetsTheMainThreadsReading()
{
    TestServer host;
    QVERIFY(host.listen());
    host.route("GET", "/check", TestResponse::text("1"));
    // Both overridden hosts point at the local server, whose /check route answers "1".
    VELHosts::setOverride(host.url(QString()).toString(), host.url(QString()).toString());
    ScreenProbe probe;
    VELStatScreen::setReaderForTesting(probe.reader());
    VELMobileStatImp::sharedInstance().startWithAppkey("key", "Velari", 1, "AppStore");
    // Starting reads the screen at least once, here on the main thread.
    QVERIFY(probe.reads() >= 1);
    QTRY_COMPARE(host.requestCount(), 1); // the service check

    QVariantMap info;
    onWorkerThread([&] { info = VELStatInfo::deviceInfo(); });
    // The worker gets the probe's 1234 x 567, and zero off-main reads show it used the stored
    // reading rather than calling the reader itself.
    QCOMPARE(info.value("rt").toString(), QStringLiteral("1234 x 567"));
    QCOMPARE(probe.offMainReads(), 0);
}

void tst_StatDevice::screenChangesAreReadOnTheMainThread()
{
    auto *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    ScreenProbe probe;
    VELStatScreen::setReaderForTesting(probe.reader());
    VELStatScreen::track();

    probe.size = QSize(2048, 1536);
    // The rect sent with the signal differs from probe.size, so getting 2048 x 1536 shows the
    // value comes from the reader and not from the signal argument.
    emit screen->geometryChanged(QRect(0, 0, 1024, 768));
    QString resolution;
    onWorkerThread([&] { resolution = VELStatScreen::resolution(); });
    QCOMPARE(resolution, QStringLiteral("2048 x 1536"));
    QCOMPARE(probe.offMainReads(), 0);
}

void tst_StatDevice::realScreenSeenFromAWorker()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    // Expected is the logical size times the pixel ratio, truncated: a width of 1280 at ratio 1.5
    // gives 1920.
    const qreal scale = screen->devicePixelRatio();
    const QString expected = QStringLiteral("%1 x %2")
                                     .arg(int(int(screen->size().width()) * scale))
                                     .arg(int(int(screen->size().height()) * scale));
    VELStatScreen::track();
    QString resolution;
    onWorkerThread([&] { resolution = VELStatInfo::deviceInfo().value("rt").toString(); });
    QCOMPARE(resolution, expected);
    // Also rules out both sides matching only because nothing was read.
    QVERIFY(resolution != QStringLiteral("0 x 0"));
}

// QTEST_MAIN creates a GUI application, which primaryScreen needs.
QTEST_MAIN(tst_StatDevice)
#include "tst_statdevice.moc"
