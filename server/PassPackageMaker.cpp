/*
 * Builds a signed pass package in memory. make() serialises the pass JSON and draws the picture at
 * two sizes, and manifest() hashes those files. The PassSigner signs the manifest bytes, and zip()
 * stores all five files in a single archive. picture() draws only filled shapes on a transparent
 * square, so the image depends only on its size.
 */
#include "PassPackageMaker.h"

#include "PassSigner.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QPainterPath>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <cmath>

QByteArray PassPackageMaker::make(const QJsonObject &pass, const PassSigner &signer)
{
    Files files{ { QStringLiteral("pass.json"), QJsonDocument(pass).toJson() },
                 { QStringLiteral("icon.png"), picture(58) },
                 { QStringLiteral("logo.png"), picture(100) } };
    // The manifest is computed before manifest.json and signature are appended, so it lists only
    // pass.json and the two pictures.
    const QByteArray manifestBytes = manifest(files);
    const QByteArray signature = signer.sign(manifestBytes);
    // An empty signature aborts the whole package; callers take an empty result as failure.
    if (signature.isEmpty())
        return QByteArray();
    files.append({ QStringLiteral("manifest.json"), manifestBytes });
    files.append({ QStringLiteral("signature"), signature });
    return zip(files);
}

QByteArray PassPackageMaker::manifest(const Files &files)
{
    QJsonObject hashes;
    for (const auto &[name, bytes] : files)
        hashes.insert(name,
                      QString::fromLatin1(
                              QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()));
    return QJsonDocument(hashes).toJson();
}

QByteArray PassPackageMaker::zip(const Files &files)
{
    QBuffer buffer;
    // The archive lives in an inner scope, so it is destroyed after close() has written the
    // central directory and before buffer.data() is read.
    buffer.open(QIODevice::ReadWrite);
    {
        QuaZip archive(&buffer);
        if (!archive.open(QuaZip::mdCreate))
            return QByteArray();
        // A fixed time, so that the same pass gives the same bytes.
        const QDateTime stamp(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
        for (const auto &[name, bytes] : files) {
            QuaZipFile entry(&archive);
            QuaZipNewInfo info(name);
            info.dateTime = stamp;
            if (!entry.open(QIODevice::WriteOnly, info) || entry.write(bytes) != bytes.size())
                return QByteArray();
            entry.close();
            // A failure reported on close fails the whole archive, not just that entry.
            if (entry.getZipError() != 0)
                return QByteArray();
        }
        archive.close();
        if (archive.getZipError() != 0)
            return QByteArray();
    }
    return buffer.data();
}

QByteArray PassPackageMaker::picture(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xe8, 0x4c, 0x3d));
        painter.drawRoundedRect(QRectF(0, 0, size, size), size * 0.2, size * 0.2);
        // A ticket's notch and a star: shapes only, no fonts, so every machine draws the same.
        painter.setBrush(Qt::white);
        QPainterPath star;
        const QPointF centre(size / 2.0, size / 2.0);
        // Ten points alternate between the outer radius (0.36·size) and the inner radius
        // (0.16·size) every 36°, starting straight up at -90°. For size 100 the first point is
        // (50, 14).
        for (int i = 0; i < 10; ++i) {
            const double radius = (i % 2 ? 0.16 : 0.36) * size;
            const double angle = (i * 36 - 90) * M_PI / 180;
            const QPointF point(centre.x() + radius * std::cos(angle),
                                centre.y() + radius * std::sin(angle));
            // The first point starts the path and each later one adds an edge; closeSubpath() then
            // joins the last point back to the first.
            i ? star.lineTo(point) : star.moveTo(point);
        }
        star.closeSubpath();
        painter.drawPath(star);
    }
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return png;
}
