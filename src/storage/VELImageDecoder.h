#pragma once

#include <QByteArray>
#include <QImage>

// Turns picture bytes into an image, refusing pictures too large to hold: the header's size is
// checked before any pixel is decoded, so a small file announcing a giant image costs nothing.
// Safe on any thread.
class VELImageDecoder
{
public:
    // A 24-megapixel camera picture (about 92 MiB of 32-bit pixels): no poster or photo the
    // service sends comes near it.
    static constexpr qint64 kMaximumPixels = 6000 * 4000;

    enum class Outcome { Decoded, Undecodable, TooLarge };
    struct Result
    {
        QImage image;
        Outcome outcome = Outcome::Undecodable;
    };

    static Result decode(const QByteArray &bytes);
};
