#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>

class QIODevice;

// Turns picture bytes into an image, refusing pictures too large to hold: the header's size is
// checked before any pixel is decoded, so a small file announcing a giant image costs nothing.
// Only raster formats are read: a vector picture (SVG) can draw files of this machine into
// itself, and a picture from outside may leave again as a thumbnail or an upload. Safe on any
// thread.
class VELImageDecoder
{
public:
    // What a picture may be for its use.
    struct Bound
    {
        qint64 maximumPixels;
        int maximumSide;
    };
    // A 24-megapixel camera picture (about 92 MiB of 32-bit pixels): no poster or photo the
    // service sends comes near it.
    static constexpr qint64 kMaximumPixels = 6000 * 4000;
    static constexpr Bound kPictureBound{ kMaximumPixels, 1 << 16 };
    // A map tile is 256 × 256, twice that on servers for dense screens.
    static constexpr int kMaximumTileSide = 512;
    static constexpr Bound kTileBound{ qint64(kMaximumTileSide) * kMaximumTileSide,
                                       kMaximumTileSide };

    enum class Outcome { Decoded, Undecodable, TooLarge };
    struct Result
    {
        QImage image;
        Outcome outcome = Outcome::Undecodable;
    };

    static Result decode(const QByteArray &bytes, Bound bound = kPictureBound);
    // From a file or other device; `upright` turns the picture as its EXIF orientation says.
    static Result decode(QIODevice *device, Bound bound, bool upright = false);

    // The formats read, as Qt names them: JPEG, PNG, WebP and GIF.
    static const QList<QByteArray> &rasterFormats();
};
