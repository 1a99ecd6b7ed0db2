#pragma once

#include <QQuickImageProvider>

// "image://qrcode/<percent-encoded message>" in QML: the message's QR code, square, at the
// requested size (256 pixels when none is asked for).
class QrCodeImageProvider : public QQuickImageProvider
{
public:
    static constexpr int kDefaultSize = 256;

    QrCodeImageProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The source URL for a message.
    static QString source(const QString &message);
};
