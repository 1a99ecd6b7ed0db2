/*
 * Qt Test suite for the event detail screen. It drives `EventController` through a local
 * `TestServer`, the controller factory and the tab bar, and checks what the screen shows and
 * opens. `init` builds a fresh fixture for every test: the server's handler answers each request
 * with `m_photoReply` and `m_photoStatus`, and the factory records screens whose views load into
 * `m_opened` and web URLs into `m_webUrls`. `cleanup` takes the fixture down again. Each test
 * opens an event through `open()`, which pushes the screen onto the first tab's navigation
 * controller. Tests then read the analytics SDK's shared call log, by count or through
 * `lastLabel`, to see what was reported.
 */
#include "ModelCheck.h"
#include "ServiceAt.h"
#include "StandIn.h"
#include "TestHome.h"
#include "TestServer.h"
#include "XdgTree.h"
#include "api/VELEventArray.h"
#include "api/VELHosts.h"
#include "api/VELService.h"
#include "event/EventController.h"
#include "platform/Clock.h"
#include "platform/LocalizedStrings.h"
#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"
#include "platform/WeixinApi.h"
#include "sharing/SinaweiboAuthorization.h"
#include "shell/Animator.h"
#include "shell/EVControllerFactory.h"
#include "shell/LoginGate.h"
#include "shell/MailComposerController.h"
#include "shell/NavigationController.h"
#include "shell/NotificationNames.h"
#include "shell/SMSComposerController.h"
#include "shell/SystemAppLauncher.h"
#include "shell/TabBarController.h"
#include "shell/VELPhotoBrowser.h"
#include "stat/VELAnalyticsSDK.h"
#include "storage/AppContext.h"
#include "theme/VELSkin.h"
#include "theme/VELSkinKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrlQuery>

namespace {

// An event as the lists carry it; `extra` adds or replaces fields.
VELEventPtr eventWith(const QJsonObject &extra = {})
{
    // Default event: it has an album, so opening it fetches `/v2/event/e7/photos`, and its content
    // holds a line feed for the description tests.
    QJsonObject fields{ { "id", "e7" },
                        { "title", "话剧《茶馆》" },
                        { "album", "a7" },
                        { "begin_time", "2026-12-20 19:30:00" },
                        { "end_time", "2026-12-20 21:30:00" },
                        { "address", "首都剧场" },
                        { "adapt_url", "https://m.velari.com/event/e7" },
                        { "participant_count", 12 },
                        { "content", "第一幕\n第二幕" } };
    // `insert` replaces a default key, so `{"album", QJsonValue()}` stores a null album rather
    // than keeping "a7".
    for (auto it = extra.begin(); it != extra.end(); ++it)
        fields.insert(it.key(), it.value());
    return VELEvent::objectWithDictionary(fields);
}

// Builds one page of the photo list as compact JSON. For example, `photoPage(5, 5, 12)` gives
// photos 5 to 9, with icons `/p/5.jpg` to `/p/9.jpg` and captions numbered likewise, under a total
// of 12 that the screen shows as "(12)".
QByteArray photoPage(int start, int count, int total)
{
    QJsonArray photos;
    // With count 0 the `photos` array stays empty, which is the "no photos" row's reply.
    for (int i = 0; i < count; ++i)
        photos.append(QJsonObject{ { "id", QString::number(start + i) },
                                   { "icon", QStringLiteral("/p/%1.jpg").arg(start + i) },
                                   { "image", QStringLiteral("/p/%1-big.jpg").arg(start + i) },
                                   { "desc", QStringLiteral("第%1张").arg(start + i) } });
    return QJsonDocument(QJsonObject{ { "start", start },
                                      { "count", count },
                                      { "total", total },
                                      { "photos", photos } })
            .toJson(QJsonDocument::Compact);
}

// A screen that records the context it was made with.
class RecordingScreen : public EVBaseViewController
{
public:
    // The log is borrowed: `init` passes `m_opened`, which lives as long as the test object.
    explicit RecordingScreen(QStringList *log, QString name) : m_log(log), m_name(std::move(name))
    { }
    // The name is logged only once the view loads, so a screen that is built but never shown
    // leaves no entry.
    void viewDidLoad() override { *m_log << m_name; }

private:
    QStringList *m_log;
    QString m_name;
};

// The application's side of WeChat's requests, as far as the flag goes.
class FlagSetter : public WeixinApiDelegate
{
public:
    // A request from WeChat sets the shared launch flag that the event screen follows to show its
    // WeChat bar.
    void onReq(const WeixinRequest &) override
    {
        AppContext::sharedInstance().setIsWeixinReqLaunch(true);
    }
    // A response clears that flag again.
    void onResp(const WeixinResponse &) override
    {
        AppContext::sharedInstance().setIsWeixinReqLaunch(false);
    }
};

// Walks the analytics calls from newest to oldest and returns the label of the latest call for
// `page`. It returns an empty string when there is no such call or that call has no label.
QString lastLabel(const QString &page)
{
    const auto calls = VELAnalyticsSDK::sharedInstance().calls();
    for (auto it = calls.crbegin(); it != calls.crend(); ++it)
        if (it->name == page)
            return it->label.value_or(QString());
    return QString();
}

} // namespace

// One test object: `init` and `cleanup` run around every test function and every data row, so each
// case starts from a new server, tab bar and factory registrations.
class tst_Event : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noAlbumSendsNoPhotoRequest();
    void firstPhotoPage_data();
    void firstPhotoPage();
    void photoFailuresKeepThePhotoState_data();
    void photoFailuresKeepThePhotoState();
    void photosOfARealEventOnTheStandIn();
    void photoGallery();
    void posterGallery();
    void posterTouchOffline();
    void reloadAfterAnUploadOutlivesLoadMore();
    void eachLoginKeepsItsOwnObserver();
    void addressButton_data();
    void addressButton();
    void endedStamp_data();
    void endedStamp();
    void barHidesWhileScrolling_data();
    void barHidesWhileScrolling();
    void descriptionText_data();
    void descriptionText();
    void descriptionLinks_data();
    void descriptionLinks();
    void shareMenu_data();
    void shareMenu();
    void mailWithoutMailApplicationSaysSo();
    void mailAndMessageTexts();
    void composerResults_data();
    void composerResults();
    void weixinRequestAndResponse();
    void velariShareWaitsForLogin();
    void sinaShareWaitsForAuthorization();
    void notificationsShowTheirOverlays();

private:
    // Opens an event screen on the first tab and loads its view.
    EventController *open(const VELEventPtr &event);
    // Number of requests the test server has received.
    int photoRequests() const;

    // Rebuilt in `init` and dropped in `cleanup`, together with the desktop handler tree.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<XdgTree> m_desktop;
    std::unique_ptr<TabBarController> m_tabs;
    // Installed as the base controllers' skin in `init` and detached again in `cleanup`.
    VELDefaultSkin m_skin;
    // The server handler reads these two on every request, so a test can change the next reply
    // without installing a new handler.
    QByteArray m_photoReply;
    int m_photoStatus = 200;
    // Names of the recording screens whose views have loaded, in order.
    QStringList m_opened;
    // URLs handed to the web view screen factory.
    QList<QUrl> m_webUrls;
};

void tst_Event::init()
{
    // The desktop tree is new for every test, so handlers a test adds through `m_desktop` do not
    // reach the next test.
    m_home = std::make_unique<TestHome>();
    m_desktop = std::make_unique<XdgTree>();
    EVBaseViewController::setSkin(&m_skin);
    // With manual animations nothing animates until `Animator::runAll`, which lets tests see the
    // strip while it is still in transition.
    Animator::setManual(true);
    // Every test starts online over Wi-Fi; the offline poster test changes this override.
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    // The flag lives on a singleton and the WeChat test sets it, so it is cleared here for every
    // test.
    AppContext::sharedInstance().setIsWeixinReqLaunch(false);
    m_server = std::make_unique<TestServer>();
    // If listening fails, the test is aborted here before any request is made.
    QVERIFY(m_server->listen());
    pointServiceAt(m_server->url(QString()).toString());
    // Default reply: the first 5 photos of 12, which is why many tests wait for "(12)" and then
    // expect 6 rows, counting the add-photo item.
    m_photoReply = photoPage(0, 5, 12);
    m_photoStatus = 200;
    // The handler ignores the request and returns whatever `m_photoReply` and `m_photoStatus` hold
    // at that moment.
    m_server->setHandler([this](const TestRequest &) {
        TestResponse response = TestResponse::json(m_photoReply);
        response.status = m_photoStatus;
        return response;
    });
    m_opened.clear();
    m_webUrls.clear();
    EVControllerFactory &factory = EVControllerFactory::sharedInstance();
    // Each closure keeps `name`, a string literal, so the registration stays valid after the loop
    // ends.
    for (const char *name : { "mapController", "sharePostController", "authenController" })
        factory.registerScreen(QString::fromLatin1(name), [this, name] {
            return new RecordingScreen(&m_opened, QString::fromLatin1(name));
        });
    // The flag argument is ignored; only the URL is recorded, and a plain controller stands in for
    // the web screen.
    factory.registerWebViewScreen([this](const QUrl &url, bool) {
        m_webUrls << url;
        return new EVBaseViewController;
    });
    // Two tabs; `open()` always pushes onto the first one's navigation controller.
    m_tabs = std::make_unique<TabBarController>(QList<TabBarController::Tab>{
            { new EVBaseViewController, "A", kImageTabbarHotKey },
            { new EVBaseViewController, "B", kImageTabbarCategoryKey } });
    // The factory uses this tab bar to push screens, present modals and show alerts.
    factory.setTabBarController(m_tabs.get());
}

void tst_Event::cleanup()
{
    // The factory is detached before the tab bar is destroyed, so the singleton is not left
    // pointing at a deleted object.
    EVControllerFactory::sharedInstance().setTabBarController(nullptr);
    m_tabs.reset();
    // Animations still queued are run out before manual mode ends, so none carries over into the
    // next test.
    Animator::runAll();
    Animator::setManual(false);
    m_server.reset();
    m_desktop.reset();
    m_home.reset();
    EVBaseViewController::setSkin(nullptr);
}

// Asks the factory for an event screen. If the result is not an `EventController`, it registers a
// plain one under "eventController" and asks again; later calls then find that registration.
EventController *tst_Event::open(const VELEventPtr &event)
{
    auto *screen = qobject_cast<EventController *>(
            EVControllerFactory::sharedInstance().eventControllerWithEvent(event));
    if (!screen) {
        EVControllerFactory::sharedInstance().registerScreen(QStringLiteral("eventController"),
                                                             [] { return new EventController; });
        screen = qobject_cast<EventController *>(
                EVControllerFactory::sharedInstance().eventControllerWithEvent(event));
    }
    // Pushed without animation, then its view is loaded, so `viewDidLoad` has run before the test
    // looks at the screen.
    m_tabs->viewControllers().first()->push(screen, false);
    screen->loadViewIfNeeded();
    return screen;
}

int tst_Event::photoRequests() const
{
    // Counts every request the server saw since `init`; the tests here use it for photo requests.
    return m_server->requestCount();
}

void tst_Event::noAlbumSendsNoPhotoRequest()
{
    EventController *screen = open(eventWith({ { "album", QJsonValue() } }));
    // Gives an asynchronous request time to reach the server before the count is checked.
    QTest::qWait(100);
    QCOMPARE(photoRequests(), 0);
    // Without an album, neither the photo count nor the no-photo tip is shown.
    QVERIFY(screen->isPhotoCountHidden());
    QVERIFY(screen->isNoPhotoTipHidden());
    // Only the add-photo item.
    QCOMPARE(screen->dataSource()->rowCount(), 1);
}

void tst_Event::firstPhotoPage_data()
{
    // Each row gives the page the server returns, the count text, whether the no-photo tip shows
    // and whether another page is expected. For example, 5 photos of 12 leave 7 to fetch, so
    // `hasNextPage` is true.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("countText");
    QTest::addColumn<bool>("tipShown");
    QTest::addColumn<bool>("hasNextPage");
    QTest::newRow("no photos") << 0 << 0 << "(0)" << true << false;
    QTest::newRow("one page") << 3 << 3 << "(3)" << false << false;
    QTest::newRow("more pages") << 5 << 12 << "(12)" << false << true;
}

void tst_Event::firstPhotoPage()
{
    QFETCH(int, count);
    QFETCH(int, total);
    m_photoReply = photoPage(0, count, total);
    EventController *screen = open(eventWith());
    // The checker is held for the whole test, so the model stays under watch through the load-more
    // below.
    const auto checker = checkModel(screen->dataSource());
    // Waits for the first reply; the photo count appears once it is applied.
    QTRY_VERIFY(!screen->isPhotoCountHidden());
    const TestRequest request = m_server->requests().constFirst();
    QCOMPARE(request.path(), QByteArray("/v2/event/e7/photos"));
    const QUrlQuery query(QString::fromLatin1(request.query()));
    // The first page sends no `start`, only the page size of 5.
    QVERIFY(!query.hasQueryItem("start"));
    QCOMPARE(query.queryItemValue("count"), QStringLiteral("5"));

    QTEST(screen->photoCountText(), "countText");
    QTEST(!screen->isNoPhotoTipHidden(), "tipShown");
    QTEST(screen->dataSource()->hasNextPage(), "hasNextPage");
    // Row 0 is the add-photo item, so there are `count + 1` rows and the first photo, `/p/0.jpg`,
    // sits at row 1.
    QCOMPARE(screen->dataSource()->rowCount(), count + 1);
    QCOMPARE(screen->dataSource()->totalIndex(), total);
    QCOMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Hidden);
    if (count > 0) {
        const QModelIndex first = screen->dataSource()->index(1);
        QCOMPARE(first.data(EventPhotosDataSource::IconUrlRole).toString(),
                 QStringLiteral("/p/0.jpg"));
        QVERIFY(screen->dataSource()->index(0).data(EventPhotosDataSource::AddPhotoRole).toBool());
    }

    // Only the "more pages" row gets here.
    if (screen->dataSource()->hasNextPage()) {
        // The next page starts where this one ended, and is appended after it.
        m_photoReply = photoPage(5, 5, 12);
        // The reply is already set to photos 5 to 9, so this load brings 1 + 5 + 5 = 11 rows.
        screen->loadMorePage();
        QTRY_COMPARE(screen->dataSource()->rowCount(), 11);
        const QUrlQuery next(QString::fromLatin1(m_server->requests().constLast().query()));
        // `start` is the number of photos already loaded, 5.
        QCOMPARE(next.queryItemValue("start"), QStringLiteral("5"));
        // Rows 1 to 5 hold photos 0 to 4, so the new page begins at row 6 with `/p/5.jpg`.
        QCOMPARE(screen->dataSource()->index(6).data(EventPhotosDataSource::IconUrlRole),
                 QVariant(QStringLiteral("/p/5.jpg")));
    }
}

void tst_Event::photoFailuresKeepThePhotoState_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // Three failing replies: an error status, a JSON array where an object is expected, and
    // truncated JSON.
    QTest::newRow("server error") << 500 << QByteArray(R"({"code":1000,"msg":"boom"})");
    QTest::newRow("not a photo list") << 200 << QByteArray("[1,2,3]");
    QTest::newRow("cut short") << 200 << QByteArray(R"({"start":0,"count":2,"tot)");
}

void tst_Event::photoFailuresKeepThePhotoState()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    EventController *screen = open(eventWith());
    // The default first page loads first, so there is state for the failure to keep.
    QTRY_COMPARE(screen->photoCountText(), QStringLiteral("(12)"));
    m_photoStatus = status;
    m_photoReply = body;
    QSignalSpy updated(screen, &EventController::photosChanged);
    // A reload of the first page now meets the failing reply.
    screen->loadData();
    // The signal fires once even on failure, which gives the test a point to check from.
    QTRY_COMPARE(updated.size(), 1);
    // The strip keeps what it had; the error is the base screen's to show.
    QCOMPARE(screen->photoCountText(), QStringLiteral("(12)"));
    // Still the add-photo item plus the 5 photos from the first load.
    QCOMPARE(screen->dataSource()->rowCount(), 6);
    QCOMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Error);
}

void tst_Event::photosOfARealEventOnTheStandIn()
{
    StandIn service;
    // If the service cannot start, its error output becomes the failure message.
    QVERIFY2(service.start(), qPrintable(service.errorOutput()));
    service.configureClient();
    VELEventArrayPtr list;
    VELService::sharedInstance().get(
            VELQuery(QStringLiteral("/v2/event/list"),
                     { { QStringLiteral("loc"), QStringLiteral("108288") },
                       { QStringLiteral("count"), QStringLiteral("30") } }),
            [&list](VELHttpRequest &request) {
                // The list is parsed inside the reply callback; the wait below ends once it is
                // set.
                list = VELEventArray::objectWithString(request.responseString());
            });
    QTRY_VERIFY_WITH_TIMEOUT(list, 10000);
    VELEventPtr withPhotos;
    // The `!withPhotos` test keeps the first event that has an album.
    for (const VELEventPtr &event : list->objectArray())
        if (!event->albumId().isEmpty() && !withPhotos)
            withPhotos = event;
    QVERIFY(withPhotos);

    EventController *screen = open(withPhotos);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isPhotoCountHidden(), 10000);
    const qint64 total = screen->dataSource()->totalIndex();
    QCOMPARE(screen->photoCountText(), QStringLiteral("(%1)").arg(total));
    QCOMPARE(screen->isNoPhotoTipHidden(), total != 0);
    // Page size is 5, so a total of 12 gives 6 rows and a total of 2 gives 3.
    QCOMPARE(screen->dataSource()->rowCount(), std::min<qint64>(total, 5) + 1);
    QCOMPARE(screen->eventHeaderView()->titleText(), withPhotos->title());
}

// A strip photo opens full screen at that photo with the server's total; reaching the last loaded
// photo brings the next page into the open gallery; a touch while a gallery fades in is ignored.
void tst_Event::photoGallery()
{
    EventController *screen = open(eventWith());
    QTRY_COMPARE(screen->photoCountText(), QStringLiteral("(12)"));
    EventPhotosDataSource *strip = screen->dataSource();
    NavigationController *navigation = m_tabs->viewControllers().first();
    const int requests = photoRequests();

    // Row 2 is the second photo (index 1), since row 0 is the add-photo item. The title is that
    // 1-based position over the server total, "2 / 12".
    strip->didSelectRow(nullptr, 2);
    auto *gallery = qobject_cast<VELPhotoBrowser *>(navigation->topController());
    QVERIFY(gallery);
    QCOMPARE(gallery->count(), 5);
    QCOMPARE(gallery->currentIndex(), 1);
    QCOMPARE(gallery->title(), QStringLiteral("2 / 12"));
    QCOMPARE(gallery->caption(), QStringLiteral("第1张"));
    QCOMPARE(gallery->photos()->index(1).data(VELPhotoBrowser::UrlRole).toString(),
             QStringLiteral("/p/1-big.jpg"));
    QCOMPARE(lastLabel("EventDetailPage"), QStringLiteral("ShowPhotos"));
    // Opening the gallery uses the photos already loaded and sends no request.
    QCOMPARE(photoRequests(), requests);

    // Animations are manual, so the strip is still in transition. The touch and the gallery call
    // below must not push a second gallery.
    QVERIFY(strip->isOnTransition());
    strip->didSelectRow(nullptr, 3);
    strip->displayPicGallery();
    QCOMPARE(navigation->topController(), gallery);

    m_photoReply = photoPage(5, 5, 12);
    // Index 4 is the last of the 5 loaded photos; reaching it asks for the page starting at 5.
    gallery->setCurrentIndex(4);
    QTRY_COMPARE(gallery->count(), 10);
    QCOMPARE(photoRequests(), requests + 1);
    QCOMPARE(QUrlQuery(QUrl(QString::fromUtf8(m_server->requests().constLast().target)))
                     .queryItemValue("start"),
             QStringLiteral("5"));
    // The new page is appended and the current photo stays put: 10 photos in the gallery, 1 + 10
    // rows in the strip.
    QCOMPARE(gallery->currentIndex(), 4);
    QCOMPARE(gallery->title(), QStringLiteral("5 / 12"));
    QCOMPARE(strip->rowCount(), 11);

    // Touching the last loaded photo in the strip asks for the next page too.
    Animator::runAll(); // the strip's footer folds away
    QTRY_VERIFY(!strip->isOnTransition());
    navigation->pop(false);
    m_photoReply = photoPage(10, 2, 12);
    // Row 10 holds photo index 9, the last one loaded. The gallery opens there, and the remaining
    // 2 photos make 12 in the gallery and 13 rows in the strip.
    strip->didSelectRow(nullptr, 10);
    QCOMPARE(qobject_cast<VELPhotoBrowser *>(navigation->topController())->currentIndex(), 9);
    QTRY_COMPARE(strip->rowCount(), 13);
    QTRY_COMPARE(qobject_cast<VELPhotoBrowser *>(navigation->topController())->count(), 12);
}

// The poster alone, with its caption, and only when the poster's large image is known.
void tst_Event::posterGallery()
{
    EventController *screen
            = open(eventWith({ { "image_hlarge", "https://img.velari.com/e7-large.jpg" } }));
    NavigationController *navigation = m_tabs->viewControllers().first();
    screen->viewDidTouch(screen->eventHeaderView()->posterView());
    auto *gallery = qobject_cast<VELPhotoBrowser *>(navigation->topController());
    QVERIFY(gallery);
    QCOMPARE(gallery->count(), 1);
    QCOMPARE(gallery->title(), QStringLiteral("1 / 1"));
    QCOMPARE(gallery->photos()->index(0).data(VELPhotoBrowser::UrlRole).toString(),
             QStringLiteral("https://img.velari.com/e7-large.jpg"));
    QCOMPARE(gallery->caption(), LocalizedStrings::text("lsPictureTitle"));
    QCOMPARE(lastLabel("EventDetailPage"), QStringLiteral("ShowPicture"));

    // The second screen has no large image, so touching its poster leaves it on top.
    EventController *bare = open(eventWith());
    bare->viewDidTouch(bare->eventHeaderView()->posterView());
    QCOMPARE(navigation->topController(), bare);
}

// Offline the poster opens no gallery that would stay blank; the screen reports nothing.
void tst_Event::posterTouchOffline()
{
    EventController *screen
            = open(eventWith({ { "image_hlarge", "https://img.velari.com/e7-large.jpg" } }));
    NavigationController *navigation = m_tabs->viewControllers().first();
    // Analytics count before the offline touch, so the touch can be shown to report nothing.
    const int shown = int(VELAnalyticsSDK::sharedInstance().calls().size());
    Reachability::sharedInstance().setOverride(Reachability::Status::NotReachable);
    screen->viewDidTouch(screen->eventHeaderView()->posterView());
    QCOMPARE(navigation->topController(), screen);
    QVERIFY(!screen->dataSource()->picGallery());
    QCOMPARE(VELAnalyticsSDK::sharedInstance().calls().size(), shown);
    // Mobile data counts as online: the same touch now opens the gallery.
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWWAN);
    screen->viewDidTouch(screen->eventHeaderView()->posterView());
    QVERIFY(qobject_cast<VELPhotoBrowser *>(navigation->topController()));
}

// The reload after an upload is not dropped by a next page asked for meanwhile: the new photo
// and count show, and the strip's spinner ends with that reload.
void tst_Event::reloadAfterAnUploadOutlivesLoadMore()
{
    EventController *screen = open(eventWith());
    QTRY_COMPARE(screen->photoCountText(), QStringLiteral("(12)"));
    // Requests carrying `start` get photos 5 to 9 at once. A first-page reload gets a page with a
    // total of 13 and is held until `release`, so the load-more can begin while the reload is
    // still pending.
    m_server->setHandler([](const TestRequest &request) {
        const bool next = QUrlQuery(QString::fromLatin1(request.query())).hasQueryItem("start");
        TestResponse response
                = TestResponse::json(next ? photoPage(5, 5, 12) : photoPage(0, 5, 13));
        response.held = !next;
        return response;
    });
    // A posted photo starts a first-page reload.
    NotificationCenter::defaultCenter().postNotification(kNotificationPostPhotoKey);
    QVERIFY(screen->photoRequest());
    QTRY_COMPARE(m_server->heldCount(), 1);
    // The strip's load-more spinner starts while that reload is held.
    screen->dataSource()->startLoadMoreLoading();
    QVERIFY(screen->dataSource()->isLoadMoreLoading());
    // Releases the one held reload.
    QCOMPARE(m_server->release(), 1);
    QTRY_COMPARE(screen->photoCountText(), QStringLiteral("(13)"));
    // The spinner ends only after animations run, so they are flushed before it is checked.
    Animator::runAll();
    QVERIFY(!screen->dataSource()->isLoadMoreLoading());
    // The reload replaces the strip with its first page: the add-photo item plus 5 photos, under
    // the new total of 13.
    QCOMPARE(screen->dataSource()->rowCount(), 6);
    QCOMPARE(screen->dataSource()->totalIndex(), 13);
}

// Adding a photo and sharing to the microblog each wait for their own login: the one does not
// drop the other, and a login the user cancelled opens nothing when a later one succeeds.
void tst_Event::eachLoginKeepsItsOwnObserver()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // The event is marked as joined for the photo-adding path.
    EventController *screen = open(eventWith({ { "status", "participate" } }));
    // Both requests wait for the same login-finished notification; the one post below must serve
    // both and then leave no observer.
    screen->dataSource()->tryToLaunchCamare();
    screen->shareByVelari();
    center.postNotification(kNotificationLoginFinishedKey);
    QCOMPARE(lastLabel("EventPhotoPostPage"), QStringLiteral("StartPostPhoto"));
    QCOMPARE(center.observerCount(kNotificationLoginFinishedKey), 0);
    // The composer waits under the picker.
    m_tabs->dismissModal();
    QCOMPARE(m_opened, QStringList{ "sharePostController" });

    // Second round: both requests are made again and each login is cancelled.
    screen->shareByVelari();
    center.postNotification(kNotificationLoginCancelledKey);
    screen->dataSource()->tryToLaunchCamare();
    center.postNotification(kNotificationLoginCancelledKey);
    QCOMPARE(center.observerCount(kNotificationLoginFinishedKey), 0);
    const int reported = int(VELAnalyticsSDK::sharedInstance().calls().size());
    // A later successful login must neither open a screen nor report anything.
    center.postNotification(kNotificationLoginFinishedKey);
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(VELAnalyticsSDK::sharedInstance().calls().size(), reported);
}

void tst_Event::addressButton_data()
{
    QTest::addColumn<QString>("lat");
    QTest::addColumn<QString>("lng");
    QTest::addColumn<bool>("enabled");
    // Each row gives "lat lng" for the `geo` field. The rows show that a value at the 0.00001
    // threshold, or one coordinate at zero, leaves the button disabled.
    QTest::newRow("no place") << "0"
                              << "0" << false;
    QTest::newRow("at the threshold") << "0.00001"
                                      << "0.00001" << false;
    QTest::newRow("one coordinate missing") << "39.9"
                                            << "0" << false;
    QTest::newRow("a real place") << "39.92"
                                  << "116.41" << true;
}

void tst_Event::addressButton()
{
    QFETCH(QString, lat);
    QFETCH(QString, lng);
    QFETCH(bool, enabled);
    EventController *screen = open(eventWith({ { "geo", lat + ' ' + lng } }));
    EventHeaderView *header = screen->eventHeaderView();
    QCOMPARE(header->isAddressEnabled(), enabled);
    // The button grows with the address, at least 20 points of text.
    QVERIFY(header->addressButtonHeight() >= 26);
    // The button's frame follows the height the header computes.
    QCOMPARE(header->addressButton()->frame().height(), header->addressButtonHeight());

    // A click opens the map screen only when the button is enabled; otherwise the event screen
    // stays on top and nothing is logged.
    header->clickAddressButton();
    QCOMPARE(m_opened, enabled ? QStringList{ "mapController" } : QStringList());
    NavigationController *navigation = m_tabs->viewControllers().first();
    QCOMPARE(navigation->topController() != screen, enabled);
    if (enabled)
        QVERIFY(navigation->topController()->hidesBottomBarWhenPushed());
}

void tst_Event::endedStamp_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("ended");
    // The clock is read once while rows are built. The one-hour margins keep each row on its side
    // of "now", in the same format as `begin_time`.
    const QDateTime now = Clock::now();
    QTest::newRow("ended an hour ago")
            << now.addSecs(-3600).toString("yyyy-MM-dd HH:mm:ss") << true;
    QTest::newRow("ends in an hour") << now.addSecs(3600).toString("yyyy-MM-dd HH:mm:ss") << false;
    // An empty end time replaces the default and never counts as ended.
    QTest::newRow("no end time") << QString() << false;
}

void tst_Event::endedStamp()
{
    QFETCH(QString, end);
    EventController *screen = open(eventWith({ { "end_time", end } }));
    QTEST(screen->eventHeaderView()->isEnded(), "ended");
}

void tst_Event::barHidesWhileScrolling_data()
{
    // Offsets the page is scrolled to, one after the other, and whether the bar is hidden after.
    QTest::addColumn<QList<qreal>>("offsets");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<qreal>("lastPosition");
    // The bar flips only when the page has moved more than 80 points from `lastPosition`, which
    // changes only on a flip. So 81 hides it and sets 81, 80 leaves it shown at 0, and from 81
    // back to 1 is only 80, so it stays hidden.
    QTest::newRow("81 down hides") << QList<qreal>{ 81 } << true << qreal(81);
    QTest::newRow("80 down stays") << QList<qreal>{ 80 } << false << qreal(0);
    QTest::newRow("81 down, 81 up shows") << QList<qreal>{ 81, 0 } << false << qreal(0);
    QTest::newRow("81 down, 80 up stays") << QList<qreal>{ 81, 1 } << true << qreal(81);
    // From 0, the steps to 40 and 80 stay within 80; 120 is more than 80 away from 0, so the bar
    // hides and the position becomes 120.
    QTest::newRow("small steps add up") << QList<qreal>{ 40, 80, 120 } << true << qreal(120);
    // A negative offset is an overscroll at the top: it is ignored, the bar stays hidden and the
    // position stays at 200.
    QTest::newRow("bounce past the top") << QList<qreal>{ 200, -100 } << true << qreal(200);
    // The page is 2000 high in a 400-high view: 1600 is the bottom.
    QTest::newRow("bounce past the bottom") << QList<qreal>{ 1690 } << false << qreal(0);
}

void tst_Event::barHidesWhileScrolling()
{
    QFETCH(QList<qreal>, offsets);
    EventController *screen = open(eventWith());
    // 320 by 400 view; the button bar is 46 high, so it sits at 354 when shown and at 400 when
    // hidden.
    screen->viewResized(320, 400);
    // The screen adds `kContentTop` and 20 to this height, so the scroll content comes out at
    // exactly 2000, as checked next.
    screen->setContentHeight(2000 - EventController::kContentTop - 20);
    QCOMPARE(screen->scrollView()->contentSize().height(), 2000);
    QCOMPARE(screen->buttonBarY(), 400 - 46);
    for (const qreal y : offsets)
        screen->scrollView()->scrolled(0, y);
    QTEST(screen->isBarHidden(), "hidden");
    QTEST(screen->lastPosition(), "lastPosition");
    QCOMPARE(screen->buttonBarY(), screen->isBarHidden() ? 400 : 400 - 46);
}

void tst_Event::descriptionText_data()
{
    // "%1" is the service's address. What rich text shows: its text, and the pictures it asks
    // for with the size each is laid out at (none when it waits for the picture).
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pictures");
    QTest::newRow("line feeds are line breaks") << "a\nb<b>c</b>\n"
                                                << QStringLiteral("a\nbc\n") << QStringList();
    // No size given: the picture is asked for at the column width and gets no laid-out size. The
    // `&amp;` in the source comes through as `&`.
    QTest::newRow("a service picture fits the column")
            << "<img src=\"%1/p/1.jpg?a=1&amp;b=2\" alt=\"poster\">" << QString()
            << QStringList{ "280/%1/p/1.jpg?a=1&b=2 " };
    QTest::newRow("a smaller one keeps its size")
            << "<img src=\"%1/p/1.jpg\" width=\"100\" height=\"50\">" << QString()
            << QStringList{ "100/%1/p/1.jpg 100x50" };
    // Scaled by 280/560 = 0.5, so 300 high becomes 150.
    QTest::newRow("a wide one is scaled down with its height")
            << "<img src=\"%1/p/1.jpg\" width=\"560\" height=\"300\">" << QString()
            << QStringList{ "280/%1/p/1.jpg 280x150" };
    // 50% of the 280 column is 140.
    QTest::newRow("a share of the column") << "<img src=\"%1/p/1.jpg\" width=\"50%\">" << QString()
                                           << QStringList{ "140/%1/p/1.jpg " };
    // A picture from another host is dropped and its alt text kept, with entities decoded, so "x
    // &lt;y&gt;" reads "x <y>".
    QTest::newRow("a picture from elsewhere shows its alt text")
            << "a<img src=\"http://elsewhere.example/p.jpg\" alt=\"x &lt;y&gt;\">b"
            << QStringLiteral("ax <y>b") << QStringList();
    QTest::newRow("an https picture from elsewhere too")
            << "<img src=\"https://elsewhere.example/p.jpg\">" << QString() << QStringList();
    QTest::newRow("a local file is no picture")
            << "<img src=\"file:///etc/hosts\" alt=\"f\">" << QString() << QStringList();
    QTest::newRow("styles and scripts go")
            << "<style>b {color: red}</style><script>x()</script><b style=\"color:red\">b</b>"
            << QStringLiteral("b") << QStringList();
}

// The description as rich text: the cleaned content in its style, pictures only from the
// service's hosts, named through the picture cache at the width shown.
void tst_Event::descriptionText()
{
    QFETCH(QString, content);
    QFETCH(QString, text);
    QFETCH(QStringList, pictures);
    // The trailing slash is trimmed, so "%1/p/1.jpg" does not gain a double slash.
    QString service = m_server->url(QString()).toString();
    if (service.endsWith('/'))
        service.chop(1);
    EventController *screen
            = open(eventWith({ { "content", QString(content).replace("%1", service) } }));
    const QString html = screen->contentText();
    // The content carries this fixed font, size and line height.
    QVERIFY(html.contains(QStringLiteral("font-family: \"helvetica\"; font-size: 11px; "
                                         "line-height: 19.8px; -qt-line-height-type: minimum;")));
    QTextDocument document;
    document.setHtml(html);
    // Each image becomes an object replacement character in the plain text; removing them leaves
    // only the text to compare.
    QCOMPARE(document.toPlainText().remove(QChar::ObjectReplacementCharacter), text);
    QStringList asked;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QTextImageFormat image = format.toImageFormat();
            const QUrl name(image.name());
            QCOMPARE(name.scheme(), QStringLiteral("image"));
            QCOMPARE(name.host(), QStringLiteral("picture"));
            const QStringList parts = name.path(QUrl::FullyEncoded).split('/');
            // Splitting the path gives an empty part, the width and the URL. Only 3 parts means
            // the URL's own slashes stay percent-encoded.
            QCOMPARE(parts.size(), 3);
            // A size is recorded only when the format sets a width, that is, when the layout size
            // is known before the picture arrives.
            const QString size = image.hasProperty(QTextFormat::ImageWidth)
                    ? QStringLiteral("%1x%2").arg(image.width()).arg(image.height())
                    : QString();
            asked << parts.at(1) + '/' + QUrl::fromPercentEncoding(parts.at(2).toLatin1()) + ' '
                            + size;
        }
    }
    for (QString &picture : pictures)
        picture.replace("%1", service);
    QCOMPARE(asked, pictures);
}

void tst_Event::descriptionLinks_data()
{
    QTest::addColumn<QString>("link");
    // The subject and body are checked only for mail links.
    QTest::addColumn<QString>("opens"); // "web", "mail" or nothing
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    const auto row = [](const char *name, const QString &link, const char *opens,
                        const QString &subject = QString(), const QString &body = QString()) {
        QTest::newRow(name) << link << QString::fromLatin1(opens) << subject << body;
    };
    row("a link", "https://example.com/a?b=1", "web");
    row("a plain http link", "http://example.com/", "web");
    row("a mail address", "mailto:li@velari.com?subject=Hi%20there&body=a%0Ab", "mail", "Hi there",
        "a\nb");
    // A 300-character subject and a 5000-character body are cut to the screen's limits.
    row("a subject and body past their bounds",
        "mailto:li@velari.com?subject=" + QString(300, u'x') + "&body=" + QString(5000, u'y'),
        "mail", QString(EventController::kMaxMailLinkSubject, u'x'),
        QString(EventController::kMaxMailLinkBody, u'y'));
    // A percent-encoded line break in the address gets no composer.
    row("a line break in the address", "mailto:li@velari.com%0ABcc:x@evil.example", "");
    row("no mail address", "mailto:li", "");
    row("a script link", "javascript:alert(1)", "");
    row("a local file", "file:///etc/passwd", "");
    row("a data link", "data:text/html,x", "");
    row("a telephone number", "tel:+8610123", "");
    row("no host", "https:///a", "");
    row("no address", "mailto:", "");
    row("nothing", "", "");
}

// A tapped link: a web page opens in the in-app web screen, a mail address in the mail
// composer with its fields; nothing else is followed.
void tst_Event::descriptionLinks()
{
    QFETCH(QString, link);
    QFETCH(QString, opens);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    // A mail handler exists on the desktop, so a mail link can present the composer.
    m_desktop->addRecordingHandler(QStringLiteral("mailto"));
    EventController *screen = open(eventWith());
    // Links that open nothing must report nothing.
    const int logged = int(VELAnalyticsSDK::sharedInstance().calls().size());
    screen->openLink(link);
    NavigationController *navigation = m_tabs->viewControllers().first();
    if (opens == QLatin1String("web")) {
        // Exactly one web screen, for the link as given.
        QCOMPARE(m_webUrls, QList<QUrl>{ QUrl(link) });
        QVERIFY(navigation->topController() != screen);
        QVERIFY(navigation->topController()->hidesBottomBarWhenPushed());
        QCOMPARE(lastLabel("EventDetailPage"), QStringLiteral("OpenWebLink"));
        return;
    }
    QVERIFY(m_webUrls.isEmpty());
    QCOMPARE(navigation->topController(), screen);
    QCOMPARE(VELAnalyticsSDK::sharedInstance().calls().size(), logged);
    // Rejected links present no modal either.
    if (opens.isEmpty()) {
        QVERIFY(!m_tabs->modalController());
        return;
    }
    QVERIFY(m_tabs->modalController());
    auto *composer
            = qobject_cast<MailComposerController *>(m_tabs->modalController()->rootController());
    QVERIFY(composer);
    // The recipient is the address without the query; the subject and body are decoded, so `%20`
    // is a space and `%0A` a line feed.
    QCOMPARE(composer->recipient(), QStringLiteral("li@velari.com"));
    QCOMPARE(composer->subject(), subject);
    QCOMPARE(composer->body(), body);
}

void tst_Event::shareMenu_data()
{
    QTest::addColumn<bool>("weixin");
    QTest::addColumn<bool>("sms");
    QTest::addColumn<QStringList>("items");
    // The items depend on which desktop handlers exist. The test always adds a mail handler, the
    // WeChat item goes after Sina, and the SMS item goes last.
    QTest::newRow("neither") << false << false
                             << QStringList{ "lsShareByVelari", "lsShareBySina", "lsShareByMail" };
    QTest::newRow("WeChat") << true << false
                            << QStringList{ "lsShareByVelari", "lsShareBySina", "lsShareByWeixin",
                                            "lsShareByMail" };
    QTest::newRow("messages") << false << true
                              << QStringList{ "lsShareByVelari", "lsShareBySina", "lsShareByMail",
                                              "lsShareBySMS" };
    QTest::newRow("both") << true << true
                          << QStringList{ "lsShareByVelari", "lsShareBySina", "lsShareByWeixin",
                                          "lsShareByMail", "lsShareBySMS" };
}

void tst_Event::shareMenu()
{
    QFETCH(bool, weixin);
    QFETCH(bool, sms);
    QFETCH(QStringList, items);
    if (weixin)
        m_desktop->addRecordingHandler(QStringLiteral("weixin"));
    if (sms)
        m_desktop->addRecordingHandler(QStringLiteral("sms"));
    m_desktop->addRecordingHandler(QStringLiteral("mailto"));
    EventController *screen = open(eventWith());
    QCOMPARE(screen->shareMenuItems(), items);

    // Each button does what its item says: the mail and message items present their composers.
    for (const QString &item :
         { QStringLiteral("lsShareByMail"), QStringLiteral("lsShareBySMS") }) {
        // Items not in this row's menu are skipped.
        const int index = int(items.indexOf(item));
        if (index < 0)
            continue;
        screen->showShareMenu();
        VELAlert *sheet = m_tabs->currentAlert();
        QVERIFY(sheet);
        QVERIFY(sheet->isActionSheet());
        // The sheet has one button per item and then Cancel, so Cancel's index equals the item
        // count.
        QCOMPARE(sheet->buttons().size(), items.size() + 1);
        QCOMPARE(sheet->cancelButtonIndex(), items.size());
        sheet->press(index);
        QVERIFY(m_tabs->modalController());
        EVBaseViewController *composer = m_tabs->modalController()->rootController();
        if (item == QLatin1String("lsShareByMail"))
            QVERIFY(qobject_cast<MailComposerController *>(composer));
        else
            QVERIFY(qobject_cast<SMSComposerController *>(composer));
        m_tabs->dismissModal();
    }
    // Cancel does nothing.
    screen->showShareMenu();
    // Presses Cancel, the last button.
    m_tabs->currentAlert()->press(int(items.size()));
    QVERIFY(!m_tabs->modalController());
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(m_tabs->viewControllers().first()->topController(), screen);
}

// Nothing on the desktop takes mail: the item stays, and pressing it says why nothing opens.
void tst_Event::mailWithoutMailApplicationSaysSo()
{
    EventController *screen = open(eventWith());
    const QStringList items = screen->shareMenuItems();
    // No mail handler is added here, yet the item still appears.
    QVERIFY(items.contains("lsShareByMail"));
    screen->showShareMenu();
    m_tabs->currentAlert()->press(int(items.indexOf("lsShareByMail")));
    QVERIFY(!m_tabs->modalController());
    QCOMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Error);
    QCOMPARE(screen->overlayText(), LocalizedStrings::text("lsNoMailApplication"));
    // Shows that the key was translated, not shown as the key itself.
    QVERIFY(screen->overlayText() != QLatin1String("lsNoMailApplication"));
}

void tst_Event::mailAndMessageTexts()
{
    EventController *screen = open(eventWith());
    QCOMPARE(EventController::mailSubject(), QStringLiteral("活动邀请"));
    const QString time = screen->eventHeaderView()->timeText();
    QVERIFY(!time.isEmpty());
    // The mail body has the address, a blank line, the event's web address and the closing line.
    // The SMS body below leaves out the web address and the blank lines.
    QCOMPARE(screen->mailBody(),
             QStringLiteral("Lunaro：“话剧《茶馆》”\n时间：") + time
                     + QStringLiteral("\n地址：首都剧场\n\n网址：https://m.velari.com/event/e7\n\n"
                                      "一起去吧"));
    QCOMPARE(screen->smsBody(),
             QStringLiteral("Lunaro：“话剧《茶馆》”\n时间：") + time
                     + QStringLiteral("\n地址：首都剧场\n一起去吧"));
}

void tst_Event::composerResults_data()
{
    QTest::addColumn<bool>("mail");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("overlay");
    // On failure the composer stays open with the error shown over it. On success it closes and
    // the event screen shows the success overlay. On cancel it closes silently.
    QTest::addColumn<bool>("composerStays");
    // Where the overlay shows: over the composer while it stays, else on the event screen.
    QTest::addColumn<QString>("label");
    using R = ComposeResult;
    using O = EVBaseViewController::OverlayState;
    QTest::newRow("SMS sent") << false << int(R::Sent) << int(O::Success) << false << "SMSSuccess";
    QTest::newRow("SMS failed") << false << int(R::Failed) << int(O::Error) << true << "SMSFail";
    QTest::newRow("SMS cancelled")
            << false << int(R::Cancelled) << int(O::Hidden) << false << QString();
    QTest::newRow("mail sent") << true << int(R::Sent) << int(O::Success) << false << "MailSuccess";
    QTest::newRow("mail failed") << true << int(R::Failed) << int(O::Error) << true << "MailFail";
    QTest::newRow("mail cancelled")
            << true << int(R::Cancelled) << int(O::Hidden) << false << QString();
}

void tst_Event::composerResults()
{
    QFETCH(bool, mail);
    QFETCH(int, result);
    QFETCH(int, overlay);
    QFETCH(bool, composerStays);
    QFETCH(QString, label);
    m_desktop->addRecordingHandler(QStringLiteral("mailto"));
    m_desktop->addRecordingHandler(QStringLiteral("sms"));
    // No album, so no photo request runs beside the composer.
    EventController *screen = open(eventWith({ { "album", QJsonValue() } }));
    const int logged = int(VELAnalyticsSDK::sharedInstance().calls().size());
    if (mail)
        screen->shareByMail();
    else
        screen->shareBySMS();
    QVERIFY(m_tabs->modalController());
    auto *composer
            = qobject_cast<ComposerController *>(m_tabs->modalController()->rootController());
    QVERIFY(composer);
    QCOMPARE(composer->body(), mail ? screen->mailBody() : screen->smsBody());

    // The result is delivered directly, as the composer would report it.
    screen->composerDidFinish(composer, ComposeResult(result));
    QCOMPARE(m_tabs->modalController() != nullptr, composerStays);
    QCOMPARE(int(composerStays ? composer->overlayState() : screen->overlayState()), overlay);
    if (composerStays)
        QCOMPARE(composer->body(), mail ? screen->mailBody() : screen->smsBody());
    if (label.isEmpty())
        QCOMPARE(VELAnalyticsSDK::sharedInstance().calls().size(), logged);
    else
        QCOMPARE(lastLabel("EventSharePage"), label);
}

void tst_Event::weixinRequestAndResponse()
{
    // The recorded handler collects the URLs sent to WeChat.
    const QString handler = m_desktop->addRecordingHandler(QStringLiteral("weixin"));
    QVERIFY(WeixinApi::sharedInstance().registerApp(QStringLiteral("wx0123456789abcdef")));
    EventController *screen = open(eventWith());
    // No request from WeChat has arrived yet, so the WeChat bar is not shown.
    QVERIFY(!screen->isWeixinShareVisible());
    const WeixinMediaMessage message = screen->weixinMessage();
    QCOMPARE(message.title, QStringLiteral("话剧《茶馆》"));
    // The description joins the begin time, address and participant count from the event's fields.
    QCOMPARE(message.description,
             QStringLiteral("开始时间：2026-12-20 19:30:00 / 地点：首都剧场 / 参加人数：12"));
    QCOMPARE(message.webpageUrl, QUrl("https://m.velari.com/event/e7"));
    QVERIFY(!message.thumbnail.isNull());

    // Not asked: a new message to the chats.
    screen->shareByWeixin();
    QTRY_VERIFY(!XdgTree::recorded(handler).isEmpty());
    QVERIFY(XdgTree::recorded(handler).contains("/sendreq"));
    QVERIFY(XdgTree::recorded(handler).contains("scene=0"));
    QCOMPARE(lastLabel("EventSharePage"), QStringLiteral("WeixinReq"));

    // WeChat asks for content: the bar turns into the WeChat bar at once, and the share answers.
    QSignalSpy barChanged(screen, &EventController::buttonBarChanged);
    FlagSetter application;
    // An incoming request URL reaches `FlagSetter`, which sets the flag; the screen reacts to the
    // flag at once.
    QVERIFY(WeixinApi::sharedInstance().handleOpenURL(
            QUrl(QStringLiteral("wx0123456789abcdef://weixin/request?tx=t1")), &application));
    QVERIFY(!barChanged.isEmpty());
    QVERIFY(screen->isWeixinShareVisible());
    // Now the share answers with `/sendresp`, carrying the request's `tx` value.
    screen->shareByWeixin();
    QTRY_VERIFY(XdgTree::recorded(handler).contains("/sendresp"));
    QVERIFY(XdgTree::recorded(handler).contains("tx=t1"));
    QCOMPARE(lastLabel("EventSharePage"), QStringLiteral("WeixinResp"));

    // Going to the background clears the flag and the bar is back. (The screen's own layout may
    // announce its bar meanwhile too.)
    barChanged.clear();
    AppContext::sharedInstance().setIsWeixinReqLaunch(false);
    QVERIFY(!barChanged.isEmpty());
    QVERIFY(!screen->isWeixinShareVisible());
}

void tst_Event::velariShareWaitsForLogin()
{
    EventController *screen = open(eventWith());
    // The count before the share, so exactly one login request can be seen.
    const int asked = EVControllerFactory::sharedInstance().lastLoginRequest().count;
    screen->shareByVelari();
    const auto login = EVControllerFactory::sharedInstance().lastLoginRequest();
    QCOMPARE(login.count, asked + 1);
    // This login returns to the event screen rather than to the hot tab.
    QVERIFY(!login.backToHot);
    QVERIFY(m_opened.isEmpty());
    NotificationCenter::defaultCenter().postNotification(kNotificationLoginFinishedKey);
    QCOMPARE(m_opened, QStringList{ "sharePostController" });
    // The login observer went with it: another login opens nothing more.
    NotificationCenter::defaultCenter().postNotification(kNotificationLoginFinishedKey);
    QCOMPARE(m_opened.size(), 1);
}

void tst_Event::sinaShareWaitsForAuthorization()
{
    EventController *screen = open(eventWith({ { "album", QJsonValue() } }));
    EVControllerFactory &factory = EVControllerFactory::sharedInstance();
    // The Sina composer is registered only for this test and is recorded like the others.
    factory.registerScreen(QStringLiteral("sinaSharePostController"), [this] {
        return new RecordingScreen(&m_opened, QStringLiteral("sinaSharePostController"));
    });
    screen->shareBySinaWeibo();
    // The authorization screen comes first, over the whole window.
    QCOMPARE(m_opened, QStringList{ "authenController" });
    NavigationController *navigation = m_tabs->viewControllers().first();
    QVERIFY(navigation->topController() != screen);
    QVERIFY(navigation->topController()->hidesBottomBarWhenPushed());
    // One observer waits for authorization success.
    QCOMPARE(NotificationCenter::defaultCenter().observerCount(kNotificationAuthenSuccessKey), 1);

    NotificationCenter::defaultCenter().postNotification(kNotificationAuthenSuccessKey);
    QCOMPARE(NotificationCenter::defaultCenter().observerCount(kNotificationAuthenSuccessKey), 0);
    // The observer is removed at once; the composer opens only after the event loop runs, hence
    // the wait below.
    QCOMPARE(m_opened.size(), 1); // the composer comes a moment later
    QTRY_COMPARE(m_opened, (QStringList{ "authenController", "sinaSharePostController" }));

    // With no authorization screen at all, the user is told the account is not linked.
    factory.registerScreen(QStringLiteral("authenController"),
                           []() -> EVBaseViewController * { return nullptr; });
    EventController *other = open(eventWith({ { "album", QJsonValue() } }));
    other->shareBySinaWeibo();
    QCOMPARE(other->overlayState(), EVBaseViewController::OverlayState::Error);
    QCOMPARE(other->overlayText(), QStringLiteral("未绑定"));

    // A bound account goes straight to the composer.
    SinaweiboCredential bound(SinaweiboAuthorization::appKey(),
                              SinaweiboAuthorization::appSecret());
    // A token valid for another day, saved so the next share finds a bound account.
    bound.setAccessToken("token", QDateTime::currentDateTime().addDays(1), "1904178193");
    bound.save();
    m_opened.clear();
    other->shareBySinaWeibo();
    QCOMPARE(m_opened, QStringList{ "sinaSharePostController" });
    // A bound account needs no observer.
    QCOMPARE(NotificationCenter::defaultCenter().observerCount(kNotificationAuthenSuccessKey), 0);

    // The Weibo application's answers: a bound account opens the composer, a refusal is told.
    m_opened.clear();
    // The Weibo application's success goes straight to the composer.
    other->authorizationDidFinish(nullptr);
    QCOMPARE(m_opened, QStringList{ "sinaSharePostController" });
    other->authorizationDidFailWithError(
            nullptr, VELError{ EVBaseViewController::kSinaErrorDomain, 21327, {} });
    QCOMPARE(other->overlayText(), LocalizedStrings::text("lsSinaweiboKeyExpired"));
    QVERIFY(!SinaweiboAuthorization::storedCredential().isExisted());
}

void tst_Event::notificationsShowTheirOverlays()
{
    EventController *screen = open(eventWith());
    // The first photo request completes first, so the photo reload below is the second request.
    QTRY_COMPARE(photoRequests(), 1);
    QTRY_VERIFY(!screen->isPhotoCountHidden());
    // A posted share shows the success overlay at once.
    NotificationCenter::defaultCenter().postNotification(kNotificationPostShareKey);
    QCOMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Success);
    QCOMPARE(screen->overlayText(), QStringLiteral("分享成功"));
    // A posted photo shows its own text and reloads the first page.
    NotificationCenter::defaultCenter().postNotification(kNotificationPostPhotoKey);
    QCOMPARE(screen->overlayText(), QStringLiteral("照片已上传"));
    // A new photo: the first page again.
    QTRY_COMPARE(photoRequests(), 2);
    const QUrlQuery reload(QString::fromLatin1(m_server->requests().constLast().query()));
    // The reload carries no `start`: it is a fresh first page, not the next page.
    QVERIFY(!reload.hasQueryItem("start"));
}

// Creates the application object and runs every private slot in turn. The moc include is needed
// because the `Q_OBJECT` class is declared in this source file.
QTEST_MAIN(tst_Event)
#include "tst_event.moc"
