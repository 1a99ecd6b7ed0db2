#include "ServiceAt.h"
#include "StandIn.h"
#include "TestHome.h"
#include "TestServer.h"
#include "api/VELHosts.h"
#include "api/VELOAuthStore.h"
#include "api/VELPhotoArray.h"
#include "api/VELService.h"
#include "api/VelariQueryEvent.h"
#include "api/VelariQueryPhoto.h"
#include "discovery/VELDateUtils.h"
#include "event/EventController.h"
#include "event/PhotoPostController.h"
#include "platform/LocalizedStrings.h"
#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"
#include "sharing/SharingUtilities.h"
#include "sharing/SinaweiboAuthorization.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/NotificationNames.h"
#include "shell/TabBarController.h"
#include "shell/VELAlert.h"
#include "shell/VELImagePickerController.h"
#include "shell/VELPhotoBrowser.h"
#include "stat/VELAnalyticsSDK.h"
#include "theme/VELSkin.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QImage noise(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // Seeded with 7, so every run gets the same pixels; OR-ing 0xff000000 sets the top byte, which
    // Format_RGB32 expects to be 0xff.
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
    void sinaCheckFollowsTheBoundAccount();
    void sinaStatusText_data();
    void sinaStatusText();
    void uploadAlsoTellsWeibo();
    void refusedStatusLeavesThePhotoPosted();
    void leavingEndsTheUpload();
    void startingAnUpload_data();
    void startingAnUpload();
    void failedParticipationOpensNoPicker();
    void participationOutlivesTheScreen();
    void indicatorFollowsTheParticipation();
    void photoErrorWaitsForTheParticipation();
    void loginComesFirst();
    void pickedPictureShowsTheKeptScreen();
    void unreadablePictureKeepsThePicker();
    void pictureSheet();

private:
    EventController *open(const VELEventPtr &event);
    // Null when nothing is presented or when the presented stack's root is not a picker.
    VELImagePickerController *shownPicker() const
    {
        NavigationController *modal = m_tabs->modalController();
        return modal ? qobject_cast<VELImagePickerController *>(modal->rootController()) : nullptr;
    }
    // Logs in on the stand-in, then serves the API from `server` over TLS: photo pages at once,
    // participations after `participateDelayMs`.
    // Participations are held until the server releases them; photo pages get `photos`.
    bool
    serveHeldParticipations(TestServer &server, const QTemporaryDir &keys,
                            const TestResponse &photos
                            = TestResponse::json(R"({"start":0,"count":0,"total":0,"photos":[]})"));
    // A picture of that size in the test's pictures folder.
    QString pictureFile(const QString &name, QSize size) const;

    QString lastLabel() const
    {
        // The label of the most recent analytics call; an empty string both when nothing was
        // logged and when that call carried no label.
        const auto calls = VELAnalyticsSDK::sharedInstance().calls();
        return calls.isEmpty() ? QString() : calls.constLast().label.value_or(QString());
    }

    StandIn m_service;
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TabBarController> m_tabs;
    // Its path is exported as VELARI_PICTURES in initTestCase; the picker's library folder is
    // checked against it.
    QTemporaryDir m_pictures;
    VELDefaultSkin m_skin;
};

void tst_PhotoPost::initTestCase()
{
    QVERIFY2(m_service.startWithRequestLog(), qPrintable(m_service.errorOutput()));
    // Set once before any test runs; the library folder test expects exactly this path.
    qputenv("VELARI_PICTURES", m_pictures.path().toLocal8Bit());
}

void tst_PhotoPost::init()
{
    m_home = std::make_unique<TestHome>();
    EVBaseViewController::setSkin(&m_skin);
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    m_service.configureClient();
    EVControllerFactory &factory = EVControllerFactory::sharedInstance();
    // open() relies on this entry to build an EventController for an event.
    factory.registerScreen(QStringLiteral("eventController"), [] { return new EventController; });
    m_tabs = std::make_unique<TabBarController>(QList<TabBarController::Tab>{
            { new EVBaseViewController, "A", kImageTabbarHotKey },
            { new EVBaseViewController, "B", kImageTabbarCategoryKey } });
    factory.setTabBarController(m_tabs.get());
}

void tst_PhotoPost::cleanup()
{
    EVControllerFactory::sharedInstance().setTabBarController(nullptr);
    m_tabs.reset();
    // Stored OAuth state is cleared between tests; sinaCheckFollowsTheBoundAccount expects no
    // bound account at its start.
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
    // 99 characters leave 41 of 140 and hide the counter; 100 shows 40; 140 shows 0 and can still
    // be posted; 141 shows -1 and is over the limit.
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
    // The post button is enabled exactly when the text is not over the limit.
    QCOMPARE(screen.rightButtonEnabled(), !overLimit);
}

void tst_PhotoPost::withoutAnAlbumNothingIsSent()
{
    PhotoPostController screen;
    // The event JSON has no album field, so post() must neither start a request nor enter the
    // uploading state.
    screen.setEvent(VELEvent::objectWithString(QStringLiteral(R"({"id":"5","title":"无相册"})")));
    screen.setPicture(PickedPicture(noise(QSize(40, 30))));
    screen.post();
    QVERIFY(!screen.currentRequest());
    QVERIFY(!screen.isUploading());
}

// A participant's photo is posted: the notification goes out, and the photo heads the event's list.
void tst_PhotoPost::uploadLandsFirstInTheEventsPhotos()
{
    const VELEventPtr event = m_service.sampleParticipatedEvent();
    QVERIFY(event);
    // The upload goes to the event's album, so the sample event must have one.
    QVERIFY(!event->albumId().isEmpty());

    PhotoPostController screen;
    QObject observer;
    int notified = 0;
    // The observer lambda counts each post-photo notification; the test expects exactly one for a
    // successful upload.
    NotificationCenter::defaultCenter().addObserver(&observer, kNotificationPostPhotoKey,
                                                    [&notified](const auto &) { ++notified; });
    QSignalSpy posted(&screen, &PhotoPostController::posted);
    screen.setEvent(event);
    screen.setPicture(PickedPicture(noise(QSize(600, 400))));
    screen.setText(QStringLiteral("前排的位置"));
    screen.post();
    // post() marks the screen uploading at once; QTRY_VERIFY then waits for the answer.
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
    // 600 × 400 is fitted to 450 on its longer side, a factor of 0.75, which gives 450 × 300.
    QCOMPARE(first->imageSize(), QSizeF(450, 300));
}

void tst_PhotoPost::failedUploadKeepsPictureAndText()
{
    TestServer server;
    QVERIFY(server.listen());
    // Every request gets a 503, so the upload must fail.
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
    // Exactly one attempt is made, to the album path built from the event's album field "77".
    QCOMPARE(server.requests().first().path(), "/v2/album/77");
}

// A picture pushed through a server that reads slowly moves the progress forward and finishes.
void tst_PhotoPost::slowUploadReportsItsProgress()
{
    TestServer server;
    QVERIFY(server.listen());
    // The server reads the request body slowly, so progressChanged can fire while the upload is
    // still running.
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
    // A 60-second limit for the slow read, well above the default QTRY timeout.
    QTRY_VERIFY_WITH_TIMEOUT(!screen.isUploading(), 60000);
    QCOMPARE(posted.count(), 1);
    // The loopback kernel's send buffer takes most of a fitted picture at once, so the steps
    // are few here (the service's own test counts them on a body larger than the buffers); what
    // must hold is that the bar follows the upload forward and reaches its end.
    QVERIFY(std::any_of(seen.begin(), seen.end(), [](qreal v) { return v > 0 && v < 1; }));
    QVERIFY(seen.contains(1.0));
    // upload points at the first 1.0; the values before it must never decrease, whatever follows.
    const auto upload = std::find(seen.begin(), seen.end(), 1.0);
    QVERIFY(std::is_sorted(seen.begin(), upload));
    // Once finished, the screen's progress is back at 0.
    QCOMPARE(screen.progress(), 0.0);
}

// The share check is on exactly when a Sina account is bound as the screen shows; with one a tap
// toggles it, without one a tap goes to the authorization (none here: the user is told).
void tst_PhotoPost::sinaCheckFollowsTheBoundAccount()
{
    PhotoPostController screen;
    // The share check follows the stored binding as the view becomes visible, so the test hides
    // and shows the screen after each change to the binding.
    screen.setViewVisible(true);
    QVERIFY(!screen.isShareToSina());
    // With no account bound, the tap leaves the check off and shows the unauthenticated message.
    screen.touchShareToSina();
    QVERIFY(!screen.isShareToSina());
    QCOMPARE(screen.overlayText(), LocalizedStrings::text("lsUnauthentified"));

    QVERIFY(m_service.bindSinaAccount());
    screen.setViewVisible(false);
    screen.setViewVisible(true);
    QVERIFY(screen.isShareToSina());
    screen.touchShareToSina();
    QVERIFY(!screen.isShareToSina());
    screen.touchShareToSina();
    QVERIFY(screen.isShareToSina());

    // The account is unbound elsewhere: the next showing has the check off.
    SinaweiboAuthorization::storedCredential().invalidate();
    screen.setViewVisible(false);
    screen.setViewVisible(true);
    QVERIFY(!screen.isShareToSina());
}

void tst_PhotoPost::sinaStatusText_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("status");
    QTest::newRow("short") << "话剧之夜"
                           << "前排" << QStringLiteral("我在参加活动\"话剧之夜\":前排");
    // The status puts the quoted title after a fixed lead-in, then a colon and the text; with no
    // text it ends at the colon.
    QTest::newRow("no text") << "展览"
                             << "" << QStringLiteral("我在参加活动\"展览\":");
    // Ten characters come before this text: 130 of it fit.
    QTest::newRow("cut at 140") << "剧" << QString(200, QChar(0x4e50))
                                << QStringLiteral("我在参加活动\"剧\":")
                    + QString(130, QChar(0x4e50));
    // A character outside the basic plane counts once and is never split.
    QTest::newRow("emoji at the cut")
            << "剧" << QString(129, QChar(0x4e50)) + QString::fromUcs4(U"\U0001F3B5\U0001F3B5")
            << QStringLiteral("我在参加活动\"剧\":") + QString(129, QChar(0x4e50))
                    + QString::fromUcs4(U"\U0001F3B5");
}

void tst_PhotoPost::sinaStatusText()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, status);
    // For the emoji row, ten characters of lead-in and title plus 129 of text make 139, so one
    // emoji fits as the 140th and the second is left out whole instead of split into half a
    // surrogate pair.
    QCOMPARE(PhotoPostController::sinaStatusText(title, text), status);
}

// With the check on, the posted photo goes to Weibo too: a status with the photo's picture URL.
void tst_PhotoPost::uploadAlsoTellsWeibo()
{
    const VELEventPtr event = m_service.sampleParticipatedEvent();
    QVERIFY(event);
    QVERIFY(m_service.bindSinaAccount());
    PhotoPostController screen;
    screen.setViewVisible(true);
    QVERIFY(screen.isShareToSina());
    // Requests logged before the post are skipped, so only this upload's Weibo call is searched.
    const qsizetype logged = m_service.loggedRequests().size();
    screen.setEvent(event);
    screen.setPicture(PickedPicture(noise(QSize(300, 200))));
    // Within the upload's limit but too long for a status with the title: the cut status still
    // has its character from outside the basic plane, which Weibo counts once.
    const QString text = QStringLiteral("也告诉微博") + QString::fromUcs4(U"\U0001F3B5")
            + QString(130, QChar(0x4e50));
    screen.setText(text);
    screen.post();
    QTRY_VERIFY(!screen.isUploading());
    QVERIFY(screen.sinaRequest());
    QCOMPARE(lastLabel(), "PostPhotoSuccess");
    QList<QJsonObject> statuses;
    // The lambda reruns on every poll and rescans the log until exactly one status upload is
    // logged; statuses keeps the last result.
    QTRY_VERIFY((statuses =
                         [&] {
                             QList<QJsonObject> found;
                             for (const QJsonObject &request :
                                  m_service.loggedRequests().mid(logged))
                                 if (request.value("path").toString()
                                     == "/2/statuses/upload_url_text.json")
                                     found << request;
                             return found;
                         }())
                        .size()
                == 1);
    const Sharing::DecodedParameters form
            = Sharing::decodedUrlencodedParameters(statuses.first().value("body").toString());
    QCOMPARE(form.value("status"), PhotoPostController::sinaStatusText(event->title(), text));
    // Counted in code points with toUcs4, so the emoji counts once; the cut status is exactly
    // kMaxLength long.
    QCOMPARE(form.value("status").toUcs4().size(), PhotoPostController::kMaxLength);
    const auto photos = VELObject::objectWithString<VELPhotoArray>(
            StandIn::get(VelariQueryPhoto::queryForPhotosByEventId(event->identifier(), {}))
                    ->responseString());
    QVERIFY(photos && photos->count() > 0);
    // The url sent to Weibo is the image of the photo that now heads the event's list.
    QCOMPARE(form.value("url"), photos->objectArray().first()->image());
    QTRY_VERIFY(!screen.sinaRequest()->isRunning());
    // After the Weibo call has finished, no error overlay is shown.
    QVERIFY(screen.overlayState() != EVBaseViewController::OverlayState::Error);
}

// Weibo no longer takes the stored token: the photo stays posted, the user is told, and the
// account is forgotten.
void tst_PhotoPost::refusedStatusLeavesThePhotoPosted()
{
    const VELEventPtr event = m_service.sampleParticipatedEvent();
    QVERIFY(event);
    SinaweiboCredential stale(SinaweiboAuthorization::appKey(),
                              SinaweiboAuthorization::appSecret());
    // The token expires a day from now, so it is not expired by date; the test still expects the
    // status call to be refused.
    stale.setAccessToken("revoked", QDateTime::currentDateTime().addDays(1), "1904178193");
    stale.save();
    PhotoPostController screen;
    screen.setViewVisible(true);
    QVERIFY(screen.isShareToSina());
    QSignalSpy posted(&screen, &PhotoPostController::posted);
    screen.setEvent(event);
    screen.setPicture(PickedPicture(noise(QSize(300, 200))));
    screen.setText(QStringLiteral("令牌已失效"));
    screen.post();
    QTRY_VERIFY(!screen.isUploading());
    // The photo upload succeeds on its own, before the Weibo call.
    QCOMPARE(posted.count(), 1);
    QVERIFY(screen.sinaRequest());
    QTRY_COMPARE(screen.overlayState(), EVBaseViewController::OverlayState::Error);
    QCOMPARE(screen.overlayText(), LocalizedStrings::text("lsSinaweiboKeyExpired"));
    // The refused credential is removed from storage.
    QVERIFY(!SinaweiboAuthorization::storedCredential().isExisted());
    const auto photos = VELObject::objectWithString<VELPhotoArray>(
            StandIn::get(VelariQueryPhoto::queryForPhotosByEventId(event->identifier(), {}))
                    ->responseString());
    QVERIFY(photos && photos->count() > 0);
    // The photo stays first in the event's list with its text.
    QCOMPARE(photos->objectArray().first()->desc(), QStringLiteral("令牌已失效"));
}

EventController *tst_PhotoPost::open(const VELEventPtr &event)
{
    // The factory builds the screen through the eventController entry registered in init.
    auto *screen = qobject_cast<EventController *>(
            EVControllerFactory::sharedInstance().eventControllerWithEvent(event));
    // Pushed onto the first tab's navigation stack, which participationOutlivesTheScreen later
    // pops and releases.
    m_tabs->viewControllers().first()->push(screen, false);
    // The view is loaded before returning, since tests use the screen's data source straight away.
    screen->loadViewIfNeeded();
    return screen;
}

QString tst_PhotoPost::pictureFile(const QString &name, QSize size) const
{
    const QString path = m_pictures.filePath(name);
    // QImage::save picks the format from the file's suffix, so the .png names give PNG files.
    noise(size).save(path);
    return path;
}

// Closing the screen mid-upload ends it: its late answer must not close a later showing.
void tst_PhotoPost::leavingEndsTheUpload()
{
    TestServer server;
    QVERIFY(server.listen());
    TestResponse late = TestResponse::json(R"({"id":"9","album_id":"77"})", 201);
    // The answer comes 500 ms after the request; the test later waits 800 ms, long enough for it
    // to have arrived.
    late.delayMs = 500;
    server.setHandler([late](const TestRequest &) { return late; });
    pointServiceAt(server.url(QString()).toString());

    PhotoPostController::showModal(
            m_tabs.get(), VELEvent::objectWithString(QStringLiteral(R"({"id":"5","album":"77"})")),
            QImage());
    PhotoPostController *screen = PhotoPostController::sharedController();
    QSignalSpy posted(screen, &PhotoPostController::posted);
    screen->setPicture(PickedPicture(noise(QSize(40, 30))));
    screen->post();
    QVERIFY(screen->isUploading());
    // dismiss() must stop the upload at once and reset its progress.
    screen->dismiss();
    QVERIFY(!screen->isUploading());
    QCOMPARE(screen->progress(), 0.0);
    // The same shared screen is shown again for the same event before the late answer is due.
    PhotoPostController::showModal(m_tabs.get(), screen->event(), QImage());
    QTest::qWait(800);
    QCOMPARE(posted.count(), 0);
    // The late answer closed nothing: the shared container is still presented and posted was never
    // emitted.
    QCOMPARE(m_tabs->modalController(), PhotoPostController::sharedContainer());
}

void tst_PhotoPost::startingAnUpload_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("participates");
    // participates says whether a participation request is expected: none for an event already
    // joined, one otherwise.
    QTest::newRow("a participant") << "participant" << false;
    QTest::newRow("several days, no date") << "several days" << true;
    QTest::newRow("one day, its begin time as the date") << "one day" << true;
}

// The add-photo item opens the picker, making the user a participant first when needed.
void tst_PhotoPost::startingAnUpload()
{
    QFETCH(QString, kind);
    QFETCH(bool, participates);
    QVERIFY(m_service.logIn(QStringLiteral("xiaoming@velari.com"), QStringLiteral("velari2026")));
    const QDate today = QDate::currentDate();
    VELEventPtr event;
    if (kind == "participant") {
        event = m_service.sampleParticipatedEvent();
    } else {
        const bool oneDay = kind == "one day";
        event = m_service.findEvent(QStringLiteral("108288"), [&](const VELEvent &candidate) {
            return candidate.status() != VELEvent::kParticipatedStatus
                    && candidate.endTime().date() > today
                    && VELDateUtils::isOneDayWithBeginTime(candidate.beginTime(),
                                                           candidate.endTime())
                    == oneDay;
        });
    }
    QVERIFY(event);
    // Only requests made from here on are searched for a participation.
    const qsizetype logged = m_service.loggedRequests().size();
    EventController *screen = open(event);
    // Row 0 of the event screen's list is the add-photo item.
    screen->dataSource()->didSelectRow(nullptr, 0);
    QTRY_VERIFY(shownPicker());
    QCOMPARE(lastLabel(), "StartPostPhoto");
    QCOMPARE(PhotoPostController::sharedController()->event(), event);
    // The picker opens with the preferred source type.
    QCOMPARE(shownPicker()->sourceType(), VELImagePickerController::preferredSourceType());

    QList<QJsonObject> participations;
    // Any logged path ending in /participants counts as a participation request.
    for (const QJsonObject &request : m_service.loggedRequests().mid(logged))
        if (request.value("path").toString().endsWith("/participants"))
            participations << request;
    QCOMPARE(participations.size(), participates ? 1 : 0);
    if (!participates)
        return;
    QCOMPARE(participations.first().value("method").toString(), "POST");
    const QString body = participations.first().value("body").toString();
    QCOMPARE(event->status(), VELEvent::kParticipatedStatus);
    const auto kept = VELEvent::objectWithString(
            StandIn::get(VelariQueryEvent::queryForEventById(event->identifier()))
                    ->responseString());
    QVERIFY(kept);
    QCOMPARE(kept->status(), VELEvent::kParticipatedStatus);
    // An event over several days is joined with an empty body and no date; a one-day event sends
    // its begin time as participate_date in an XML body.
    if (kind == "several days") {
        QVERIFY2(body.isEmpty(), qPrintable(body));
        QVERIFY(kept->participateDateStr().isEmpty());
    } else {
        QVERIFY2(body.contains(QStringLiteral("xmlns:vl=\"http://www.velari.com/xmlns/\"")),
                 qPrintable(body));
        QVERIFY2(body.contains(
                         QStringLiteral("<vl:attribute name=\"participate_date\">%1</vl:attribute>")
                                 .arg(event->beginTimeStr())),
                 qPrintable(body));
        QCOMPARE(event->participateDateStr(), event->beginTime().date().toString(Qt::ISODate));
        QCOMPARE(kept->participateDateStr(), event->beginTime().date().toString(Qt::ISODate));
    }
}

void tst_PhotoPost::failedParticipationOpensNoPicker()
{
    QVERIFY(m_service.logIn(QStringLiteral("xiaoming@velari.com"), QStringLiteral("velari2026")));
    EventController *screen = open(VELEvent::objectWithString(
            QStringLiteral(R"({"id":"no-such-event","title":"不存在"})")));
    screen->dataSource()->didSelectRow(nullptr, 0);
    QTRY_VERIFY(!screen->dataSource()->participateRequest());
    QCOMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Error);
    QCOMPARE(screen->overlayText(), LocalizedStrings::text("lsPostPhotoForParticipateError"));
    // A short wait gives a late picker the chance to appear before checking that none did.
    QTest::qWait(50);
    QVERIFY(!shownPicker());
}

bool tst_PhotoPost::serveHeldParticipations(TestServer &server, const QTemporaryDir &keys,
                                            const TestResponse &photos)
{
    // The key pair is written into the caller's temporary folder, which has to outlive the server.
    const QString certificate = keys.filePath(QStringLiteral("cert.pem"));
    const QString key = keys.filePath(QStringLiteral("key.pem"));
    if (!m_service.logIn(QStringLiteral("xiaoming@velari.com"), QStringLiteral("velari2026"))
        || !TestServer::makeSelfSignedCertificate(certificate, key)
        || !server.listenTls(certificate, key))
        return false;
    server.setHandler([photos](const TestRequest &request) {
        if (request.path().endsWith("/participants")) {
            TestResponse response = TestResponse::json("{}", 201);
            // held keeps the participation answer back until the test calls release().
            response.held = true;
            return response;
        }
        return photos;
    });
    VELHosts::setOverride(m_service.httpUrl(), server.url(QString()).toString(), certificate);
    VELService::sharedInstance().setApiBaseUrlString(VELHosts::apiBaseUrlString(true));
    return true;
}

// Leaving the event screen while the participation is on its way does not drop it: the record
// and every list learn of it when the service answers; no picker opens for the screen gone.
void tst_PhotoPost::participationOutlivesTheScreen()
{
    TestServer server;
    QTemporaryDir keys;
    QVERIFY(serveHeldParticipations(server, keys));
    const VELEventPtr event = VELEvent::objectWithString(
            QStringLiteral(R"({"id":"e5","title":"演出","album":"a5"})"));
    QObject listener;
    QStringList changes;
    NotificationCenter::defaultCenter().addObserver(
            &listener, kNotificationChangeEventStatusKey, [&changes](const Notification &note) {
                changes << note.userInfo.value(kNewEventStatusKey).toString();
            });
    // QPointer turns null once the screen is deleted, which QTRY_VERIFY waits for below.
    QPointer<EventController> screen = open(event);
    screen->dataSource()->didSelectRow(nullptr, 0);
    QVERIFY(screen->dataSource()->participateRequest());
    NavigationController *navigation = m_tabs->viewControllers().first();
    navigation->pop(false);
    navigation->releaseScreen(screen);
    QTRY_VERIFY(!screen);
    // heldCount shows that the participation reached the server; release() answers it and returns
    // how many answers it let go.
    QTRY_COMPARE(server.heldCount(), 1);
    QCOMPARE(server.release(), 1);
    QTRY_COMPARE(event->status(), VELEvent::kParticipatedStatus);
    // Exactly one status-change notification, carrying the participated status.
    QCOMPARE(changes, QStringList{ VELEvent::kParticipatedStatus });
    QCOMPARE(server.requestCount("/v2/event/e5/participants"), 1);
    // The picker would have opened with the answer that made the status.
    QVERIFY(!shownPicker());
    m_service.configureClient();
}

// The loading indicator shows as long as the participation runs, whatever the photo strip loads
// meanwhile, so a second tap is not met by a screen that seems idle.
void tst_PhotoPost::indicatorFollowsTheParticipation()
{
    TestServer server;
    QTemporaryDir keys;
    QVERIFY(serveHeldParticipations(server, keys));
    EventController *screen = open(VELEvent::objectWithString(
            QStringLiteral(R"({"id":"e6","title":"演出","album":"a6"})")));
    // The first photo page is awaited so that the later reload is not confused with it.
    QTRY_VERIFY(!screen->photoRequest());
    screen->dataSource()->didSelectRow(nullptr, 0);
    QVERIFY(screen->dataSource()->participateRequest());
    QCOMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Loading);
    QTRY_COMPARE(server.heldCount(), 1);
    // A photo reload finishing during the participation must not hide the indicator, and neither
    // must load more.
    screen->loadData();
    QTRY_VERIFY(!screen->photoRequest());
    QCOMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Loading);
    screen->dataSource()->startLoadMoreLoading();
    QCOMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Loading);
    QVERIFY(screen->dataSource()->participateRequest());
    QCOMPARE(server.release(), 1);
    QTRY_VERIFY(shownPicker());
    // Once the participation is answered, the picker opens and the indicator is hidden.
    QCOMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Hidden);
    m_service.configureClient();
}

// A photo page that fails while the participation runs leaves the indicator on; its error shows
// once the participation is over.
void tst_PhotoPost::photoErrorWaitsForTheParticipation()
{
    TestServer server;
    QTemporaryDir keys;
    // Photo pages get a plain-text answer that cannot be read as a photo page, so every photo load
    // fails.
    QVERIFY(serveHeldParticipations(server, keys, TestResponse::text("oops")));
    EventController *screen = open(VELEvent::objectWithString(
            QStringLiteral(R"({"id":"e8","title":"演出","album":"a8"})")));
    QTRY_VERIFY(!screen->photoRequest());
    // An unreadable page is an error, as on every list.
    QCOMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Error);
    screen->dataSource()->didSelectRow(nullptr, 0);
    QCOMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Loading);
    QTRY_COMPARE(server.heldCount(), 1);
    screen->loadData();
    QTRY_VERIFY(!screen->photoRequest());
    // The failed reload's error is held back while the participation runs.
    QCOMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Loading);
    QCOMPARE(server.release(), 1);
    QTRY_VERIFY(!screen->dataSource()->participateRequest());
    // Only after the participation ends does the held photo error show.
    QCOMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Error);
    QCOMPARE(screen->overlayText(), LocalizedStrings::text("lsOtherError"));
    m_service.configureClient();
}

// Without a login the login screen comes first; after it the picker opens only for a participant.
void tst_PhotoPost::loginComesFirst()
{
    const auto event = VELEvent::objectWithString(
            QStringLiteral(R"({"id":"e1","title":"演出","status":"wish"})"));
    EventController *screen = open(event);
    const int asked = EVControllerFactory::sharedInstance().lastLoginRequest().count;
    // No login is made in this test, so selecting the add-photo row asks the factory for one.
    screen->dataSource()->didSelectRow(nullptr, 0);
    QCOMPARE(EVControllerFactory::sharedInstance().lastLoginRequest().count, asked + 1);
    // The login is requested without backToHot.
    QVERIFY(!EVControllerFactory::sharedInstance().lastLoginRequest().backToHot);
    NotificationCenter::defaultCenter().postNotification(kNotificationLoginFinishedKey);
    // The event is only wished for, so a finished login opens no picker.
    QVERIFY(!shownPicker());

    event->setStatus(VELEvent::kParticipatedStatus);
    screen->dataSource()->tryToLaunchCamare(); // still logged out: asks again
    NotificationCenter::defaultCenter().postNotification(kNotificationLoginFinishedKey);
    // Now that the event is participated, the next finished login opens the picker.
    QVERIFY(shownPicker());
    QCOMPARE(lastLabel(), "StartPostPhoto");
    // The observer went with the first login.
    m_tabs->dismissModal();
    NotificationCenter::defaultCenter().postNotification(kNotificationLoginFinishedKey);
    // With the picker dismissed and no login requested since, a further notice opens nothing.
    QVERIFY(!shownPicker());
}

// A picture from the library fills the one upload screen, which keeps the text of the last try.
void tst_PhotoPost::pickedPictureShowsTheKeptScreen()
{
    const auto first = VELEvent::objectWithString(QStringLiteral(R"({"id":"e1","album":"1"})"));
    const auto second = VELEvent::objectWithString(QStringLiteral(R"({"id":"e2","album":"2"})"));
    PhotoPostController::showImagePickerWithEvent(first);
    VELImagePickerController *picker = shownPicker();
    QVERIFY(picker);
    // The picker's library is the folder named by VELARI_PICTURES.
    QCOMPARE(picker->libraryFolderUrl(), QUrl::fromLocalFile(m_pictures.path()));
    picker->pickFile(QUrl::fromLocalFile(pictureFile("tall.png", QSize(600, 1200))));
    PhotoPostController *screen = PhotoPostController::sharedController();
    // Picking closes the picker and presents the shared upload container.
    QTRY_COMPARE(m_tabs->modalController(), PhotoPostController::sharedContainer());
    QCOMPARE(screen->thumbImageSize(), QSize(78, 112));
    // 600 × 1200 is fitted to 450 on its longer side, a factor of 0.375, which gives 225 × 450.
    QCOMPARE(screen->picture()->image().size(), QSize(225, 450));
    QCOMPARE(screen->event(), first);
    QVERIFY(PhotoPostController::isShown());
    screen->setText(QStringLiteral("第一次"));

    screen->dismiss();
    QVERIFY(!m_tabs->modalController());
    QVERIFY(!PhotoPostController::isShown());
    PhotoPostController::showImagePickerWithEvent(second);
    QVERIFY(shownPicker());
    shownPicker()->pickFile(QUrl::fromLocalFile(pictureFile("wide.png", QSize(900, 300))));
    QTRY_COMPARE(m_tabs->modalController(), PhotoPostController::sharedContainer());
    // The same controller instance is reused, so the text typed before dismissing is still there.
    QCOMPARE(PhotoPostController::sharedController(), screen);
    QCOMPARE(screen->event(), second);
    QCOMPARE(screen->thumbImageSize(), QSize(78, 59));
    QCOMPARE(screen->text(), QStringLiteral("第一次"));

    // Cancelling a picker leaves the screen as it was.
    screen->changePicture();
    QVERIFY(shownPicker());
    // Cancelling the picker brings back the upload container with the earlier picture.
    shownPicker()->cancel();
    QCOMPARE(m_tabs->modalController(), PhotoPostController::sharedContainer());
    QCOMPARE(screen->thumbImageSize(), QSize(78, 59));
}

void tst_PhotoPost::unreadablePictureKeepsThePicker()
{
    PhotoPostController::showImagePickerWithEvent(
            VELEvent::objectWithString(QStringLiteral(R"({"id":"e1","album":"1"})")));
    VELImagePickerController *picker = shownPicker();
    QVERIFY(picker);
    // libraryRequested fires when the picker goes back to the library after a pick it could not
    // use.
    QSignalSpy again(picker, &VELImagePickerController::libraryRequested);
    QFile broken(m_pictures.filePath("broken.jpg"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // The file's content cannot be decoded as a picture.
    broken.write("\xff\xd8\xff\xe0 not really a picture");
    broken.close();
    picker->pickFile(QUrl::fromLocalFile(broken.fileName()));
    QTRY_COMPARE(again.count(), 1);
    QCOMPARE(picker->overlayState(), EVBaseViewController::OverlayState::Error);
    QCOMPARE(picker->overlayText(), LocalizedStrings::text("lsPictureUnreadable"));
    QCOMPARE(shownPicker(), picker);
    QCOMPARE(picker->sourceType(), VELImagePickerController::SourceType::PhotoLibrary);

    // A path with no file is handled the same way, at once and without a wait: the library is
    // requested again and the picker stays.
    picker->pickFile(QUrl::fromLocalFile(m_pictures.filePath("missing.jpg")));
    QCOMPARE(again.count(), 2);
    QCOMPARE(shownPicker(), picker);
}

// The thumbnail's sheet: another picture (logged as a change), or the picture full screen.
void tst_PhotoPost::pictureSheet()
{
    PhotoPostController::showImagePickerWithEvent(
            VELEvent::objectWithString(QStringLiteral(R"({"id":"e1","album":"1"})")));
    shownPicker()->pickFile(QUrl::fromLocalFile(pictureFile("sheet.png", QSize(500, 400))));
    QTRY_COMPARE(m_tabs->modalController(), PhotoPostController::sharedContainer());
    PhotoPostController *screen = PhotoPostController::sharedController();

    // The first button's label depends on whether this machine has a camera.
    const bool camera = VELImagePickerController::isSourceTypeAvailable(
            VELImagePickerController::SourceType::Camera);
    screen->showPictureSheet();
    VELAlert *sheet = m_tabs->currentAlert();
    QVERIFY(sheet);
    QCOMPARE(sheet->buttons(),
             (QStringList{
                     LocalizedStrings::text(camera ? "lsPostRetakeImage" : "lsPostReChooseImage"),
                     LocalizedStrings::text("lsPostViewImage"),
                     LocalizedStrings::text("lsCancel") }));
    // Button 1 opens the picture full screen in a photo browser pushed onto the upload container.
    sheet->press(1);
    QTRY_VERIFY(!m_tabs->currentAlert());
    auto *gallery = qobject_cast<VELPhotoBrowser *>(
            PhotoPostController::sharedContainer()->topController());
    QVERIFY(gallery);
    QCOMPARE(gallery->count(), 1);
    // 500 × 400 is fitted to 450 on its longer side, a factor of 0.9, which gives 450 × 360.
    QCOMPARE(gallery->photos()->index(0).data(VELPhotoBrowser::ImageRole).value<QImage>().size(),
             QSize(450, 360));
    QCOMPARE(lastLabel(), "ViewPhoto");
    // The next showing starts at the screen, not at the picture left open.
    PhotoPostController::showModal(m_tabs.get(), screen->event(), screen->thumbImage());
    QCOMPARE(PhotoPostController::sharedContainer()->topController(), screen);

    screen->showPictureSheet();
    // Button 0 opens a picker again and is logged as a change.
    m_tabs->currentAlert()->press(0);
    QTRY_VERIFY(shownPicker());
    QCOMPARE(lastLabel(), "ChangePhoto");
}

QTEST_MAIN(tst_PhotoPost)
#include "tst_photopost.moc"
