/*
 * Exercises the start-up advertisement flow from stored record to closed splash. Each test writes
 * one advertisement and a red picture into the offline file store, lets VELSplashProvider::create
 * pick it up, shows it, then steps time by hand through Animator. Checks read the shared
 * VELAdvertiseCenter's recorded actions, the controller the provider exposes, and QDesktopServices
 * URL handlers that capture what would reach the system. init recreates the TestHome, turns on
 * manual animation and forces Wi-Fi before every test, and cleanup flushes pending animations
 * before undoing that. The last data-driven test loads the QML splash window and fails on any QML
 * warning.
 */
#include "TestHome.h"
#include "advertising/AdvertisementImageProvider.h"
#include "advertising/VELAdvertiseCenter.h"
#include "advertising/VELCommercialViewController.h"
#include "advertising/VELPromotionViewController.h"
#include "advertising/VELSplashProvider.h"
#include "foundation/VELLogger.h"
#include "platform/Reachability.h"
#include "shell/Animator.h"
#include "storage/VELFileManager.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// Imports the statically linked advertising QML plugin so viewsLoadWithoutWarnings can load the
// splash window's module.
Q_IMPORT_QML_PLUGIN(Velari_AdvertisingPlugin)

namespace {

// Receives the URLs handed to the system.
class Browser : public QObject
{
    Q_OBJECT
public:
    // URLs are appended in arrival order, so comparing the whole list catches both missing and
    // extra openings.
    QList<QUrl> opened;
public slots:
    // QDesktopServices::setUrlHandler calls a slot by name with the URL, so this must stay a slot
    // called open taking one QUrl.
    void open(const QUrl &url) { opened << url; }
};

// Stores one start-up advertisement with its picture, as a synchronisation would.
void storeAdvertisement(QJsonObject ad)
{
    // These keys are inserted after the caller's, so every test's advertisement gets id "a" and
    // the splash place whatever the caller passed.
    ad.insert("ad_id", "a");
    ad.insert("ad_place", "splash_screen");
    ad.insert("ad_content_url", "http://127.0.0.1:1/a.png");
    VELFileManager &store = VELFileManager::shareOfflineFileInstance();
    // The advertisement is stored as a one-element JSON array whose object carries it under a
    // "dictionary" key.
    store.writeData(QJsonDocument(QJsonArray{ QJsonObject{ { "dictionary", ad } } }).toJson(),
                    "advertise/advertisements.data");
    // A solid red 64 by 64 picture; viewsLoadWithoutWarnings later samples the grabbed window for
    // red to prove the image filled its frame.
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Parent directories are made first so writing the PNG to imagePath("a") has a folder to land
    // in.
    store.createParentDirectoriesAtPath(VELAdvertiseCenter::imagePath("a"));
    store.writeData(png, VELAdvertiseCenter::imagePath("a"));
}

// The actions recorded so far, in order.
QList<int> actions()
{
    QList<int> recorded;
    // Keeps the center's order, so comparisons check the sequence of actions as well as their
    // count.
    for (const VELADRecord &record : VELAdvertiseCenter::sharedCenter().allADRecords())
        recorded << record.actionType();
    return recorded;
}

} // namespace

class tst_Splash : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void duration_data();
    void duration();
    void noAdvertisementNoProvider();
    void showsForItsDurationThenFades();
    void secondShowAndLateClosesAreRefused();
    void commercialWithoutButtonOnlyClosesByItself();
    void commercialButtonAsksTheHandler();
    void promotionThatCannotBeClicked();
    void promotionOpensItsPageAndStays();
    void onlyWebRedirectsReachTheSystem_data();
    void onlyWebRedirectsReachTheSystem();
    void viewsLoadWithoutWarnings_data();
    void viewsLoadWithoutWarnings();

private:
    VELSplashProvider *shown(const QJsonObject &ad);
    // Recreated in init and destroyed in cleanup, so each test starts from a fresh TestHome.
    std::unique_ptr<TestHome> m_home;
};

void tst_Splash::init()
{
    m_home = std::make_unique<TestHome>();
    // In manual mode tests step timers with runNext and runAll instead of waiting; runNext returns
    // the delay it skipped, e.g. 4500 for a 4.5 s advertisement.
    Animator::setManual(true);
    // With Wi-Fi forced, an advertisement limited to wifi_connected stays eligible unless a test
    // switches to WWAN, as noAdvertisementNoProvider does.
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
}

void tst_Splash::cleanup()
{
    // Everything still pending runs before manual mode ends, so timers queued by one test cannot
    // fire during the next.
    Animator::runAll();
    Animator::setManual(false);
    m_home.reset();
}

// Returns null without showing when create finds no eligible advertisement, so callers that
// dereference rely on the stored ad being eligible.
VELSplashProvider *tst_Splash::shown(const QJsonObject &ad)
{
    storeAdvertisement(ad);
    VELSplashProvider *provider = VELSplashProvider::create();
    if (provider)
        provider->show();
    return provider;
}

void tst_Splash::duration_data()
{
    // The rows fix the conversion: zero and negative fall back to 3.0 s, 4500 ms becomes 4.5 s,
    // and 60000 ms is capped at 10.0 s.
    QTest::addColumn<int>("milliseconds");
    QTest::addColumn<double>("seconds");
    QTest::newRow("none") << 0 << 3.0;
    QTest::newRow("negative") << -500 << 3.0;
    QTest::newRow("4.5 s") << 4500 << 4.5;
    QTest::newRow("a minute") << 60000 << 10.0;
}

void tst_Splash::duration()
{
    QFETCH(int, milliseconds);
    QTEST(VELSplashProvider::durationOf(
                  VELAdvertisement(QJsonObject{ { "ad_duration", milliseconds } })),
          "seconds");
}

void tst_Splash::noAdvertisementNoProvider()
{
    // With nothing stored create gives null; afterwards a Wi-Fi-only ad is stored but the
    // connection is switched to mobile data, which must also give null.
    QVERIFY(!VELSplashProvider::create());
    storeAdvertisement({ { "ad_type", "normal" }, { "conn_type", "wifi_connected" } });
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWWAN);
    QVERIFY(!VELSplashProvider::create());
}

void tst_Splash::showsForItsDurationThenFades()
{
    bool appeared = false;
    bool disappeared = false;
    storeAdvertisement(
            { { "ad_type", "normal" }, { "ad_duration", 4500 }, { "ad_background", "#102030" } });
    // QPointer lets the end of the test see the provider deleted, where a raw pointer would
    // dangle.
    QPointer<VELSplashProvider> provider = VELSplashProvider::create();
    QVERIFY(provider);
    // The appear callback is expected to have run by the time presentOnView returns.
    provider->presentOnView(
            nullptr, [&] { appeared = true; }, [&] { disappeared = true; });
    QVERIFY(appeared);
    QVERIFY(provider->isWindowShown());
    QCOMPARE(SplashPresenter::instance().provider(), provider.data());
    QVERIFY(qobject_cast<VELCommercialViewController *>(provider->controller()));
    // The "#102030" background string is expected as red 0x10, green 0x20, blue 0x30.
    QCOMPARE(provider->controller()->backgroundColor(), QColor(0x10, 0x20, 0x30));
    QCOMPARE(actions(), QList<int>{ VELADRecord::Impression });

    // The first pending timer is the 4500 ms display; firing it starts the fade and records
    // AutoClosed, but the disappear callback waits for the fade animation run next.
    QCOMPARE(Animator::runNext(), qint64(4500));
    QVERIFY(provider->isFading());
    QCOMPARE(actions(), (QList<int>{ VELADRecord::Impression, VELADRecord::AutoClosed }));
    QVERIFY(!disappeared);
    Animator::runNext();
    QVERIFY(disappeared);
    QVERIFY(!SplashPresenter::instance().provider());
    // The provider goes with its splash.
    QTRY_VERIFY(!provider);
}

void tst_Splash::secondShowAndLateClosesAreRefused()
{
    VELSplashProvider *provider = shown({ { "ad_type", "normal" } });
    QVERIFY(provider);
    // A second show on the same provider must not record another impression.
    provider->show();
    QCOMPARE(actions().size(), 1);
    Animator::runNext(); // the time is up: fading
    // A dismissal asked for after fading began queues nothing new: only the fade stays pending and
    // no further action is recorded.
    provider->splashViewControllerShouldBeDismissed(provider->controller());
    QCOMPARE(Animator::pendingCount(), 1);
    Animator::runAll();
    QCOMPARE(actions(), (QList<int>{ VELADRecord::Impression, VELADRecord::AutoClosed }));
}

void tst_Splash::commercialWithoutButtonOnlyClosesByItself()
{
    // Clickable with an app redirect but no button text: no action button, the image takes the
    // full 320 by 568 frame, and the default flag is green.
    VELSplashProvider *provider = shown({ { "ad_type", "normal" },
                                          { "is_clickable", 1 },
                                          { "app_redirect_url", "velari://event?id=1" } });
    VELADSplashViewController *screen = provider->controller();
    QVERIFY(!screen->actionButtonVisible());
    QCOMPARE(screen->imageFrame(), QRectF(0, 0, 320, 568));
    QCOMPARE(screen->imageSource(), QUrl("image://advertisement/a"));
    QVERIFY(qobject_cast<VELCommercialViewController *>(screen)->flagImage().toString().endsWith(
            "ad_flag_green.svg"));
}

void tst_Splash::commercialButtonAsksTheHandler()
{
    storeAdvertisement({ { "ad_type", "normal" },
                         { "is_clickable", 1 },
                         { "redirect_button_text", "Go" },
                         { "app_redirect_url", "velari://event?id=1" } });
    VELSplashProvider *provider = VELSplashProvider::create();
    bool answer = false;
    int asked = 0;
    // The handler's return decides the tap: false keeps the splash and records nothing, true
    // records Clicked and starts the fade.
    provider->setAppRedirectHandler([&](const VELAdvertisement &) {
        ++asked;
        return answer;
    });
    // Style 1 switches the flag picture from green to blue.
    provider->setADFlagStyle(1);
    provider->show();
    auto *screen = qobject_cast<VELCommercialViewController *>(provider->controller());
    QVERIFY(screen->actionButtonVisible());
    QCOMPARE(screen->actionButtonTitle(), QStringLiteral("Go"));
    // The button is 240 wide at x 40 and 36 high, sitting 30 above the bottom of 568, so its top
    // is 568 - 30 - 36 = 502.
    QCOMPARE(screen->actionButtonFrame(), QRectF(40, 568 - 30 - 36, 240, 36));
    QVERIFY(screen->flagImage().toString().endsWith("ad_flag_blue.svg"));

    screen->actionTapped();
    QCOMPARE(asked, 1);
    QCOMPARE(actions(), QList<int>{ VELADRecord::Impression });
    QVERIFY(!provider->isFading());

    answer = true;
    screen->actionTapped();
    QCOMPARE(actions(), (QList<int>{ VELADRecord::Impression, VELADRecord::Clicked }));
    QVERIFY(provider->isFading());
    // The automatic close was cancelled: nothing more is recorded.
    Animator::runAll();
    QCOMPARE(actions().size(), 2);
}

void tst_Splash::promotionThatCannotBeClicked()
{
    // A non-clickable promotion ignores action taps, while the close button still records Closed
    // and fades.
    VELSplashProvider *provider = shown({ { "ad_type", "promote" },
                                          { "is_clickable", 0 },
                                          { "promote_app_info",
                                            QJsonObject{ { "bundle", "b" },
                                                         { "name", "n" },
                                                         { "scheme", "velarix" },
                                                         { "slogan", "Try it" } } } });
    auto *screen = qobject_cast<VELPromotionViewController *>(provider->controller());
    QVERIFY(screen);
    // The square 320 image starts at y 68; the button sits below it at 396, that is 68 + 320 + 8.
    QCOMPARE(screen->imageFrame(), QRectF(0, 68, 320, 320));
    QCOMPARE(screen->closeButtonFrame(), QRectF(272, 28, 40, 32));
    QCOMPARE(screen->actionButtonFrame(), QRectF(40, 396, 240, 36));
    QCOMPARE(screen->actionButtonTitle(), QStringLiteral("Try it"));

    screen->actionTapped();
    QCOMPARE(actions(), QList<int>{ VELADRecord::Impression });
    screen->closeTapped();
    QVERIFY(provider->isFading());
    QCOMPARE(actions(), (QList<int>{ VELADRecord::Impression, VELADRecord::Closed }));
    Animator::runAll();
    QCOMPARE(actions().size(), 2);
}

void tst_Splash::promotionOpensItsPageAndStays()
{
    Browser browser;
    // Routes http to the Browser so no real browser opens; the handler is removed straight after
    // the tap.
    QDesktopServices::setUrlHandler("http", &browser, "open");
    VELSplashProvider *provider
            = shown({ { "ad_type", "promote" },
                      { "is_clickable", 1 },
                      { "ad_duration", 5000 },
                      { "ad_redirect_url", "http://www.velari.com/apps/tickets" },
                      { "promote_app_info",
                        QJsonObject{ { "bundle", "b" },
                                     { "name", "n" },
                                     { "scheme", "velarix" },
                                     { "appstore_id", "" } } } });
    provider->controller()->actionTapped();
    QDesktopServices::unsetUrlHandler("http");
    QCOMPARE(browser.opened, QList<QUrl>{ QUrl("http://www.velari.com/apps/tickets") });
    QCOMPARE(actions(), (QList<int>{ VELADRecord::Impression, VELADRecord::Clicked }));
    // Opening the page neither closes the splash nor cancels its 5000 ms timer, which still ends
    // with AutoClosed.
    QVERIFY(!provider->isFading());
    QCOMPARE(Animator::runNext(), qint64(5000));
    QCOMPARE(actions().last(), int(VELADRecord::AutoClosed));
}

void tst_Splash::onlyWebRedirectsReachTheSystem_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opened");
    // Only http and https with a host, in any letter case, are expected to open; file, javascript,
    // the app's own scheme, network shares, host-less, scheme-less and empty URLs must not.
    QTest::newRow("http") << "http://www.velari.com/apps/tickets?from=splash" << true;
    QTest::newRow("https") << "https://www.velari.com/apps/tickets" << true;
    QTest::newRow("upper-case scheme") << "HTTPS://www.velari.com/apps" << true;
    QTest::newRow("local file") << "file:///etc/passwd?secret=1" << false;
    QTest::newRow("script") << "javascript:alert(document.cookie)" << false;
    QTest::newRow("own scheme") << "velari://event?id=1&secret=1" << false;
    QTest::newRow("network share") << "smb://files.example/share?secret=1" << false;
    QTest::newRow("web without host") << "http:apps/tickets" << false;
    QTest::newRow("no scheme") << "www.velari.com/apps/tickets" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_Splash::onlyWebRedirectsReachTheSystem()
{
    QFETCH(QString, url);
    QFETCH(bool, opened);
    Browser browser;
    // Every scheme used by the rows, the empty one included, is captured, so a URL that slips
    // through is recorded here instead of launched.
    const QStringList schemes{ "http", "https", "file", "javascript", "velari", "smb", "" };
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &browser, "open");
    QTemporaryDir logs;
    const QString log = logs.filePath("redirect.log");
    // The logger also writes to a temporary file so the test can read back what a refusal logged.
    VELLogger::sharedLogger().addFileWithPath(log);
    VELSplashProvider *provider = shown(
            { { "ad_type", "promote" },
              { "is_clickable", 1 },
              { "ad_redirect_url", url },
              { "promote_app_info",
                QJsonObject{ { "bundle", "b" }, { "name", "n" }, { "scheme", "velarix" } } } });
    QVERIFY(provider);
    provider->controller()->actionTapped();
    VELLogger::sharedLogger().removeFileWithPath(log);
    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);

    QCOMPARE(browser.opened, opened ? QList<QUrl>{ QUrl(url) } : QList<QUrl>());
    // The tap counts either way; a refusal is logged, without what the query carried.
    QCOMPARE(actions(), (QList<int>{ VELADRecord::Impression, VELADRecord::Clicked }));
    QFile written(log);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray lines = written.readAll();
    QCOMPARE(lines.contains("Refused to open"), !opened);
    // Query text marked "secret" must never reach the log; the log is printed if it does.
    QVERIFY2(!lines.contains("secret"), lines.constData());
}

void tst_Splash::viewsLoadWithoutWarnings_data()
{
    QTest::addColumn<QJsonObject>("ad");
    QTest::newRow("ordinary") << QJsonObject{ { "ad_type", "normal" },
                                              { "redirect_button_text", "Go" },
                                              { "app_redirect_url", "velari://event?id=1" } };
    QTest::newRow("promotion") << QJsonObject{ { "ad_type", "promote" },
                                               { "promote_app_info",
                                                 QJsonObject{ { "bundle", "b" },
                                                              { "name", "n" },
                                                              { "scheme", "velarix" },
                                                              { "slogan", "Try" } } } };
}

void tst_Splash::viewsLoadWithoutWarnings()
{
    QFETCH(QJsonObject, ad);
    VELSplashProvider *provider = shown(ad);
    QQmlEngine engine;
    // The qrc:/ import path lets the engine find the advertising QML module inside the resources.
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.addImageProvider(QStringLiteral("advertisement"), new AdvertisementImageProvider);
    QList<QQmlError> warnings;
    connect(&engine, &QQmlEngine::warnings, this,
            [&](const QList<QQmlError> &list) { warnings << list; });
    QQmlComponent component(&engine,
                            QUrl(QStringLiteral("qrc:/Velari/Advertising/SplashWindow.qml")));
    // The window is declared after the engine, so it is destroyed before the engine it was created
    // by.
    std::unique_ptr<QObject> window(component.createWithInitialProperties(
            { { "provider", QVariant::fromValue(provider) } }));
    QVERIFY2(window, qPrintable(component.errorString()));
    auto *quickWindow = qobject_cast<QQuickWindow *>(window.get());
    QVERIFY(quickWindow && quickWindow->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(quickWindow));
    // The picture fills the place the screen gives it.
    const QImage frame = quickWindow->grabWindow();
    // Samples x 160 at the vertical centre of the controller's imageFrame, which must show the
    // stored red picture.
    QCOMPARE(frame.pixelColor(160, provider->controller()->imageFrame().center().y()),
             QColor(Qt::red));
    // Closing and fading run before the warning check, so warnings they raise also fail the test.
    Animator::runAll(); // closes and fades
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.value(0).toString()));
}

QTEST_MAIN(tst_Splash)
#include "tst_splash.moc"
