/*
 * Runs one shared photo-posting screen: the user picks a picture, it is decoded off the main
 * thread, shown with a text field in a modal stack, uploaded to the event's album, and then
 * optionally announced on Weibo. The screen is the root of a single navigation stack, kept in a
 * function-local pointer and built on first use, so every static entry point reaches the same
 * instance. Picking runs launchPicker, imagePickerDidPick, pictureRead, then showModal; posting
 * runs post, uploaded, then dismiss. m_request is the upload in flight and also keeps a second
 * post from starting; dismiss cancels it so a late answer cannot act on a later showing.
 */
#include "PhotoPostController.h"

#include "api/VELPhoto.h"
#include "api/VELService.h"
#include "api/VelariQueryPhoto.h"
#include "platform/LocalizedStrings.h"
#include "platform/NotificationCenter.h"
#include "sharing/SinaweiboAuthorization.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/NotificationNames.h"
#include "shell/TabBarController.h"
#include "shell/VELAlert.h"
#include "stat/VELEventLogger.h"
#include "theme/VELSkinKeys.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

namespace {

// A QPointer, so once the stack is destroyed with its owner the next sharedContainer() call builds
// a new one.
QPointer<NavigationController> &container()
{
    static QPointer<NavigationController> kept;
    return kept;
}

TabBarController *tabs()
{
    return EVControllerFactory::sharedInstance().tabBarController();
}

// Whether the stack shows over everything with this screen at its root.
bool isTopModal(const EVBaseViewController *root)
{
    // Compares only the modal stack's root, so a picture viewer pushed over this screen still
    // counts as this screen's stack.
    TabBarController *parent = tabs();
    return parent && parent->modalController()
            && parent->modalController()->rootController() == root;
}

} // namespace

PhotoPostController::PhotoPostController(QObject *parent)
    : EVBaseViewController(QUrl(QStringLiteral("qrc:/Velari/Event/PhotoPostView.qml")), parent)
{
    setTitle(LocalizedStrings::text("lsPostPhoto"));
    setTitleViewSource(QUrl(QStringLiteral("qrc:/Velari/Event/PhotoPostTitle.qml")));
    addLeftButtonWithImage(kImageNavbarCancelButtonKey, [this] { dismiss(); });
    addRightButtonWithImage(kImageNavbarPostButtonKey, [this] { post(); });
}

// The upload's callbacks capture this, so a running upload is cancelled along with the screen.
PhotoPostController::~PhotoPostController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    if (m_request)
        m_request->cancel();
}

PhotoPostController *PhotoPostController::sharedController()
{
    // Goes through sharedContainer, so the first call also creates the stack and the screen.
    return qobject_cast<PhotoPostController *>(sharedContainer()->rootController());
}

NavigationController *PhotoPostController::sharedContainer()
{
    QPointer<NavigationController> &kept = container();
    if (!kept) {
        // It lasts as long as the window's tabs (or the application when there are none).
        QObject *owner = tabs() ? static_cast<QObject *>(tabs()) : QCoreApplication::instance();
        kept = new NavigationController(new PhotoPostController, owner);
    }
    return kept;
}

bool PhotoPostController::isShown()
{
    // Checks container() first, since sharedController() would build the stack just to answer no.
    return container() && sharedController()->isViewVisible();
}

QStringList PhotoPostController::texts()
{
    return { LocalizedStrings::text("lsPostPhoto"),
             LocalizedStrings::text("lsShareToSinaSameTime") };
}

void PhotoPostController::showImagePickerWithEvent(const VELEventPtr &event)
{
    PhotoPostController *screen = sharedController();
    screen->setEvent(event);
    // The screen itself is not presented here; pictureRead shows it once a picture has been read.
    screen->launchPicker(VELImagePickerController::preferredSourceType());
}

void PhotoPostController::showModal(TabBarController *parent, const VELEventPtr &event,
                                    const QImage &thumbnail)
{
    PhotoPostController *screen = sharedController();
    // A picture viewed when the last upload ended is no longer on top.
    sharedContainer()->popToRoot(false);
    // Presents the stack only when it is not visible yet, so picking again from the shown screen
    // just updates the event and the thumbnail.
    if (!isShown() && parent)
        parent->presentModal(sharedContainer());
    screen->setEvent(event);
    screen->setThumbImage(thumbnail);
}

void PhotoPostController::launchPicker(VELImagePickerController::SourceType source)
{
    TabBarController *parent = tabs();
    if (!parent)
        return;
    auto *picker = new VELImagePickerController(source);
    picker->setDelegate(this, this);
    m_imagePicker = picker;
    // Over this screen when it shows, else over the tabs: either way the top of the window.
    parent->presentModal(picker);
}

void PhotoPostController::dismissPicker(VELImagePickerController *picker)
{
    // Closes only a picker that is the modal root, so a picker no longer on top does not close
    // some other modal.
    if (isTopModal(picker))
        tabs()->dismissModal();
}

void PhotoPostController::imagePickerDidPick(VELImagePickerController *picker, const QString &path,
                                             bool)
{
    // A camera picture is decoded, turned and scaled off the main thread.
    picker->startLoading();
    // Both are held as QPointer because the work item may end after either is gone; the queued
    // call then does nothing.
    QPointer<PhotoPostController> self(this);
    QPointer<VELImagePickerController> from(picker);
    QThreadPool::globalInstance()->start([self, from, path] {
        QString error;
        const std::optional<PickedPicture> read = PickedPicture::read(path, &error);
        // Queued onto the application object, which lives on the main thread, so pictureRead and
        // the UI work run there.
        QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, from, read, error] {
                    if (self && from)
                        self->pictureRead(from, read, error);
                },
                Qt::QueuedConnection);
    });
}

void PhotoPostController::pictureRead(VELImagePickerController *picker,
                                      const std::optional<PickedPicture> &read,
                                      const QString &error)
{
    // Ends the loading shown on the picker since imagePickerDidPick.
    picker->stopLoading();
    if (!read) {
        qWarning("The picked picture cannot be read: %s", qPrintable(error));
        // The picker is not dismissed on failure, so the error shows where the user picked.
        picker->pickingFailed(LocalizedStrings::text("lsPictureUnreadable"));
        return;
    }
    setPicture(*read);
    dismissPicker(picker);
    // m_event is the event set when the picker was opened, so the new picture goes with it.
    showModal(tabs(), m_event, m_picture->thumbnail());
}

void PhotoPostController::imagePickerDidCancel(VELImagePickerController *picker)
{
    dismissPicker(picker);
}

void PhotoPostController::setPicture(const PickedPicture &picture)
{
    m_picture = picture;
    setThumbImage(picture.thumbnail());
}

void PhotoPostController::setThumbImage(const QImage &thumbnail)
{
    m_thumbImage = thumbnail;
    emit pictureChanged();
}

void PhotoPostController::setText(const QString &text)
{
    // Equal text returns early, so no needless textChanged or button update.
    if (text == m_text)
        return;
    m_text = text;
    // The post button is off while the text is over the limit; post() checks the same limit again.
    setRightButtonEnabled(!isCounterOverLimit());
    emit textChanged();
}

int PhotoPostController::textLength() const
{
    // Counted in code points: an emoji stored as a surrogate pair counts as 1, not 2.
    return int(m_text.toUcs4().size());
}

void PhotoPostController::setProgress(qreal progress)
{
    m_progress = progress;
    emit progressChanged();
}

void PhotoPostController::viewDidAppear()
{
    // Sharing is switched on whenever a valid Weibo credential is stored when the screen appears,
    // and off otherwise.
    setShareToSina(SinaweiboAuthorization::storedCredential().isValid());
}

void PhotoPostController::setShareToSina(bool share)
{
    if (share == m_shareToSina)
        return;
    m_shareToSina = share;
    emit shareToSinaChanged();
}

void PhotoPostController::touchShareToSina()
{
    if (SinaweiboAuthorization::storedCredential().isValid()) {
        setShareToSina(!m_shareToSina);
        return;
    }
    // Checked when the screen shows again after Weibo's page, or by the Weibo application's answer.
    startSinaAuthorization(this);
}

void PhotoPostController::authorizationDidFinish(SharingAuthorization *)
{
    setShareToSina(SinaweiboAuthorization::storedCredential().isValid());
}

void PhotoPostController::authorizationDidFailWithError(SharingAuthorization *,
                                                        const std::optional<VELError> &error)
{
    handleError(error);
}

QString PhotoPostController::sinaStatusText(const QString &eventTitle, const QString &text)
{
    // For example a title 音乐节 and text 好 give 我在参加活动"音乐节":好, 13 code points. A longer status is
    // cut to its first kMaxLength code points, so the end of the text is lost and no surrogate
    // pair is split.
    const QString status
            = QStringLiteral("%1\"%2\":%3").arg(QStringLiteral("我在参加活动"), eventTitle, text);
    // Characters as Weibo counts them: a pair of surrogates is one.
    const QList<uint> characters = status.toUcs4();
    return characters.size() <= kMaxLength
            ? status
            : QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()),
                                kMaxLength);
}

void PhotoPostController::shareToSinaweibo(const QString &imageUrl)
{
    // A new request replaces any earlier one held here, and this screen is its delegate for the
    // answer.
    m_sinaRequest = std::make_unique<SinaweiboSharingRequest>(std::make_shared<SinaweiboCredential>(
            SinaweiboAuthorization::appKey(), SinaweiboAuthorization::appSecret()));
    m_sinaRequest->setDelegate(this);
    m_sinaRequest->sendStatusWithImageUrl(
            sinaStatusText(m_event ? m_event->title() : QString(), m_text), imageUrl);
    // Logged when the status is sent, before the answer is known.
    VELEventLogger::event(kPage, QStringLiteral("SharePhotoToSina"));
}

void PhotoPostController::sharingRequestDidFinish(SharingRequest *)
{
    // Silent: the photo is what the user waited for.
}

void PhotoPostController::sharingRequestDidFailWithError(SharingRequest *, const VELError &error)
{
    // The photo stays posted; only the status is lost.
    handleError(error);
}

void PhotoPostController::dismiss()
{
    // Leaving ends the upload: its answer must not close a later showing for another event.
    if (m_request) {
        // Reset as well as cancelled, so post() can start again and no callback reaches a later
        // showing.
        m_request->cancel();
        m_request.reset();
        setProgress(0);
    }
    // When the screen is not the top modal, only the upload ends.
    if (isTopModal(this))
        tabs()->dismissModal();
}

QStringList PhotoPostController::pictureSheetItems() const
{
    const bool camera = VELImagePickerController::isSourceTypeAvailable(
            VELImagePickerController::SourceType::Camera);
    // Localization keys, not texts; showPictureSheet relies on this order, change at 0 and view at
    // 1.
    return { camera ? QStringLiteral("lsPostRetakeImage") : QStringLiteral("lsPostReChooseImage"),
             QStringLiteral("lsPostViewImage") };
}

void PhotoPostController::showPictureSheet()
{
    TabBarController *parent = tabs();
    // One sheet at a time, and only once there is a picture to change or view.
    if (!parent || m_pictureSheet || !m_picture)
        return;
    QStringList titles;
    for (const QString &key : pictureSheetItems())
        titles << LocalizedStrings::text(key.toLatin1().constData());
    QPointer<PhotoPostController> self(this);
    m_pictureSheet = VELAlert::actionSheet(QString(), LocalizedStrings::text("lsCancel"), QString(),
                                           titles, [self](int index) {
                                               if (!self)
                                                   return;
                                               // Cleared before acting, also on Cancel, so the
                                               // sheet can be shown again.
                                               self->m_pictureSheet.clear();
                                               if (index == 0)
                                                   self->changePicture();
                                               else if (index == 1)
                                                   self->viewPicture();
                                           });
    parent->presentAlert(m_pictureSheet);
}

void PhotoPostController::changePicture()
{
    launchPicker(VELImagePickerController::preferredSourceType());
    VELEventLogger::event(kPage, QStringLiteral("ChangePhoto"));
}

void PhotoPostController::viewPicture()
{
    // Logged even when the checks below open nothing.
    VELEventLogger::event(kPage, QStringLiteral("ViewPhoto"));
    NavigationController *navigation = navigationController();
    if (!navigation || !isViewVisible() || !m_picture)
        return;
    auto *gallery = new VELPhotoBrowser;
    gallery->setDelegate(this, this);
    gallery->reloadData();
    m_picGallery = gallery;
    navigation->push(gallery, NavigationController::Transition::Fade);
}

VELBrowserPhoto PhotoPostController::photoBrowserPhotoAtIndex(VELPhotoBrowser *, int)
{
    // The browser gets the full picture, not the thumbnail; every index is answered with that one
    // picture.
    return { QString(), m_picture ? m_picture->image() : QImage(), QString() };
}

void PhotoPostController::post()
{
    // Returns silently without an event, without an album, without a picture, while an upload
    // runs, or when the text is too long.
    if (!m_event || m_event->albumId().isEmpty() || !m_picture || m_request || isCounterOverLimit())
        return;
    const QByteArray jpeg = m_picture->jpegData();
    // An empty encoding is shown as an unreadable picture rather than sent.
    if (jpeg.isEmpty()) {
        showErrorWithStatus(LocalizedStrings::text("lsPictureUnreadable"));
        return;
    }
    m_request = VELService::sharedInstance().post2(
            VelariQueryPhoto::queryForAlbumByAlbumId(m_event->albumId()), jpeg, m_text,
            [this](VELHttpRequest &request) { uploaded(request); },
            [this](qint64 sent, qint64 total) {
                // For example 300000 of 1200000 bytes gives 0.25; a total of 0 leaves progress as
                // it is rather than dividing by zero.
                if (total > 0)
                    setProgress(qreal(sent) / qreal(total));
            });
    setProgress(0);
}

void PhotoPostController::uploaded(VELHttpRequest &request)
{
    // Cleared first so dismiss() below does not cancel a finished request, and a retry can start
    // after a failure.
    m_request.reset();
    std::optional<VELError> error = request.velariError();
    // Posted only when the service answers with the photo it keeps.
    const std::shared_ptr<VELPhoto> photo
            = error ? nullptr : VELObject::objectWithString<VELPhoto>(request.responseString());
    // An answer without an error that is not a readable photo still counts as failed, with code 0.
    if (!error && !photo)
        error = VELError{ VELHttpRequest::kVelariErrorDomain,
                          0,
                          { { QStringLiteral("reason"), QStringLiteral("unreadable reply") } } };
    setProgress(0);
    stopLoading();
    if (error) {
        // The picture and the text stay for another try.
        handleError(error);
        VELEventLogger::event(kPage, QStringLiteral("PostPhotoFail"));
        return;
    }
    NotificationCenter::defaultCenter().postNotification(kNotificationPostPhotoKey);
    // Sharing needs the switch on and a credential still valid, and uses the image address the
    // service returned.
    if (m_shareToSina && SinaweiboAuthorization::storedCredential().isValid())
        shareToSinaweibo(photo->image());
    // Closes the screen before posted is emitted.
    dismiss();
    VELEventLogger::event(kPage, QStringLiteral("PostPhotoSuccess"));
    emit posted();
}
