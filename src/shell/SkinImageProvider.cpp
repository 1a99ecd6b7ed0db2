#include "SkinImageProvider.h"

#include "EVBaseViewController.h"

#include "theme/VELSkin.h"

SkinImageProvider::SkinImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) { }

QImage SkinImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    VELSkin *skin = EVBaseViewController::skin();
    QImage image = skin ? skin->imageWithKey(id) : QImage();
    if (!image.isNull() && requestedSize.isValid())
        image = image.scaled(requestedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The natural size is in points: the pictures are drawn for the screen's pixel ratio.
    if (size)
        *size = (QSizeF(image.size()) / image.devicePixelRatio()).toSize();
    return image;
}
