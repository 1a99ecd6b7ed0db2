/*
 * Caches the primary screen's pixel size under a mutex so that any thread can format it, while the
 * screen itself is read only on the main thread. track takes a reading and, once, hooks the
 * screen's geometry and DPI signals so that they refresh it. resolution serves the cached copy
 * and, on the main thread, triggers the first reading lazily.
 */
#include "VELStatScreen.h"

#include <QGuiApplication>
#include <QMutex>
#include <QPointer>
#include <QScreen>
#include <QThread>

namespace {

QSize readPrimaryScreen()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    QScreen *screen = app ? app->primaryScreen() : nullptr;
    if (!screen)
        return QSize();
    const qreal scale = screen->devicePixelRatio();
    return QSize(int(int(screen->size().width()) * scale),
                 int(int(screen->size().height()) * scale));
}

// Guards the reader and the last reading.
QMutex &lock()
{
    static QMutex mutex;
    return mutex;
}

VELStatScreen::Reader &reader()
{
    static VELStatScreen::Reader current;
    return current;
}

QSize &lastReading()
{
    static QSize size;
    return size;
}

bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Main thread only.
void readNow()
{
    VELStatScreen::Reader read;
    {
        QMutexLocker locker(&lock());
        read = reader();
    }
    const QSize size = read ? read() : readPrimaryScreen();
    QMutexLocker locker(&lock());
    lastReading() = size;
}

void follow(QScreen *screen, QObject *watcher)
{
    if (!screen)
        return;
    QObject::connect(screen, &QScreen::geometryChanged, watcher, &readNow);
    QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, watcher, &readNow);
    QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, watcher, &readNow);
}

} // namespace

void VELStatScreen::track()
{
    if (!onMainThread())
        return;
    readNow();
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    static QPointer<QObject> watcher;
    // Connections are made only once, while the watcher object owned by the application is alive.
    if (!app || watcher)
        return;
    watcher = new QObject(app);
    follow(app->primaryScreen(), watcher);
    // The new primary screen is followed as well. A signal from the old screen still rereads only
    // the primary screen.
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, watcher, [](QScreen *screen) {
        follow(screen, watcher);
        readNow();
    });
}

QString VELStatScreen::resolution()
{
    QSize size;
    {
        QMutexLocker locker(&lock());
        size = lastReading();
    }
    // An invalid cached size means there has been no reading yet, or the reader was just replaced.
    // Only the main thread may fill it; other threads get "0 x 0", because the invalid size is -1
    // x -1, clamped to 0.
    if (!size.isValid() && onMainThread()) {
        track();
        QMutexLocker locker(&lock());
        size = lastReading();
    }
    return QStringLiteral("%1 x %2").arg(qMax(0, size.width())).arg(qMax(0, size.height()));
}

void VELStatScreen::setReaderForTesting(Reader read)
{
    QMutexLocker locker(&lock());
    reader() = std::move(read);
    // Clearing the cached size makes the next main-thread resolution() read through the new
    // reader.
    lastReading() = QSize();
}
