#include "ServiceAt.h"
#include "StandIn.h"
#include "TestHome.h"
#include "TestServer.h"
#include "api/VELEventArray.h"
#include "api/VELHosts.h"
#include "api/VELOAuthStore.h"
#include "api/VELPhotoArray.h"
#include "api/VELService.h"
#include "api/VelariQueryEvent.h"
#include "api/VelariQueryPhoto.h"
#include "event/PhotoPostController.h"
#include "platform/LocalizedStrings.h"
#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"
#include "shell/NotificationNames.h"
#include "stat/VELAnalyticsSDK.h"
#include "theme/VELSkin.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

namespace {

QImage noise(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    return image;
}

} // namespace

// The upload screen's text rule and its upload, against the stand-in and a slow loopback server.
class tst_PhotoPost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void counter_data();
    void counter();
    void withoutAnAlbumNothingIsSent();
    void uploadLandsFirstInTheEventsPhotos();
    void failedUploadKeepsPictureAndText();
    void slowUploadReportsItsProgress();

private:
    QString lastLabel() const
    {
        const auto calls = VELAnalyticsSDK::sharedInstance().calls();
        return calls.isEmpty() ? QString() : calls.constLast().label.value_or(QString());
    }

    StandIn m_service;
    std::unique_ptr<TestHome> m_home;
    VELDefaultSkin m_skin;
};

void tst_PhotoPost::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorOutput()));
}

void tst_PhotoPost::init()
{
    m_home = std::make_unique<TestHome>();
    EVBaseViewController::setSkin(&m_skin);
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    m_service.configureClient();
}

void tst_PhotoPost::cleanup()
{
    VELOAuthStore::sharedInstance().clear();
    m_home.reset();
    EVBaseViewController::setSkin(nullptr);
}

void tst_PhotoPost::counter_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("overLimit");
    QTest::newRow("99") << 99 << false << "41" << false;
    QTest::newRow("100") << 100 << true << "40" << false;
    QTest::newRow("140") << 140 << true << "0" << false;
    QTest::newRow("141") << 141 << true << "-1" << true;
}

// Under 100 characters no counter; from 100 the characters left; past 140 in red and no posting.
void tst_PhotoPost::counter()
{
    QFETCH(int, length);
    QFETCH(bool, visible);
    QFETCH(QString, shown);
    QFETCH(bool, overLimit);
    PhotoPostController screen;
    // Chinese characters and one outside the basic plane (two UTF-16 units, one character).
    screen.setText(QString(length - 1, QChar(0x4e50)) + QString::fromUcs4(U"\U0001F3B5"));
    QCOMPARE(screen.textLength(), length);
    QCOMPARE(screen.isCounterVisible(), visible);
    QCOMPARE(screen.counterText(), shown);
    QCOMPARE(screen.isCounterOverLimit(), overLimit);
    QCOMPARE(screen.rightButtonEnabled(), !overLimit);
}

void tst_PhotoPost::withoutAnAlbumNothingIsSent()
{
    PhotoPostController screen;
    screen.setEvent(VELEvent::objectWithString(QStringLiteral(R"({"id":"5","title":"无相册"})")));
    screen.setPicture(PickedPicture(noise(QSize(40, 30))));
    screen.post();
    QVERIFY(!screen.currentRequest());
    QVERIFY(!screen.isUploading());
}

// A participant's photo is posted: the notification goes out, and the photo heads the event's list.
void tst_PhotoPost::uploadLandsFirstInTheEventsPhotos()
{
    QVERIFY(m_service.logIn(QStringLiteral("xiaoming@velari.com"), QStringLiteral("velari2026")));
    const auto participated = VELObject::objectWithString<VELEventArray>(
            StandIn::get(VelariQueryEvent::queryForParticipatedEventsByPeopleUid(
                                 QStringLiteral("1001"), std::nullopt, QStringLiteral("ongoing")))
                    ->responseString());
    QVERIFY(participated && participated->count() > 0);
    const VELEventPtr event = participated->objectArray().first();
    QVERIFY(!event->albumId().isEmpty());

    PhotoPostController screen;
    QObject observer;
    int notified = 0;
    NotificationCenter::defaultCenter().addObserver(&observer, kNotificationPostPhotoKey,
                                                    [&notified](const auto &) { ++notified; });
    QSignalSpy posted(&screen, &PhotoPostController::posted);
    screen.setEvent(event);
    screen.setPicture(PickedPicture(noise(QSize(600, 400))));
    screen.setText(QStringLiteral("前排的位置"));
    screen.post();
    QVERIFY(screen.isUploading());
    QTRY_VERIFY(!screen.isUploading());
    QCOMPARE(posted.count(), 1);
    QCOMPARE(notified, 1);
    QCOMPARE(lastLabel(), "PostPhotoSuccess");

    const auto photos = VELObject::objectWithString<VELPhotoArray>(
            StandIn::get(VelariQueryPhoto::queryForPhotosByEventId(event->identifier(), {}))
                    ->responseString());
    QVERIFY(photos && photos->count() > 0);
    const auto first = photos->objectArray().first();
    QCOMPARE(first->desc(), "前排的位置");
    QCOMPARE(first->imageSize(), QSizeF(450, 300));
}

void tst_PhotoPost::failedUploadKeepsPictureAndText()
{
    TestServer server;
    QVERIFY(server.listen());
    server.setHandler([](const TestRequest &) { return TestResponse::text("busy", 503); });
    pointServiceAt(server.url(QString()).toString());

    PhotoPostController screen;
    QSignalSpy posted(&screen, &PhotoPostController::posted);
    screen.setEvent(VELEvent::objectWithString(QStringLiteral(R"({"id":"5","album":"77"})")));
    screen.setPicture(PickedPicture(noise(QSize(40, 30))));
    screen.setText(QStringLiteral("再试一次"));
    screen.post();
    QTRY_VERIFY(!screen.isUploading());
    QCOMPARE(posted.count(), 0);
    QCOMPARE(screen.overlayState(), EVBaseViewController::OverlayState::Error);
    QCOMPARE(screen.text(), "再试一次");
    QVERIFY(screen.picture());
    QCOMPARE(lastLabel(), "PostPhotoFail");
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().first().path(), "/v2/album/77");
}

// A picture pushed through a server that reads slowly moves the progress forward and finishes.
void tst_PhotoPost::slowUploadReportsItsProgress()
{
    TestServer server;
    QVERIFY(server.listen());
    server.setReadPace(16 * 1024, 40);
    server.setHandler([](const TestRequest &) {
        return TestResponse::json(R"({"id":"9","album_id":"77","desc":"慢"})", 201);
    });
    pointServiceAt(server.url(QString()).toString());

    PhotoPostController screen;
    QList<qreal> seen;
    connect(&screen, &PhotoPostController::progressChanged, this,
            [&] { seen.append(screen.progress()); });
    QSignalSpy posted(&screen, &PhotoPostController::posted);
    screen.setEvent(VELEvent::objectWithString(QStringLiteral(R"({"id":"5","album":"77"})")));
    // A 4 MB camera picture, fitted to 450 × 450 for the upload.
    const QImage big = noise(QSize(1400, 1000));
    screen.setPicture(PickedPicture(big));
    screen.post();
    QTRY_VERIFY_WITH_TIMEOUT(!screen.isUploading(), 60000);
    QCOMPARE(posted.count(), 1);
    // The loopback kernel's send buffer takes most of a fitted picture at once, so the steps
    // are few here (the service's own test counts them on a body larger than the buffers); what
    // must hold is that the bar follows the upload forward and reaches its end.
    QVERIFY(std::any_of(seen.begin(), seen.end(), [](qreal v) { return v > 0 && v < 1; }));
    QVERIFY(seen.contains(1.0));
    const auto upload = std::find(seen.begin(), seen.end(), 1.0);
    QVERIFY(std::is_sorted(seen.begin(), upload));
    QCOMPARE(screen.progress(), 0.0);
}

QTEST_MAIN(tst_PhotoPost)
#include "tst_photopost.moc"
