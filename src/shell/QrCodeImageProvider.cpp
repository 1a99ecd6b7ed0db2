#include "QrCodeImageProvider.h"

#include "platform/QrCode.h"

#include <QUrl>

QrCodeImageProvider::QrCodeImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) { }

QImage QrCodeImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const QString message = QUrl::fromPercentEncoding(id.toUtf8());
    // A 100x300 request gives a 300-pixel square, while an unset or zero size falls back to
    // kDefaultSize.
    int side = std::max(requestedSize.width(), requestedSize.height());
    if (side <= 0)
        side = kDefaultSize;
    const QImage image = QrCode::image(message, side);
    if (size)
        *size = image.size();
    return image;
}

QString QrCodeImageProvider::source(const QString &message)
{
    return QStringLiteral("image://qrcode/")
            + QString::fromLatin1(QUrl::toPercentEncoding(message));
}
