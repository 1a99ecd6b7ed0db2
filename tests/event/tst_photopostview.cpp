#include "../discovery/ViewTestSupport.h"
#include "QuickItems.h"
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
#include "theme/VELSkin.h"
#include "theme/VELSkinKeys.h"

#include <QImage>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>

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
    void tap(const QQuickItem *item) { clickCentre(m_window.get(), item); }
    bool waitForTheStacks() const
    {
        return QTest::qWaitFor([this] {
            return !findItem(m_window->contentItem(), [](QQuickItem *item) {
                return item->inherits("QQuickStackView") && item->property("busy").toBool();
            });
        });
    }

    QTemporaryDir m_pictures;
    StandIn m_service;
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TabBarController> m_tabs;
    std::unique_ptr<QQuickView> m_window;
    QList<QQmlError> m_warnings;
    VELDefaultSkin m_skin;
};

void tst_PhotoPostView::initTestCase()
{
    qputenv("VELARI_PICTURES", m_pictures.path().toLocal8Bit());
    QVERIFY2(m_service.start(), qPrintable(m_service.errorOutput()));
    m_home = std::make_unique<TestHome>();
    m_service.configureClient();
    EVBaseViewController::setSkin(&m_skin);
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    EVControllerFactory &factory = EVControllerFactory::sharedInstance();
    factory.registerScreen(QStringLiteral("eventController"), [] { return new EventController; });
    m_tabs = std::make_unique<TabBarController>(QList<TabBarController::Tab>{
            { new EVBaseViewController, "A", kImageTabbarHotKey },
            { new EVBaseViewController, "B", kImageTabbarCategoryKey } });
    factory.setTabBarController(m_tabs.get());
    m_window = std::make_unique<QQuickView>();
    QVERIFY(showView(*m_window, QUrl(QStringLiteral("qrc:/Velari/Shell/TabsView.qml")),
                     { { QStringLiteral("tabs"), QVariant::fromValue(m_tabs.get()) } }, m_warnings,
                     QSize(320, 568)));
}

void tst_PhotoPostView::cleanup()
{
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

// A participant clicks the add-photo item, picks a picture from the folder the picker opens on,
// types a text and clicks post: the album has the photo, and the event screen says so.
void tst_PhotoPostView::photoFromTheStripToTheAlbum()
{
    const VELEventPtr event = m_service.sampleParticipatedEvent();
    QVERIFY(event);
    QVERIFY(!event->albumId().isEmpty());
    QImage picture(1200, 900, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    const QString file = m_pictures.filePath(QStringLiteral("stage.jpg"));
    QVERIFY(picture.save(file));

    auto *screen = qobject_cast<EventController *>(
            EVControllerFactory::sharedInstance().eventControllerWithEvent(event));
    m_tabs->viewControllers().first()->push(screen, false);
    QVERIFY(waitForTheStacks());
    QQuickItem *strip = findItemNamed(m_window->contentItem(), QStringLiteral("photoStrip"));
    QVERIFY(strip);
    QTRY_VERIFY(strip->property("count").toInt() > 0);
    QQuickItem *addPhoto = findItemNamed(strip, QStringLiteral("stripItem0"));
    QVERIFY(addPhoto);
    tap(addPhoto);

    QTRY_VERIFY(m_tabs->modalController());
    auto *picker
            = qobject_cast<VELImagePickerController *>(m_tabs->modalController()->rootController());
    QVERIFY(picker);
    QObject *dialog = nullptr;
    QTRY_VERIFY(findItem(m_window->contentItem(), [&dialog](QQuickItem *item) {
        dialog = item->findChild<QObject *>(QStringLiteral("libraryDialog"),
                                            Qt::FindDirectChildrenOnly);
        return dialog != nullptr;
    }));
    QTRY_VERIFY(dialog->property("visible").toBool());
    QCOMPARE(dialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(m_pictures.path()));
    // The desktop's dialog lists the folder: click the picture, then open it.
    const auto shownButton = [this](const QString &text) {
        return findItem(m_window->contentItem(), [&text](QQuickItem *item) {
            return item->inherits("QQuickAbstractButton") && item->isVisible()
                    && item->property("text").toString() == text;
        });
    };
    const auto fileName = [this] {
        return findItem(m_window->contentItem(), [](QQuickItem *item) {
            return item->isVisible() && item->property("text").toString() == u"stage.jpg";
        });
    };
    QTRY_VERIFY(fileName());
    tap(fileName());
    QTRY_COMPARE(dialog->property("selectedFile").toUrl(), QUrl::fromLocalFile(file));
    QQuickItem *open = shownButton(QStringLiteral("Open"));
    QVERIFY(open);
    tap(open);

    QTRY_COMPARE(m_tabs->modalController(), PhotoPostController::sharedContainer());
    QVERIFY(waitForTheStacks());
    QQuickItem *text = findItemNamed(m_window->contentItem(), QStringLiteral("postText"));
    QVERIFY(text);
    tap(text);
    QTRY_VERIFY(text->hasActiveFocus());
    for (const char key : QByteArray("front row"))
        QTest::keyClick(m_window.get(), key);
    QCOMPARE(PhotoPostController::sharedController()->text(), QStringLiteral("front row"));
    QQuickItem *post = findItemNamed(
            screenFrame(m_window->contentItem(), PhotoPostController::sharedController()),
            QStringLiteral("rightBarButton"));
    QVERIFY(post);
    tap(post);

    QTRY_VERIFY_WITH_TIMEOUT(!m_tabs->modalController(), 15000);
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
