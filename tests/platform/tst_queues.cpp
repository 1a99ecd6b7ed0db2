/*
 * Checks the threading helpers: SerialQueue runs items one at a time in submission order on a
 * thread named after its label, runs a nested sync inline and runs its queued items when
 * destroyed; MainThread posts and runs work on the main thread from a worker; BackgroundWork runs
 * jobs on its pool at a lowered priority unless the result is asked for before a pool thread takes
 * the job. Each test builds its own queues, so none depends on another test's state.
 */
#include "platform/BackgroundWork.h"
#include "platform/MainThread.h"
#include "platform/SerialQueue.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QMutex>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

class tst_Queues : public QObject
{
    Q_OBJECT

private slots:
    void serialQueueRunsOneAtATimeInOrder();
    void serialQueueThreadCarriesItsLabel();
    void syncFromInsideTheQueueRunsInline();
    void destroyingAQueueRunsWhatWasQueued();
    void mainThreadPostAndRunFromAWorker();
    void backgroundWorkGivesWayButNeverSlowsTheAsker();
};

namespace {

int nicenessOfThisThread()
{
    // On Linux each thread has its own nice value, and getpriority with PRIO_PROCESS and a thread
    // id reads that one thread's.
    return ::getpriority(PRIO_PROCESS, id_t(::gettid()));
}

} // namespace

// Work ahead runs on the pool's threads at a lower priority. Asked for before a pool thread has
// taken it, it runs on the asker at the asker's priority, and only there.
void tst_Queues::backgroundWorkGivesWayButNeverSlowsTheAsker()
{
    const int mine = nicenessOfThisThread();
    QThreadPool &pool = BackgroundWork::pool();
    const auto whereAndHow = [] {
        return std::pair{ QThread::currentThread(), nicenessOfThisThread() };
    };

    const auto ahead = BackgroundWork::run(whereAndHow);
    QVERIFY(pool.waitForDone(5000));
    const auto [ranOn, niceness] = ahead.result();
    QVERIFY(ranOn != QThread::currentThread());
    // Nice 10 or more, and not below the test thread's own: e.g. a test thread at 12 needs the job
    // to have run at 12 or higher.
    QVERIFY2(niceness >= qMax(10, mine), qPrintable(QString::number(niceness)));

    // Every pool thread busy, so that the next piece of work waits in the queue.
    QSemaphore release;
    QList<BackgroundWork::Job<int>> busy;
    // One blocking job per pool thread, so every thread is held until release is signalled.
    for (int i = 0; i < pool.maxThreadCount(); ++i)
        busy << BackgroundWork::run([&release] {
            release.acquire();
            return 0;
        });
    QAtomicInt runs;
    const auto queued = BackgroundWork::run([&runs, whereAndHow] {
        runs.fetchAndAddOrdered(1);
        return whereAndHow();
    });
    // result() on a job still waiting in the queue runs it right here, so the thread and nice
    // value are the test's own; this holds only because no pool thread is free.
    QCOMPARE(queued.result(), std::pair(QThread::currentThread(), mine));
    // Frees the blockers; the count below shows the queued job did not run a second time once a
    // thread became free.
    release.release(pool.maxThreadCount());
    QVERIFY(pool.waitForDone(5000));
    QCOMPARE(runs.loadAcquire(), 1);
    // Running inline leaves the asker's priority as it was.
    QCOMPARE(nicenessOfThisThread(), mine);
    for (const BackgroundWork::Job<int> &job : busy)
        QCOMPARE(job.result(), 0);
}

void tst_Queues::serialQueueRunsOneAtATimeInOrder()
{
    SerialQueue queue(QStringLiteral("com.velari.test.serial"));
    QList<int> order;
    QAtomicInt running;
    // A plain int: it is touched only from queue items, and a nonzero count would mean two items
    // ran at once.
    int overlap = 0;
    // Items come from several producer threads; each producer's items must keep their order.
    QMutex orderMutex;
    QThreadPool producers;
    producers.setMaxThreadCount(4);
    for (int producer = 0; producer < 4; ++producer) {
        producers.start([&, producer] {
            for (int i = 0; i < 200; ++i) {
                // The value packs producer and index, e.g. producer 2's item 37 is 2037.
                queue.async([&, value = producer * 1000 + i] {
                    if (running.fetchAndAddOrdered(1) != 0)
                        ++overlap;
                    order.append(value);
                    running.fetchAndAddOrdered(-1);
                });
            }
        });
    }
    producers.waitForDone();
    // An empty sync returns only after every earlier async item has run.
    queue.sync([] {});
    QCOMPARE(overlap, 0);
    QCOMPARE(order.size(), 800);
    for (int producer = 0; producer < 4; ++producer) {
        int last = -1;
        for (int value : std::as_const(order)) {
            if (value / 1000 != producer)
                continue;
            QVERIFY(value % 1000 > last);
            last = value % 1000;
        }
        // Each producer's last index, 199, must be present, so none of its items was lost.
        QCOMPARE(last, 199);
    }
}

void tst_Queues::serialQueueThreadCarriesItsLabel()
{
    SerialQueue queue(QStringLiteral("stat.file"));
    QString name;
    bool current = false;
    queue.sync([&] {
        char buffer[64] = {};
        // The label is nine characters, within the Linux limit of 15 for a thread name.
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        name = QString::fromUtf8(buffer);
        current = queue.isCurrent();
    });
    QCOMPARE(name, QStringLiteral("stat.file"));
    QVERIFY(current);
    // Outside the queue's thread isCurrent is false.
    QVERIFY(!queue.isCurrent());
}

void tst_Queues::syncFromInsideTheQueueRunsInline()
{
    SerialQueue queue(QStringLiteral("nested"));
    QStringList steps;
    queue.sync([&] {
        steps << "outer";
        // A sync from the queue's own thread runs at once; waiting for the queue to reach it would
        // block the queue on itself.
        queue.sync([&] { steps << "inner"; });
        steps << "after";
    });
    QCOMPARE(steps, QStringList({ "outer", "inner", "after" }));
}

void tst_Queues::destroyingAQueueRunsWhatWasQueued()
{
    QAtomicInt done;
    {
        SerialQueue queue(QStringLiteral("drain"));
        for (int i = 0; i < 50; ++i)
            queue.async([&] { done.fetchAndAddOrdered(1); });
    }
    QCOMPARE(done.loadAcquire(), 50);
}

void tst_Queues::mainThreadPostAndRunFromAWorker()
{
    QThread *main = QThread::currentThread();
    QVERIFY(MainThread::isCurrent());
    QThread *postedOn = nullptr;
    QThread *ranOn = nullptr;
    // Starts true, so a worker item that never ran fails the check below.
    bool workerSawMain = true;
    SerialQueue worker(QStringLiteral("worker"));
    worker.async([&] {
        workerSawMain = MainThread::isCurrent();
        MainThread::post([&] { postedOn = QThread::currentThread(); });
        MainThread::run([&] { ranOn = QThread::currentThread(); });
    });
    // run() blocks the worker until the main loop serves it.
    QTRY_VERIFY_WITH_TIMEOUT(ranOn && postedOn, 5000);
    QVERIFY(!workerSawMain);
    QCOMPARE(postedOn, main);
    QCOMPARE(ranOn, main);
}

QTEST_GUILESS_MAIN(tst_Queues)
#include "tst_queues.moc"
