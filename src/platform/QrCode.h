#pragma once

#include <QImage>
#include <QString>

// A QR code drawn with libqrencode: black modules on white inside a quiet zone of four modules.
class QrCode
{
public:
    static constexpr int kQuietZone = 4;

    // Modules across the symbol for the message (without the quiet zone); 0 when it cannot be
    // encoded.
    static int moduleCount(const QString &message);
    // The code as large as fits in `size` pixels square, every module the same whole number of
    // pixels where it can be (no smoothing); a null image when the message cannot be encoded.
    static QImage image(const QString &message, int size);
};
