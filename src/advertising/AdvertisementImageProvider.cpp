/*
 * Serves advertisement pictures to QML. The requested id is wrapped in a minimal advertisement
 * dictionary holding only "ad_id", and the center supplies that advertisement's picture. When QML
 * asks for a size, the picture is scaled smoothly to cover it while keeping its aspect.
 */
#include "AdvertisementImageProvider.h"

#include "VELAdvertiseCenter.h"

AdvertisementImageProvider::AdvertisementImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{ }

QImage AdvertisementImageProvider::requestImage(const QString &id, QSize *size,
                                                const QSize &requestedSize)
{
    QImage image = VELAdvertiseCenter::sharedCenter().imageForAdvertisement(
            VELAdvertisement(QJsonObject{ { QStringLiteral("ad_id"), id } }));
    if (!image.isNull() && requestedSize.isValid())
        image = image.scaled(requestedSize, Qt::KeepAspectRatioByExpanding,
                             Qt::SmoothTransformation);
    if (size)
        *size = (QSizeF(image.size()) / image.devicePixelRatio()).toSize();
    return image;
}
