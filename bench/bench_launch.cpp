// The application's second start on a home that holds the hot events' snapshot, with the service
// out of reach so that the carousel fills from it: the time from starting the process to the
// first frame with the hot events (as the application logs it), beside a bare Qt Quick Controls
// window of the same size started as a process to its first frame. The launch picture's pause is
// off. Prints the medians of ten starts each and their ratio; the goal is 2 or less.
#include "BenchSupport.h"
#include "ProcessTree.h"
#include "StandIn.h"
#include "TestHome.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kRuns = 10;
constexpr char kBareOption[] = "--bare-window";
constexpr char kBareShown[] = "bare window on screen";
constexpr char kHotShown[] = "Hot events on screen";

// The reference: a bare Controls window that says when its first frame is on screen and stays
// up until it is ended, as the application does.
int runBareWindow(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nimport QtQuick.Controls\n"
                    "ApplicationWindow { width: 320; height: 568; visible: true }");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    QObject::connect(
            window, &QQuickWindow::frameSwapped, &app,
            [] {
                std::fputs(kBareShown, stderr);
                std::fputs("\n", stderr);
                std::fflush(stderr);
            },
            Qt::SingleShotConnection);
    return app.exec();
}

// Starts the program and times until its standard error says `shown`; the process is ended then.
// A start that never says it is fatal.
double timeToShown(const QString &program, const QStringList &arguments,
                   const QProcessEnvironment &environment, const QByteArray &shown)
{
    QProcess child;
    child.setProgram(program);
    child.setArguments(arguments);
    child.setProcessEnvironment(environment);
    ProcessTree::endWithThisProcess(child);
    QByteArray errors;
    qint64 shownAt = -1;
    QElapsedTimer clock;
    QEventLoop loop;
    QObject::connect(&child, &QProcess::readyReadStandardError, &loop, [&] {
        errors += child.readAllStandardError();
        if (shownAt < 0 && errors.contains(shown)) {
            shownAt = clock.nsecsElapsed();
            loop.quit();
        }
    });
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    clock.start();
    child.start();
    loop.exec();
    child.terminate();
    if (!child.waitForFinished(10000)) {
        child.kill();
        child.waitForFinished();
    }
    if (shownAt < 0)
        qFatal("%s never showed: %s", qPrintable(program), errors.right(2000).constData());
    return double(shownAt) / 1e6;
}

bool holdsFile(const QString &directory, const QString &name)
{
    QDirIterator files(directory, { name }, QDir::Files, QDirIterator::Subdirectories);
    return files.hasNext();
}

} // namespace

int main(int argc, char **argv)
{
    Bench::drawOffscreenUnlessTold();
    if (argc > 1 && qstrcmp(argv[1], kBareOption) == 0)
        return runBareWindow(argc, argv);

    QCoreApplication app(argc, argv);
    TestHome home;
    QTemporaryDir runtime;
    StandIn service;
    if (!home.isValid() || !runtime.isValid() || !service.start()) {
        qWarning("the stand-in did not start: %s", qPrintable(service.errorOutput()));
        return 1;
    }
    // The application's instance channel in a directory of its own, away from a running one.
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    const QString application = QCoreApplication::applicationDirPath() + "/velari-events";
    const QStringList arguments{ "--service",      service.httpUrl(),
                                 "--service-tls",  service.httpsUrl(),
                                 "--service-ca",   service.certificatePath(),
                                 "--launch-pause", "0" };

    // The first start loads the hot events from the service and keeps their snapshot.
    timeToShown(application, arguments, environment, kHotShown);
    if (!holdsFile(home.path(), QStringLiteral("hotEvents.json")))
        qFatal("the first start kept no snapshot of the hot events");
    service.stop();

    QList<double> ours;
    QList<double> reference;
    for (int run = 0; run < kRuns; ++run) {
        ours << timeToShown(application, arguments, environment, kHotShown);
        reference << timeToShown(QCoreApplication::applicationFilePath(), { kBareOption },
                                 environment, kBareShown);
    }
    const double ratio = Bench::median(ours) / Bench::median(reference);
    QTextStream(stdout) << "second start to the first frame with the hot events from the "
                           "snapshot: "
                        << QString::number(Bench::median(ours), 'f', 1) << " ms (median of "
                        << kRuns << ")\n"
                        << "bare Qt Quick Controls window to its first frame: "
                        << QString::number(Bench::median(reference), 'f', 1) << " ms\n"
                        << "ours / reference / ratio: "
                        << QString::number(Bench::median(ours), 'f', 1) << " / "
                        << QString::number(Bench::median(reference), 'f', 1) << " / "
                        << QString::number(ratio, 'f', 2) << " (goal <= 2)\n";
    return ratio <= 2 ? 0 : 1;
}
