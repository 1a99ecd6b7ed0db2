/*
 * Drives the picture picker that QML shows, and QML reports back through pickFile(),
 * cameraShotSaved() or cameraFailed(). A pick or cancel reaches the delegate only while the
 * delegate's QObject lives. A camera failure switches to the library, and a refused file shows its
 * reason and, in library mode, emits libraryRequested() so QML reopens the library.
 */
#include "VELImagePickerController.h"

#include "CameraDevices.h"

#include "platform/LocalizedStrings.h"
#include "storage/VELImageDecoder.h"
#include "theme/VELSkinKeys.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>

VELImagePickerController::VELImagePickerController(SourceType source, QObject *parent)
    : EVBaseViewController(QUrl(QStringLiteral("qrc:/Velari/Shell/ImagePickerView.qml")), parent),
      m_sourceType(isSourceTypeAvailable(source) ? source : SourceType::PhotoLibrary)
{
    setHidesBottomBarWhenPushed(true);
    addLeftButtonWithImage(kImageNavbarCancelButtonKey, [this] { cancel(); });
    // The title follows the source actually chosen, which is the library when a camera was asked
    // for but none exists.
    setTitle(LocalizedStrings::text(m_sourceType == SourceType::Camera ? "lsPostRetakeImage"
                                                                       : "lsPostReChooseImage"));
}

bool VELImagePickerController::isSourceTypeAvailable(SourceType source)
{
    if (source == SourceType::PhotoLibrary)
        return true;
    return CameraDevices::available();
}

VELImagePickerController::SourceType VELImagePickerController::preferredSourceType()
{
    return isSourceTypeAvailable(SourceType::Camera) ? SourceType::Camera
                                                     : SourceType::PhotoLibrary;
}

QString VELImagePickerController::libraryFolder()
{
    // A non-empty VELARI_PICTURES wins; otherwise the desktop's pictures folder is used, or the
    // home folder if the platform reports none.
    const QString overridden = qEnvironmentVariable("VELARI_PICTURES");
    if (!overridden.isEmpty())
        return overridden;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? QDir::homePath() : pictures;
}

QString VELImagePickerController::nextCameraShotPath() const
{
    QDir folder(libraryFolder());
    folder.mkpath(QStringLiteral("Velari"));
    const QString stem = QStringLiteral("Velari/")
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = stem + QStringLiteral(".jpg");
    // Two shots in one second become "<stamp>.jpg" then "<stamp>-2.jpg", counting up until the
    // name is free.
    for (int n = 2; folder.exists(name); ++n)
        name = stem + QStringLiteral("-%1.jpg").arg(n);
    return folder.filePath(name);
}

QStringList VELImagePickerController::nameFilters()
{
    QStringList patterns;
    // What an upload takes: raster pictures only.
    for (const QByteArray &format : QImageReader::supportedImageFormats()) {
        // A format the reader supports is kept only if the decoder lists it as raster, plus "jpg".
        // The result is a single filter line such as "<label> (*.png *.jpg)".
        if (VELImageDecoder::rasterFormats().contains(format) || format == "jpg")
            patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    }
    return { LocalizedStrings::text("lsPictureFiles") + QStringLiteral(" (") + patterns.join(u' ')
             + u')' };
}

void VELImagePickerController::setDelegate(VELImagePickerDelegate *delegate, QObject *object)
{
    m_delegate = delegate;
    m_delegateObject = object;
}

VELImagePickerDelegate *VELImagePickerController::delegate() const
{
    // m_delegateObject is a QPointer, so once its object is destroyed the delegate counts as
    // absent and picks and cancels go unheard.
    return m_delegateObject ? m_delegate : nullptr;
}

void VELImagePickerController::switchToLibrary()
{
    if (m_sourceType == SourceType::PhotoLibrary)
        return;
    m_sourceType = SourceType::PhotoLibrary;
    setTitle(LocalizedStrings::text("lsPostReChooseImage"));
    emit sourceTypeChanged();
}

void VELImagePickerController::pickFile(const QUrl &file)
{
    const QString path = file.toLocalFile();
    // An empty path means the URL was not a local file; a folder or a missing file is refused the
    // same way.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        pickingFailed(LocalizedStrings::text("lsPictureUnreadable"));
        return;
    }
    if (VELImagePickerDelegate *told = delegate())
        told->imagePickerDidPick(this, path, false);
}

void VELImagePickerController::cameraShotSaved(const QString &path)
{
    if (VELImagePickerDelegate *told = delegate())
        told->imagePickerDidPick(this, path, true);
}

void VELImagePickerController::cameraFailed(const QString &reason)
{
    // The library still works without the camera.
    showErrorWithStatus(reason);
    // The switch retitles the picker and emits sourceTypeChanged, so QML swaps the camera for the
    // library.
    switchToLibrary();
}

void VELImagePickerController::pickingFailed(const QString &reason)
{
    showErrorWithStatus(reason);
    // Only the library reopens itself; from the camera, the failure is just shown.
    if (m_sourceType == SourceType::PhotoLibrary)
        emit libraryRequested();
}

void VELImagePickerController::cancel()
{
    if (VELImagePickerDelegate *told = delegate())
        told->imagePickerDidCancel(this);
}
