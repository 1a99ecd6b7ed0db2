/*
 * Encodes a message as UTF-8 with libqrencode at error-correction level M and the smallest version
 * that fits. It then paints one pixel per module and scales by whole multiples.
 */
#include "QrCode.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace {

struct CodeDeleter
{
    void operator()(QRcode *code) const { QRcode_free(code); }
};
using CodePtr = std::unique_ptr<QRcode, CodeDeleter>;

CodePtr encode(const QString &message)
{
    const QByteArray utf8 = message.toUtf8();
    return CodePtr(QRcode_encodeData(int(utf8.size()),
                                     reinterpret_cast<const unsigned char *>(utf8.constData()), 0,
                                     QR_ECLEVEL_M));
}

} // namespace

int QrCode::moduleCount(const QString &message)
{
    const CodePtr code = encode(message);
    return code ? code->width : 0;
}

QImage QrCode::image(const QString &message, int size)
{
    const CodePtr code = encode(message);
    if (!code || size <= 0)
        return QImage();
    const int modules = code->width;
    const int span = modules + 2 * kQuietZone;
    // One pixel per module first, then scaled without smoothing so edges stay sharp.
    QImage symbol(span, span, QImage::Format_RGB32);
    symbol.fill(Qt::white);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // Bit 0 of each module byte marks a dark module.
            if (code->data[y * modules + x] & 1)
                symbol.setPixel(x + kQuietZone, y + kQuietZone, qRgb(0, 0, 0));
        }
    }
    // Largest whole pixel count per module: a 21-module code spans 29 with its quiet zone, so size
    // 300 gives 10 pixels each, a 290 image centred with 5 white pixels on each side. Below 29
    // pixels the symbol is stretched to the size itself.
    const int whole = size / span;
    const int side = whole > 0 ? whole * span : size;
    QImage scaled = symbol.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (side == size)
        return scaled;
    // Centred on white in the size asked for.
    QImage framed(size, size, QImage::Format_RGB32);
    framed.fill(Qt::white);
    QPainter painter(&framed);
    painter.drawImage((size - side) / 2, (size - side) / 2, scaled);
    return framed;
}
