#include "VELImageDecoder.h"

#include <QBuffer>
#include <QImageReader>

namespace {

bool fits(QSize size, VELImageDecoder::Bound bound)
{
    return size.width() <= bound.maximumSide && size.height() <= bound.maximumSide
            && qint64(size.width()) * size.height() <= bound.maximumPixels;
}

} // namespace

const QList<QByteArray> &VELImageDecoder::rasterFormats()
{
    static const QList<QByteArray> formats{ "jpeg", "png", "webp", "gif" };
    return formats;
}

VELImageDecoder::Result VELImageDecoder::decode(const QByteArray &bytes, Bound bound)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return decode(&buffer, bound);
}

VELImageDecoder::Result VELImageDecoder::decode(QIODevice *device, Bound bound, bool upright)
{
    // The format comes from the content, never from a name or a type the sender chose.
    QByteArray format = QImageReader::imageFormat(device);
    if (format == "jpg")
        format = "jpeg";
    if (!rasterFormats().contains(format))
        return { QImage(), Outcome::Undecodable };
    QImageReader reader(device, format);
    // Otherwise a picture the named format cannot read is handed to every other one.
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(upright);
    // A format whose header gives no size is still held to the same bound while decoding.
    reader.setAllocationLimit(int(bound.maximumPixels * 4 / (1024 * 1024)) + 1);
    const QSize announced = reader.size();
    if (announced.isValid() && !fits(announced, bound))
        return { QImage(), Outcome::TooLarge };
    QImage image = reader.read();
    if (image.isNull())
        return { QImage(), Outcome::Undecodable };
    if (!fits(image.size(), bound))
        return { QImage(), Outcome::TooLarge };
    return { std::move(image), Outcome::Decoded };
}
