#pragma once

#include <QImage>
#include <QString>

#include <optional>

// A picture chosen for an event's album, as the upload takes it: upright as its EXIF orientation
// says, no side over 450 pixels, with the thumbnail the upload screen shows.
class PickedPicture
{
public:
    static constexpr int kMaxSide = 450;
    static constexpr int kThumbnailWidth = 78;
    static constexpr int kPortraitThumbnailHeight = 112;
    static constexpr int kLandscapeThumbnailHeight = 59;

    explicit PickedPicture(const QImage &image);

    // Reads an image file; none (and the reason) when it is not a picture that can be read.
    static std::optional<PickedPicture> read(const QString &path, QString *error = nullptr);
    // Fitted into 450 × 450 with its proportions kept when a side is longer; otherwise as it is.
    static QImage scaledToFit(const QImage &image);
    // 78 × 112 for a picture taller than wide, else 78 × 59.
    static QSize thumbnailSize(const QSize &picture);

    QImage image() const { return m_image; }
    QImage thumbnail() const;
    // The bytes uploaded: JPEG at full quality.
    QByteArray jpegData() const;

private:
    QImage m_image;
};
