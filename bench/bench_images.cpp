// The cached picture path as a list shows it: 300 posters already in the disk cache (as after a
// restart) are set on 300 picture views, and the main thread's own CPU time is measured until
// every view shows its picture. Beside it, the main thread's time for a bare QImage load of the
// same files. Prints both per picture and their ratio; the goal is under 0.1.
#include "TestHome.h"
#include "storage/VELFileCache.h"
#include "storage/VELImageCache.h"
#include "storage/VELImageView.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextStream>

#include <time.h>

namespace {

constexpr int kPosters = 300;

// CPU time of the calling thread: what the main thread spends, not what it waits.
qint64 threadNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

QString posterUrl(int i)
{
    return QStringLiteral("http://img.velari.com/view/event_poster/hlarge/public/%1.jpg").arg(i);
}

// A poster-like picture: a gradient, some shapes and noise, so that it decodes like a photo and
// not like a flat colour.
QByteArray posterJpeg(int i)
{
    QImage image(480, 720, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 480, 720);
    gradient.setColorAt(0, QColor::fromHsv(i * 37 % 360, 180, 230));
    gradient.setColorAt(1, QColor::fromHsv(i * 91 % 360, 200, 60));
    painter.fillRect(image.rect(), gradient);
    QRandomGenerator random(i);
    for (int shape = 0; shape < 40; ++shape) {
        painter.setBrush(QColor::fromRgb(random.generate()));
        painter.drawEllipse(QPoint(random.bounded(480), random.bounded(720)), random.bounded(80),
                            random.bounded(80));
    }
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] ^= random.bounded(16) * 0x010101;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

struct Bare
{
    double mainThreadPerPicture = 0; // ns
    double wallMs = 0;               // for all of them
};

// A bare load of every file on the main thread.
Bare bareLoad(const QStringList &paths)
{
    QElapsedTimer wall;
    wall.start();
    const qint64 start = threadNanoseconds();
    for (const QString &path : paths) {
        const QImage image(path);
        if (image.isNull())
            qFatal("unreadable poster %s", qPrintable(path));
    }
    return { double(threadNanoseconds() - start) / paths.size(), wall.nsecsElapsed() / 1e6 };
}

struct Ours
{
    double mainThreadPerPicture = 0; // ns
    double longestCall = 0;          // ns, one setImageUrl()
    double wallMs = 0;               // until every view shows its picture
};

Ours throughViews()
{
    VELImageCache::sharedInstance().clearMemory();
    std::vector<std::unique_ptr<VELImageView>> views;
    for (int i = 0; i < kPosters; ++i)
        views.push_back(std::make_unique<VELImageView>());
    int shown = 0;
    QEventLoop loop;
    for (auto &view : views) {
        QObject::connect(view.get(), &VELImageView::loadedChanged, &loop, [&, v = view.get()] {
            if (v->isLoaded() && ++shown == kPosters)
                loop.quit();
        });
    }
    Ours ours;
    QElapsedTimer wall;
    wall.start();
    const qint64 start = threadNanoseconds();
    for (int i = 0; i < kPosters; ++i) {
        const qint64 before = threadNanoseconds();
        views[i]->setImageUrl(posterUrl(i));
        ours.longestCall = std::max(ours.longestCall, double(threadNanoseconds() - before));
    }
    if (shown < kPosters)
        loop.exec();
    ours.mainThreadPerPicture = double(threadNanoseconds() - start) / kPosters;
    ours.wallMs = wall.nsecsElapsed() / 1e6;
    return ours;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TestHome home;
    QStringList paths;
    for (int i = 0; i < kPosters; ++i) {
        QFile file(VELFileCache::imagePath(posterUrl(i)));
        if (!file.open(QIODevice::WriteOnly) || file.write(posterJpeg(i)) < 0)
            return 1;
        paths << file.fileName();
    }

    // Warm both paths (and the page cache) up, then alternate and keep each one's best round.
    bareLoad(paths);
    throughViews();
    Bare bare{ 1e18, 0 };
    Ours ours{ 1e18, 0, 0 };
    for (int round = 0; round < 3; ++round) {
        const Bare loaded = bareLoad(paths);
        if (loaded.mainThreadPerPicture < bare.mainThreadPerPicture)
            bare = loaded;
        const Ours run = throughViews();
        if (run.mainThreadPerPicture < ours.mainThreadPerPicture)
            ours = run;
    }
    const double ratio = ours.mainThreadPerPicture / bare.mainThreadPerPicture;
    QTextStream(stdout) << kPosters << " cached posters (480 x 720 JPEG)\n"
                        << "picture views, main thread per picture: "
                        << QString::number(ours.mainThreadPerPicture / 1000, 'f', 1) << " us"
                        << " (longest setImageUrl "
                        << QString::number(ours.longestCall / 1000, 'f', 1)
                        << " us; all shown after " << QString::number(ours.wallMs, 'f', 1)
                        << " ms)\n"
                        << "bare QImage load, main thread per picture: "
                        << QString::number(bare.mainThreadPerPicture / 1000, 'f', 1)
                        << " us (all loaded after " << QString::number(bare.wallMs, 'f', 1)
                        << " ms)\n"
                        << "ratio: " << QString::number(ratio, 'f', 3) << " (goal < 0.1)\n";
    return ratio < 0.1 ? 0 : 1;
}
