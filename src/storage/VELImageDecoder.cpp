#include "VELImageDecoder.h"

#include <QBuffer>
#include <QImageReader>

VELImageDecoder::Result VELImageDecoder::decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A format whose header gives no size is still held to the same bound while decoding.
    reader.setAllocationLimit(int(kMaximumPixels * 4 / (1024 * 1024)) + 1);
    const QSize announced = reader.size();
    if (announced.isValid() && qint64(announced.width()) * announced.height() > kMaximumPixels)
        return { QImage(), Outcome::TooLarge };
    QImage image = reader.read();
    if (image.isNull())
        return { QImage(), Outcome::Undecodable };
    return { std::move(image), Outcome::Decoded };
}
