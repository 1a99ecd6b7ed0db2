#include "../discovery/TabsWindow.h"
#include "StandIn.h"
#include "TestHome.h"
#include "WebEngineTest.h"
#include "api/VELPhotoArray.h"
#include "api/VelariQueryPhoto.h"
#include "event/EventController.h"
#include "event/PhotoPostController.h"
#include "platform/LocalizedStrings.h"
#include "platform/Reachability.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/TabBarController.h"
#include "shell/VELImagePickerController.h"
#include "theme/VELSkinKeys.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>

// Links the statically built QML modules into the test binary so the window's QML can import them.
Q_IMPORT_QML_PLUGIN(Velari_DiscoveryPlugin)
Q_IMPORT_QML_PLUGIN(Velari_EventPlugin)
Q_IMPORT_QML_PLUGIN(Velari_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velari_StoragePlugin)

// An upload from the event screen in the application's tab view, in a real window against the
// service stand-in, driven with the mouse and the keyboard.
class tst_PhotoPostView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void photoFromTheStripToTheAlbum();

private:
    QTemporaryDir m_pictures;
    StandIn m_service;
    std::unique_ptr<TestHome> m_home;
    TabsWindow m_window;
};

void tst_PhotoPostView::initTestCase()
{
    // Set before any picker exists, so the library dialog opens on this temporary folder, as
    // checked after the tap.
    qputenv("VELARI_PICTURES", m_pictures.path().toLocal8Bit());
    // On failure, the service's error output becomes the failure message.
    QVERIFY2(m_service.start(), qPrintable(m_service.errorOutput()));
    m_home = std::make_unique<TestHome>();
    m_service.configureClient();
    // Pins the reported connection to WiFi so the post does not depend on the machine's network
    // state.
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    EVControllerFactory &factory = EVControllerFactory::sharedInstance();
    factory.registerScreen(QStringLiteral("eventController"), [] { return new EventController; });
    QVERIFY(m_window.show({ { new EVBaseViewController, "A", kImageTabbarHotKey },
                            { new EVBaseViewController, "B", kImageTabbarCategoryKey } }));
}

void tst_PhotoPostView::cleanup()
{
    // Runs after each test function, so a QML warning from any step fails that test with the first
    // warning as its message.
    QVERIFY2(m_window.firstWarning().isEmpty(), qPrintable(m_window.firstWarning()));
}

// A participant clicks the add-photo item, picks a picture from the folder the picker opens on,
// types a text and clicks post: the album has the photo, and the event screen says so.
void tst_PhotoPostView::photoFromTheStripToTheAlbum()
{
    const VELEventPtr event = m_service.sampleParticipatedEvent();
    QVERIFY(event);
    // The post is checked through the event's photos, so the sample event must carry an album.
    QVERIFY(!event->albumId().isEmpty());
    // A 1200x900 image is stored scaled by 0.375, giving 450x337.5, which rounds to the 450x338
    // compared at the end.
    QImage picture(1200, 900, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    const QString file = m_pictures.filePath(QStringLiteral("stage.jpg"));
    QVERIFY(picture.save(file));

    auto *screen = qobject_cast<EventController *>(
            EVControllerFactory::sharedInstance().eventControllerWithEvent(event));
    m_window.tabs()->viewControllers().first()->push(screen, false);
    QVERIFY(m_window.waitForTheStacks());
    QQuickItem *strip = m_window.named(QStringLiteral("photoStrip"));
    QVERIFY(strip);
    // The strip fills asynchronously; item 0 is the add-photo item, so the strip must have at
    // least one entry before it is tapped.
    QTRY_VERIFY(strip->property("count").toInt() > 0);
    QQuickItem *addPhoto = findItemNamed(strip, QStringLiteral("stripItem0"));
    QVERIFY(addPhoto);
    m_window.tap(addPhoto);

    QTRY_VERIFY(m_window.tabs()->modalController());
    auto *picker = qobject_cast<VELImagePickerController *>(
            m_window.tabs()->modalController()->rootController());
    QVERIFY(picker);
    QObject *dialog = nullptr;
    // The dialog is a plain QObject child of some item rather than a visible item, so each
    // candidate item's direct children are searched and the match is captured by reference.
    QTRY_VERIFY(findItem(m_window.window()->contentItem(), [&dialog](QQuickItem *item) {
        dialog = item->findChild<QObject *>(QStringLiteral("libraryDialog"),
                                            Qt::FindDirectChildrenOnly);
        return dialog != nullptr;
    }));
    QTRY_VERIFY(dialog->property("visible").toBool());
    QCOMPARE(dialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(m_pictures.path()));
    // The desktop's dialog lists the folder: click the picture, then open it.
    const auto shownButton = [this](const QString &text) {
        return findItem(m_window.window()->contentItem(), [&text](QQuickItem *item) {
            return item->inherits("QQuickAbstractButton") && item->isVisible()
                    && item->property("text").toString() == text;
        });
    };
    const auto fileName = [this] {
        return findItem(m_window.window()->contentItem(), [](QQuickItem *item) {
            return item->isVisible() && item->property("text").toString() == u"stage.jpg";
        });
    };
    QTRY_VERIFY(fileName());
    m_window.tap(fileName());
    // Waits until the tap registers as the selection; tapping Open earlier would submit nothing.
    QTRY_COMPARE(dialog->property("selectedFile").toUrl(), QUrl::fromLocalFile(file));
    QQuickItem *open = shownButton(QStringLiteral("Open"));
    QVERIFY(open);
    m_window.tap(open);

    // Opening the file replaces the picker with the shared photo post container as the modal.
    QTRY_COMPARE(m_window.tabs()->modalController(), PhotoPostController::sharedContainer());
    QVERIFY(m_window.waitForTheStacks());
    QQuickItem *text = m_window.named(QStringLiteral("postText"));
    QVERIFY(text);
    m_window.tap(text);
    QTRY_VERIFY(text->hasActiveFocus());
    // The QByteArray excludes the terminating null, so exactly the nine characters are sent as key
    // clicks to the focused field.
    for (const char key : QByteArray("front row"))
        QTest::keyClick(m_window.window(), key);
    QCOMPARE(PhotoPostController::sharedController()->text(), QStringLiteral("front row"));
    // The search is limited to the post screen's frame so a right bar button on another screen
    // cannot match.
    QQuickItem *post = findItemNamed(
            screenFrame(m_window.window()->contentItem(), PhotoPostController::sharedController()),
            QStringLiteral("rightBarButton"));
    QVERIFY(post);
    m_window.tap(post);

    // The modal closes only after the upload round trip, hence the 15 second timeout.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window.tabs()->modalController(), 15000);
    QTRY_COMPARE(screen->overlayText(), LocalizedStrings::text("lsPostPhotoSuccess"));
    const auto photos = VELObject::objectWithString<VELPhotoArray>(
            StandIn::get(VelariQueryPhoto::queryForPhotosByEventId(event->identifier(), {}))
                    ->responseString());
    QVERIFY(photos && photos->count() > 0);
    const auto first = photos->objectArray().first();
    QCOMPARE(first->desc(), QStringLiteral("front row"));
    QCOMPARE(first->imageSize(), QSizeF(450, 338));
    // The strip shows it first, after the add-photo item.
    QTRY_COMPARE(screen->dataSource()->index(1).data(EventPhotosDataSource::IconUrlRole).toString(),
                 first->icon());
}

VELARI_WEBENGINE_TEST_MAIN(tst_PhotoPostView)
#include "tst_photopostview.moc"
