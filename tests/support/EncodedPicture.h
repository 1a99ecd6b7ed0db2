#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QtEndian>

// A picture's file bytes, as a server sends them: the image in the format ("PNG", "JPEG" at
// quality 95).
inline QByteArray encodedPicture(const QImage &image, const char *format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, qstrcmp(format, "JPEG") == 0 ? 95 : -1);
    return bytes;
}

// One colour all over.
inline QByteArray encodedPicture(QColor colour, QSize size, const char *format = "PNG")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return encodedPicture(image, format);
}

// A valid PNG of a 4 × 4 picture whose header claims the given size instead: a few hundred bytes
// that would ask a careless decoder for gigabytes.
inline QByteArray pngAnnouncing(quint32 width, quint32 height)
{
    const auto crc32Of = [](const QByteArray &bytes) {
        quint32 crc = 0xffffffffu;
        for (const char byte : bytes) {
            crc ^= quint8(byte);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    QByteArray png = encodedPicture(QImage(QSize(4, 4), QImage::Format_RGB32));
    // Signature (8), IHDR length (4) and type (4), then width and height.
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    qToBigEndian(crc32Of(png.mid(12, 4 + 13)), png.data() + 29);
    return png;
}

// An SVG drawing that pulls the picture at `href` (a path or URL of this machine) into itself.
inline QByteArray svgDrawing(const QString &href)
{
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' "
                          "xmlns:xlink='http://www.w3.org/1999/xlink' width='40' height='30'>"
                          "<image x='0' y='0' width='40' height='30' href='%1' xlink:href='%1'/>"
                          "</svg>")
            .arg(href)
            .toUtf8();
}
