#include "PickedPicture.h"

#include "storage/VELImageDecoder.h"

#include <QBuffer>
#include <QFile>

namespace {

// What Qt decodes by default (256 MiB of pixels): any camera's picture, which is then fitted.
constexpr VELImageDecoder::Bound kReadBound{ qint64(64) * 1024 * 1024, 1 << 16 };

} // namespace

PickedPicture::PickedPicture(const QImage &image) : m_image(scaledToFit(image)) { }

std::optional<PickedPicture> PickedPicture::read(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    // Camera pictures are stored as the sensor saw them, with the turn to apply in EXIF. Only
    // raster pictures: an SVG could draw other files of this machine into the upload.
    VELImageDecoder::Result result = VELImageDecoder::decode(&file, kReadBound, true);
    if (result.outcome != VELImageDecoder::Outcome::Decoded) {
        if (error)
            *error = result.outcome == VELImageDecoder::Outcome::TooLarge
                    ? QStringLiteral("the picture is too large")
                    : QStringLiteral("not a JPEG, PNG, WebP or GIF picture");
        return std::nullopt;
    }
    return PickedPicture(result.image);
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
