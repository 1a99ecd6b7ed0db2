#include "EncodedPicture.h"
#include "Sanitizers.h"
#include "ServiceAt.h"
#include "TestHome.h"
#include "TestServer.h"
#include "api/VELService.h"
#include "platform/SharedInstances.h"
#include "storage/CachedPictureProvider.h"
#include "storage/VELFileCache.h"
#include "storage/VELImageCache.h"
#include "storage/VELImageDiskCache.h"
#include "storage/VELImageLoader.h"
#include "storage/VELImageUtils.h"
#include "storage/VELImageView.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(Velari_StoragePlugin)

Q_DECLARE_METATYPE(TestResponse)

namespace {

QByteArray jpegOf(QColor color, QSize size = QSize(40, 30))
{
    return encodedPicture(color, size, "JPEG");
}

TestResponse picture(const QByteArray &bytes)
{
    TestResponse response;
    response.headers = { { "Content-Type", "image/jpeg" } };
    response.body = bytes;
    return response;
}

// The placeholder every picture test starts from.
QString makePlaceholder(const QString &directory)
{
    QDir().mkpath(directory);
    const QString path = directory + "/holder.png";
    QImage placeholder(12, 16, QImage::Format_ARGB32);
    placeholder.fill(Qt::lightGray);
    placeholder.save(path);
    return path;
}

void setLastUse(const QString &url, const QDateTime &when)
{
    QFile file(VELFileCache::imagePath(url));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

class tst_Images : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void wholePictureIsCachedAndShownAgainWithoutARequest();
    void pictureWithoutMatchingLengthIsShownNotCached();
    void failedTransferIsNeverCached_data();
    void failedTransferIsNeverCached();
    void onlyTheCurrentUrlIsShown();
    void lateDiskAnswerForAnEarlierUrlIsIgnored();
    void oneRequestForManyViews();
    void givingUpStopsOnlyWhatNobodyWaitsFor();
    void diskKeyIsTheWholeUrl_data();
    void diskKeyIsTheWholeUrl();
    void diskCacheDropsTheLeastRecentlyUsed();
    void diskCacheStaysBoundedAcrossRuns();
    void onlyRasterPicturesAreDrawn_data();
    void onlyRasterPicturesAreDrawn();
    void oversizedPictureIsRefusedOnce_data();
    void oversizedPictureIsRefusedOnce();
    void hostilePostersStayWithinTheLimit();
    void providerFinishesOnceWhenCancelled();
    void providerKeepsTallPicturesDrawable();
    void touchesOnlyOnceLoaded();
    void touchInAWindow();
    void sizeVariants_data();
    void sizeVariants();
    void qmlUsesTheItem();

private:
    QString url(const char *path) const
    {
        return m_server->url(QString::fromLatin1(path)).toString();
    }
    // Shows the URL on a fresh view and waits until its picture is in.
    QSize shownSize(const QString &url);
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestServer> m_server;
};

void tst_Images::init()
{
    m_home = std::make_unique<TestHome>();
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->listen());
}

void tst_Images::cleanup()
{
    m_server.reset();
    m_home.reset();
}

void tst_Images::wholePictureIsCachedAndShownAgainWithoutARequest()
{
    m_server->route("GET", "/view/event_poster/median/public/1.jpg", picture(jpegOf(Qt::red)));
    const QString poster = url("/view/event_poster/median/public/1.jpg");
    VELImageView first;
    QList<qreal> opacities;
    connect(&first, &QQuickItem::opacityChanged, this, [&] { opacities << first.opacity(); });
    first.setImageUrl(poster);
    QVERIFY(!first.isLoaded());
    QTRY_VERIFY(first.isLoaded());
    QCOMPARE(first.imageSize(), QSize(40, 30));
    QVERIFY(first.isFading());
    QTRY_COMPARE(first.opacity(), 1.0);
    QCOMPARE(opacities.first(), VELImageView::kFadeStartOpacity);
    QVERIFY(VELFileCache::fileExist(poster));

    // The next run: memory is empty, the disk still has it. It is read and decoded off the main
    // thread, so the view has nothing yet when setImageUrl() returns; then it shows, unfaded.
    VELImageCache::sharedInstance().clearMemory();
    VELImageView second;
    second.setImageUrl(poster);
    QVERIFY(!second.isLoaded());
    QTRY_VERIFY(second.isLoaded());
    QCOMPARE(second.imageSize(), QSize(40, 30));
    QVERIFY(!second.isFading());
    QCOMPARE(second.opacity(), 1.0);
    // From memory now: at once.
    VELImageView third;
    third.setImageUrl(poster);
    QVERIFY(third.isLoaded());
    QCOMPARE(m_server->requestCount(), 1);
}

QSize tst_Images::shownSize(const QString &url)
{
    VELImageView view;
    view.setImageUrl(url);
    if (!QTest::qWaitFor([&] { return view.isLoaded(); }, 5000))
        return QSize();
    return view.imageSize();
}

void tst_Images::pictureWithoutMatchingLengthIsShownNotCached()
{
    // Sent compressed: "Content-Length" counts the compressed bytes, not the picture's.
    TestResponse response = picture(jpegOf(Qt::blue));
    response.gzip = true;
    m_server->route("GET", "/photo.jpg", response);
    VELImageView view;
    view.setImageUrl(url("/photo.jpg"));
    QTRY_VERIFY(view.isLoaded());
    QVERIFY(!VELFileCache::fileExist(url("/photo.jpg")));
    VELImageView again;
    again.setImageUrl(url("/photo.jpg"));
    QVERIFY(!again.isLoaded());
    QTRY_VERIFY(again.isLoaded());
    QCOMPARE(m_server->requestCount(), 2);
}

void tst_Images::failedTransferIsNeverCached_data()
{
    QTest::addColumn<TestResponse>("response");
    const QByteArray jpeg = jpegOf(Qt::red);
    TestResponse notFound = picture(jpeg);
    notFound.status = 404;
    TestResponse serverError = picture(jpeg);
    serverError.status = 500;
    TestResponse truncated = picture(jpeg);
    truncated.truncateBody = true;
    TestResponse dropped = picture(jpeg);
    dropped.closeWithoutReply = true;
    QTest::newRow("picture with 404") << notFound;
    QTest::newRow("picture with 500") << serverError;
    QTest::newRow("truncated body") << truncated;
    QTest::newRow("dropped connection") << dropped;
    QTest::newRow("not a picture") << TestResponse::text("not a picture");
}

void tst_Images::failedTransferIsNeverCached()
{
    QFETCH(TestResponse, response);
    m_server->route("GET", "/broken.jpg", response);
    const QString holder = makePlaceholder(m_home->path());
    VELImageView view;
    view.setPlaceholder(QUrl::fromLocalFile(holder));
    QCOMPARE(view.imageSize(), QSize(12, 16));
    view.setImageUrl(url("/broken.jpg"));
    QTRY_VERIFY(view.isFading());
    QVERIFY(!view.isLoaded());
    QCOMPARE(view.imageSize(), QSize(12, 16));
    VELImageCache::sharedInstance().waitForDisk();
    QVERIFY(!VELFileCache::fileExist(url("/broken.jpg")));
    QVERIFY(VELImageCache::sharedInstance().image(url("/broken.jpg")).isNull());

    // The next view asks again (Qt itself may resend once on a dropped connection).
    const int asked = m_server->requestCount();
    VELImageView again;
    again.setImageUrl(url("/broken.jpg"));
    QTRY_VERIFY(again.isFading());
    QVERIFY(!again.isLoaded());
    QVERIFY(m_server->requestCount() > asked);
    // Without a URL the placeholder shows.
    view.setImageUrl(QString());
    QCOMPARE(view.imageSize(), QSize(12, 16));
}

void tst_Images::onlyTheCurrentUrlIsShown()
{
    TestResponse slow = picture(jpegOf(Qt::green, QSize(10, 10)));
    slow.delayMs = 300;
    m_server->route("GET", "/a.jpg", slow);
    m_server->route("GET", "/b.jpg", picture(jpegOf(Qt::yellow, QSize(20, 20))));
    VELImageView view;
    view.setImageUrl(url("/a.jpg"));
    view.setImageUrl(url("/b.jpg"));
    QTRY_VERIFY(view.isLoaded());
    QCOMPARE(view.imageSize(), QSize(20, 20));
    // A's reply comes later and is kept for later, but not shown here.
    QTRY_VERIFY(VELFileCache::fileExist(url("/a.jpg")));
    QCOMPARE(view.imageSize(), QSize(20, 20));
    // Reused for an event without a picture: B's picture goes.
    view.setImageUrl(QString());
    QVERIFY(!view.isLoaded());
    QCOMPARE(view.imageSize(), QSize(0, 0));
}

void tst_Images::lateDiskAnswerForAnEarlierUrlIsIgnored()
{
    m_server->route("GET", "/disk.jpg", picture(jpegOf(Qt::green, QSize(10, 10))));
    QCOMPARE(shownSize(url("/disk.jpg")), QSize(10, 10));
    VELImageCache::sharedInstance().clearMemory();
    TestResponse slow = picture(jpegOf(Qt::yellow, QSize(20, 20)));
    slow.delayMs = 500;
    m_server->route("GET", "/net.jpg", slow);

    VELImageView view;
    view.setImageUrl(url("/disk.jpg"));
    view.setImageUrl(url("/net.jpg"));
    // The disk's answer for the first URL comes while the second is still on its way.
    QTRY_VERIFY(!VELImageCache::sharedInstance().image(url("/disk.jpg")).isNull());
    QVERIFY(!view.isLoaded());
    QTRY_VERIFY(view.isLoaded());
    QCOMPARE(view.imageSize(), QSize(20, 20));
}

void tst_Images::oneRequestForManyViews()
{
    TestResponse slow = picture(jpegOf(Qt::cyan));
    slow.delayMs = 100;
    m_server->route("GET", "/icon/u1-1.jpg", slow);
    VELImageView views[3];
    for (VELImageView &view : views)
        view.setImageUrl(url("/icon/u1-1.jpg"));
    for (VELImageView &view : views)
        QTRY_VERIFY(view.isLoaded());
    QCOMPARE(m_server->requestCount(), 1);
    // On the service's own host, signed like every request to the service; on any other host
    // an event names, not.
    pointServiceAt(m_server->url(QString()).toString());
    VELService::sharedInstance().setClientId("0123456789abcdef0123456789abcdef");
    VELImageView signedView;
    signedView.setImageUrl(url("/icon/u1-1.jpg?v=2"));
    QTRY_VERIFY(signedView.isLoaded());
    QCOMPARE(m_server->requests().last().query(),
             QByteArray("v=2&apikey=0123456789abcdef0123456789abcdef"));
    QUrl elsewhere = m_server->url("/icon/u1-1.jpg?v=3");
    elsewhere.setHost("localhost");
    VELImageView foreignView;
    foreignView.setImageUrl(elsewhere.toString());
    QTRY_VERIFY(foreignView.isLoaded());
    QCOMPARE(m_server->requests().last().query(), QByteArray("v=3"));
}

// Two waiting for one picture: the one that gives up hears nothing, the other gets it. A
// download nobody waits for any more stops, and nothing of it is kept.
void tst_Images::givingUpStopsOnlyWhatNobodyWaitsFor()
{
    TestResponse slow = picture(jpegOf(Qt::cyan));
    slow.delayMs = 300;
    m_server->route("GET", "/icon/shared.jpg", slow);
    VELImageLoader &loader = VELImageLoader::sharedInstance();
    int gaveUpHeard = 0;
    QImage kept;
    const VELImageLoader::Ticket gaveUp
            = loader.load(url("/icon/shared.jpg"),
                          [&](const QImage &, VELImageLoader::Source) { ++gaveUpHeard; });
    loader.load(url("/icon/shared.jpg"),
                [&](const QImage &image, VELImageLoader::Source) { kept = image; });
    loader.cancel(gaveUp);
    QTRY_VERIFY(!kept.isNull());
    QCOMPARE(gaveUpHeard, 0);

    slow.delayMs = 1000;
    m_server->route("GET", "/icon/alone.jpg", slow);
    const int before = m_server->requestCount();
    int heard = 0;
    const VELImageLoader::Ticket alone = loader.load(
            url("/icon/alone.jpg"), [&](const QImage &, VELImageLoader::Source) { ++heard; });
    QTRY_COMPARE(m_server->requestCount(), before + 1);
    QCOMPARE(loader.downloadCount(), 1);
    loader.cancel(alone);
    QCOMPARE(loader.downloadCount(), 0);
    QCOMPARE(loader.pendingCount(), 0);
    QTest::qWait(1300);
    QCOMPARE(heard, 0);
    QVERIFY(!QFile::exists(VELFileCache::imagePath(url("/icon/alone.jpg"))));
}

void tst_Images::diskKeyIsTheWholeUrl_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("query") << "/a.jpg?v=1"
                           << "/a.jpg?v=2";
    QTest::newRow("slash or dash") << "/a/b-c.jpg"
                                   << "/a-b/c.jpg";
    QTest::newRow("fragment-like text") << "/p.jpg?x=%23a"
                                        << "/p.jpg?x=%23b";
}

void tst_Images::diskKeyIsTheWholeUrl()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    // Each URL its own picture: a different size for each target the server sees.
    m_server->setHandler([first](const TestRequest &request) {
        const bool isFirst = request.target == first.toLatin1();
        return picture(jpegOf(Qt::gray, isFirst ? QSize(11, 11) : QSize(22, 22)));
    });
    const QString firstUrl = m_server->url(first).toString();
    const QString secondUrl = m_server->url(second).toString();
    QCOMPARE(shownSize(firstUrl), QSize(11, 11));
    QCOMPARE(shownSize(secondUrl), QSize(22, 22));
    QVERIFY(VELFileCache::imagePath(firstUrl) != VELFileCache::imagePath(secondUrl));

    // After a restart each still comes from its own file.
    VELImageCache::sharedInstance().clearMemory();
    QCOMPARE(shownSize(firstUrl), QSize(11, 11));
    QCOMPARE(shownSize(secondUrl), QSize(22, 22));
    QCOMPARE(m_server->requestCount(), 2);
}

void tst_Images::diskCacheDropsTheLeastRecentlyUsed()
{
    const char *paths[] = { "/p1.jpg", "/p2.jpg", "/p3.jpg", "/p4.jpg" };
    qint64 sizes[4] = {};
    for (int i = 0; i < 4; ++i) {
        const QByteArray jpeg = jpegOf(QColor::fromHsv(i * 80, 200, 200), QSize(64, 64));
        sizes[i] = jpeg.size();
        m_server->route("GET", paths[i], picture(jpeg));
    }
    // Room for three pictures, not four.
    const qint64 limit = sizes[0] + sizes[1] + sizes[2] + sizes[3] - 1;
    VELImageCache::sharedInstance().setDiskLimit(limit);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 3; ++i) {
        QVERIFY(shownSize(url(paths[i])).isValid());
        setLastUse(url(paths[i]), now.addSecs(-300 + 60 * i));
    }
    // The oldest is shown again (from disk): it becomes the most recently used.
    VELImageCache::sharedInstance().clearMemory();
    QVERIFY(shownSize(url(paths[0])).isValid());
    QCOMPARE(m_server->requestCount(), 3);

    QVERIFY(shownSize(url(paths[3])).isValid());
    QVERIFY(VELFileCache::fileExist(url(paths[0])));
    QVERIFY(!VELFileCache::fileExist(url(paths[1])));
    QVERIFY(VELFileCache::fileExist(url(paths[2])));
    QVERIFY(VELFileCache::fileExist(url(paths[3])));
    QVERIFY(VELImageDiskCache::usedBytes() <= limit);
}

void tst_Images::diskCacheStaysBoundedAcrossRuns()
{
    const char *paths[] = { "/r1.jpg", "/r2.jpg", "/r3.jpg" };
    qint64 largest = 0;
    for (int i = 0; i < 3; ++i) {
        const QByteArray jpeg = jpegOf(QColor::fromHsv(i * 100, 200, 200), QSize(64, 64));
        largest = std::max<qint64>(largest, jpeg.size());
        m_server->route("GET", paths[i], picture(jpeg));
    }
    const qint64 limit = 2 * largest + largest / 2; // two pictures fit, three do not
    VELImageCache::sharedInstance().setDiskLimit(limit);
    QVERIFY(shownSize(url(paths[0])).isValid());
    QVERIFY(shownSize(url(paths[1])).isValid());
    setLastUse(url(paths[0]), QDateTime::currentDateTimeUtc().addSecs(-120));
    setLastUse(url(paths[1]), QDateTime::currentDateTimeUtc().addSecs(-60));

    // A new run counts what the last one left on disk.
    VELImageCache::sharedInstance().waitForDisk();
    SharedInstances::resetAll();
    VELImageCache::sharedInstance().setDiskLimit(limit);
    QVERIFY(shownSize(url(paths[2])).isValid());
    QVERIFY(!VELFileCache::fileExist(url(paths[0])));
    QVERIFY(VELFileCache::fileExist(url(paths[1])));
    QVERIFY(VELFileCache::fileExist(url(paths[2])));
    QVERIFY(VELImageDiskCache::usedBytes() <= limit);

    // And a run with a smaller limit trims at once.
    SharedInstances::resetAll();
    VELImageCache::sharedInstance().setDiskLimit(largest);
    QVERIFY(VELImageDiskCache::usedBytes() <= largest);
    QVERIFY(VELFileCache::fileExist(url(paths[2])));
}

void tst_Images::onlyRasterPicturesAreDrawn_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("body"); // "%1" stands for a picture file of this machine
    QTest::addColumn<QSize>("shown");     // invalid: the placeholder stays
    const QByteArray svg = svgDrawing("%1");
    QTest::newRow("SVG drawing a local file") << QByteArray("image/svg+xml") << svg << QSize();
    QTest::newRow("SVG sent as a JPEG") << QByteArray("image/jpeg") << svg << QSize();
    QTest::newRow("SVG drawing a local file URL")
            << QByteArray("image/svg+xml") << QByteArray(svg).replace("%1", "file://%1") << QSize();
    // One red pixel (Qt writes no GIF).
    const QByteArray gif("GIF89a\x01\0\x01\0\x80\0\0\xff\0\0\0\0\0,\0\0\0\0\x01\0\x01\0\0"
                         "\x02\x02\x44\x01\0;",
                         35);
    QTest::newRow("GIF") << QByteArray("image/gif") << gif << QSize(1, 1);
    QTest::newRow("PNG sent as a JPEG")
            << QByteArray("image/jpeg") << encodedPicture(Qt::red, QSize(40, 30)) << QSize(40, 30);
    QTest::newRow("WebP") << QByteArray("image/webp")
                          << encodedPicture(Qt::red, QSize(40, 30), "WEBP") << QSize(40, 30);
    // Qt reads TIFF too once its image plugins are there: a reader we do not hand pictures to.
    QTest::newRow("TIFF") << QByteArray("image/jpeg")
                          << encodedPicture(Qt::red, QSize(40, 30), "TIFF") << QSize();
}

// A vector picture can draw this machine's files into itself, and posters leave again as
// thumbnails and uploads: only raster pictures are ever drawn.
void tst_Images::onlyRasterPicturesAreDrawn()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, body);
    QFETCH(QSize, shown);
    QVERIFY2(!body.isEmpty(), "this machine's Qt cannot write the format");
    const QString holder = makePlaceholder(m_home->path());
    const QString secret = m_home->path() + "/secret.png";
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(secret));
    TestResponse response = picture(QByteArray(body).replace("%1", QFile::encodeName(secret)));
    response.headers = { { "Content-Type", type } };
    m_server->route("GET", "/view/event_poster/median/public/2.jpg", response);
    const QString poster = url("/view/event_poster/median/public/2.jpg");
    VELImageView view;
    view.setPlaceholder(QUrl::fromLocalFile(holder));
    view.setImageUrl(poster);
    QTRY_VERIFY(view.isFading());
    QCOMPARE(view.isLoaded(), shown.isValid());
    QCOMPARE(view.imageSize(), shown.isValid() ? shown : QSize(12, 16));
    VELImageCache::sharedInstance().waitForDisk();
    QCOMPARE(VELFileCache::fileExist(poster), shown.isValid());
}

void tst_Images::oversizedPictureIsRefusedOnce_data()
{
    QTest::addColumn<TestResponse>("response");

    // The body never comes: only the header's refusal ends the wait before the time-out.
    TestResponse announced = picture(jpegOf(Qt::red));
    announced.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("419430400")));
    QTest::newRow("announced 400 MB") << announced;

    // Past the picture limit, far below the one for service replies.
    QTest::newRow("12 MB body") << picture(QByteArray(12 * 1024 * 1024, 'x'));

    TestResponse endless = picture(QByteArray());
    endless.endlessBody = true;
    QTest::newRow("endless chunked body") << endless;

    QTest::newRow("PNG announcing 40000 x 40000") << picture(pngAnnouncing(40000, 40000));

    QImage huge(6000, 6000, QImage::Format_Grayscale8);
    huge.fill(0);
    QTest::newRow("36-megapixel PNG") << picture(encodedPicture(huge));
}

void tst_Images::oversizedPictureIsRefusedOnce()
{
    QFETCH(TestResponse, response);
    m_server->route("GET", "/huge.jpg", response);
    const QString holder = makePlaceholder(m_home->path());
    VELImageView view;
    view.setPlaceholder(QUrl::fromLocalFile(holder));
    view.setImageUrl(url("/huge.jpg"));
    // Ten megabytes must pass before an endless body is refused: slow on a loaded machine.
    QTRY_VERIFY_WITH_TIMEOUT(view.isFading(), 30000);
    QVERIFY(!view.isLoaded());
    QCOMPARE(view.imageSize(), QSize(12, 16));
    VELImageCache::sharedInstance().waitForDisk();
    QVERIFY(!VELFileCache::fileExist(url("/huge.jpg")));

    // Not asked for again in this run: the next view keeps its placeholder without a request.
    VELImageView again;
    again.setPlaceholder(QUrl::fromLocalFile(holder));
    again.setImageUrl(url("/huge.jpg"));
    QCOMPARE(VELImageLoader::sharedInstance().pendingCount(), 0);
    QVERIFY(!again.isLoaded());
    QVERIFY(!again.isFading());
    QCOMPARE(again.imageSize(), QSize(12, 16));
    QCOMPARE(m_server->requestCount(), 1);
}

namespace {

// This process's resident memory, in kilobytes.
qint64 residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

// Ten posters of endless bodies, with and without a length, asked for at once while the
// interface is busy: each transfer ends at the picture limit as it arrives, and what the process
// holds meanwhile stays near what the running transfers may hold.
void tst_Images::hostilePostersStayWithinTheLimit()
{
    TestResponse endless = picture(QByteArray("\xff\xd8\xff\xe0") + QByteArray(4096, 'x'));
    endless.endlessBody = true;
    TestResponse announced = endless;
    announced.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("419430400")));
    for (int i = 0; i < 10; ++i)
        m_server->route("GET", "/hostile/" + QByteArray::number(i) + ".jpg",
                        i % 2 ? announced : endless);
    const qint64 before = residentKilobytes();
    QVERIFY(before > 0);
    std::vector<std::unique_ptr<VELImageView>> views;
    for (int i = 0; i < 10; ++i) {
        views.push_back(std::make_unique<VELImageView>());
        views.back()->setImageUrl(url("/hostile/") + QString::number(i) + ".jpg");
    }
    VELImageLoader &loader = VELImageLoader::sharedInstance();
    QCOMPARE(loader.pendingCount(), 10);
    qint64 peak = before;
    QElapsedTimer overall;
    overall.start();
    while (loader.pendingCount() > 0 && !overall.hasExpired(30000)) {
        // The interface at work: long frames with no turn of the event loop between them.
        QElapsedTimer frame;
        frame.start();
        while (!frame.hasExpired(500)) { }
        QCoreApplication::processEvents();
        peak = std::max(peak, residentKilobytes());
    }
    QCOMPARE(loader.pendingCount(), 0);
    for (const auto &view : views)
        QVERIFY(!view->isLoaded());
    // Four downloads run at once, each cut off at 10 MB: with the buffers' growth, some 64 MB.
    // Read on the main thread, half a second's frame let Qt pile up hundreds of megabytes. The
    // sanitizer's quarantine keeps every freed buffer resident, so there the bound means nothing.
    if (kAddressSanitized)
        qInfo("%lld kB more at the peak", peak - before);
    else
        QVERIFY2(peak - before < 100 * 1024, qPrintable(QString::number(peak - before)));
}

// The engine lets a response go only once it has finished: a cancelled one finishes at once,
// once, and its download goes with it.
void tst_Images::providerFinishesOnceWhenCancelled()
{
    pointServiceAt(m_server->url(QString()).toString());
    TestResponse held = picture(jpegOf(Qt::red));
    held.held = true;
    m_server->route("GET", "/view/photo/photo/public/p1.jpg", held);
    CachedPictureProvider provider;
    const QUrl source
            = CachedPictureProvider::source(QUrl(url("/view/photo/photo/public/p1.jpg")), 280);
    QVERIFY(source.isValid());
    QQuickImageResponse *response = provider.requestImageResponse(
            source.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1), QSize());
    QSignalSpy finished(response, &QQuickImageResponse::finished);
    QTRY_COMPARE(m_server->heldCount(), 1);
    response->cancel();
    QCOMPARE(finished.size(), 1);
    QTRY_COMPARE(VELImageLoader::sharedInstance().pendingCount(), 0);
    m_server->release();
    QCoreApplication::processEvents();
    QCOMPARE(finished.size(), 1);
    delete response;
}

void tst_Images::providerKeepsTallPicturesDrawable()
{
    pointServiceAt(m_server->url(QString()).toString());
    m_server->route("GET", "/view/photo/photo/public/tall.png",
                    picture(encodedPicture(Qt::red, QSize(300, 9000))));
    CachedPictureProvider provider;
    const QUrl source
            = CachedPictureProvider::source(QUrl(url("/view/photo/photo/public/tall.png")), 280);
    std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(
            source.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1), QSize()));
    QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
    QTRY_COMPARE(finished.size(), 1);
    std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
    QCOMPARE(texture->image().size(), QSize(136, 4096));
}

void tst_Images::touchesOnlyOnceLoaded()
{
    VELImageView view;
    QSignalSpy taps(&view, &VELImageView::viewDidTouch);
    view.setHasShadowWhenTouch(true);
    view.setHighlightColor(QColor(0, 0, 255, 128));

    // Nothing loaded: no highlight, no tap.
    view.touchBegan();
    QVERIFY(!view.isShadowShown());
    view.touchEnded(1);
    QCOMPARE(taps.count(), 0);

    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    view.setImage(red);
    view.touchBegan();
    QVERIFY(view.isShadowShown());
    view.touchEnded(1);
    QVERIFY(!view.isShadowShown());
    QCOMPARE(taps.count(), 1);

    // A drag that takes the touch away, and the second tap of a double tap, are not taps.
    view.touchBegan();
    view.touchCancelled();
    QVERIFY(!view.isShadowShown());
    view.touchBegan();
    view.touchEnded(2);
    QCOMPARE(taps.count(), 1);

    // Without the shadow a tap is still reported, with nothing laid over the picture.
    view.setHasShadowWhenTouch(false);
    view.touchBegan();
    QVERIFY(!view.isShadowShown());
    view.touchEnded(1);
    QCOMPARE(taps.count(), 2);

    // A new URL brings the placeholder back, and with it the silence.
    view.setImageUrl(url("/none.jpg"));
    view.touchEnded(1);
    QCOMPARE(taps.count(), 2);
}

void tst_Images::touchInAWindow()
{
    m_server->route("GET", "/tap.jpg", picture(jpegOf(Qt::red, QSize(40, 40))));
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Velari.Storage
        Item {
            width: 200; height: 100
            property string posterUrl
            property int posterTaps: 0
            property int cellTaps: 0
            MouseArea { anchors.fill: parent; onClicked: cellTaps++ }
            VELImageView {
                objectName: "poster"
                width: 100; height: 100
                imageUrl: posterUrl
                hasShadowWhenTouch: true
                highlightColor: "blue"
                onViewDidTouch: posterTaps++
            }
            VELImageView {
                objectName: "plain"
                x: 100; width: 100; height: 100
                imageUrl: posterUrl
            }
        }
    )",
                      QUrl());
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({ { "posterUrl", url("/tap.jpg") } })));
    QVERIFY2(root, qPrintable(component.errorString()));
    QQuickWindow window;
    window.resize(200, 100);
    root->setParentItem(window.contentItem());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *poster = root->findChild<VELImageView *>("poster");
    auto *plain = root->findChild<VELImageView *>("plain");
    QTRY_VERIFY(poster->isLoaded() && plain->isLoaded());
    QTRY_COMPARE(poster->opacity(), 1.0);
    QTRY_VERIFY(window.grabWindow().pixelColor(50, 50).red() > 200);

    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(50, 50));
    QVERIFY(poster->isShadowShown());
    QTRY_COMPARE(window.grabWindow().pixelColor(50, 50), QColor(Qt::blue));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(50, 50));
    QVERIFY(!poster->isShadowShown());
    QCOMPARE(root->property("posterTaps").toInt(), 1);
    QCOMPARE(root->property("cellTaps").toInt(), 0);
    QTRY_VERIFY(window.grabWindow().pixelColor(50, 50).red() > 200);

    // A picture nobody listens to leaves the tap to the cell beneath.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(150, 50), 1000);
    QCOMPARE(root->property("cellTaps").toInt(), 1);
    QCOMPARE(root->property("posterTaps").toInt(), 1);
}

void tst_Images::sizeVariants_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("large");
    QTest::addColumn<QString>("avatar");

    QTest::newRow("picon") << "http://img.velari.com/view/event_poster/picon/public/1.jpg"
                           << "http://img.velari.com/view/event_poster/large/public/1.jpg"
                           << "http://img.velari.com/view/event_poster/picon/pulblic/1.jpg";
    QTest::newRow("raw") << "http://img.velari.com/view/photo/raw/public/p2.jpg"
                         << "http://img.velari.com/view/photo/large/public/p2.jpg"
                         << "http://img.velari.com/view/photo/raw/pulblic/p2.jpg";
    QTest::newRow("no size word") << "http://img.velari.com/pics/1.jpg"
                                  << "http://img.velari.com/pics/1.jpg"
                                  << "http://img.velari.com";
    QTest::newRow("avatar") << "http://img.velari.com/icon/u1001-1.jpg?apikey=k"
                            << "http://img.velari.com/icon/u1001-1.jpg?apikey=k"
                            << "http://img.velari.com/icon/ul1001-1.jpg";
}

void tst_Images::sizeVariants()
{
    QFETCH(QString, url);
    QFETCH(QString, large);
    QFETCH(QString, avatar);
    QCOMPARE(VELImageUtils::largeImageURL(url), large);
    QCOMPARE(VELImageUtils::largeAvatarURL(url), avatar);
}

void tst_Images::qmlUsesTheItem()
{
    m_server->route("GET", "/q.jpg", picture(jpegOf(Qt::magenta)));
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(
            QStringLiteral("import Velari.Storage\nVELImageView { width: 80; height: 60;"
                           " fillMode: VELImageView.PreserveAspectFit; imageUrl: \"%1\" }")
                    .arg(url("/q.jpg"))
                    .toUtf8(),
            QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *view = qobject_cast<VELImageView *>(object.get());
    QVERIFY(view);
    QCOMPARE(view->fillMode(), VELImageView::PreserveAspectFit);
    QTRY_VERIFY(view->property("loaded").toBool());
}

QTEST_MAIN(tst_Images)
#include "tst_images.moc"
