#include "PickedPicture.h"

#include <QBuffer>
#include <QImageReader>

PickedPicture::PickedPicture(const QImage &image) : m_image(scaledToFit(image)) { }

std::optional<PickedPicture> PickedPicture::read(const QString &path, QString *error)
{
    QImageReader reader(path);
    // Camera pictures are stored as the sensor saw them, with the turn to apply in EXIF.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = reader.errorString();
        return std::nullopt;
    }
    return PickedPicture(image);
}

QImage PickedPicture::scaledToFit(const QImage &image)
{
    if (image.width() <= kMaxSide && image.height() <= kMaxSide)
        return image;
    // Rounded, not cut: 451 × 100 fits as 450 × 100.
    const qreal factor = qMin(qreal(kMaxSide) / image.width(), qreal(kMaxSide) / image.height());
    const QSize fitted(qMax(1, qRound(image.width() * factor)),
                       qMax(1, qRound(image.height() * factor)));
    return image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QSize PickedPicture::thumbnailSize(const QSize &picture)
{
    return { kThumbnailWidth,
             picture.height() > picture.width() ? kPortraitThumbnailHeight
                                                : kLandscapeThumbnailHeight };
}

QImage PickedPicture::thumbnail() const
{
    return m_image.scaled(thumbnailSize(m_image.size()), Qt::IgnoreAspectRatio,
                          Qt::SmoothTransformation);
}

QByteArray PickedPicture::jpegData() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    m_image.save(&buffer, "JPEG", 100);
    return bytes;
}
