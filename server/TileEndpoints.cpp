/*
 * Draws map tiles on demand in spherical Mercator: land, lakes, rivers and parks come from smooth
 * functions of latitude and longitude, streets form a regular grid, and place names come from the
 * locs table. tile() checks the requested zoom, x and y, then either returns a PNG already kept
 * under the tile directory or draws one with draw(), keeps it there and returns it.
 */
#include "TileEndpoints.h"

#include "Router.h"
#include "ServiceDatabase.h"
#include "ServiceRequest.h"

#include <QSqlQuery>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtMath>

#include <cmath>

namespace {

const QColor kLand(0xf2, 0xef, 0xe9);
const QColor kWater(0xaa, 0xd3, 0xdf);
const QColor kPark(0xc8, 0xe6, 0xb4);
const QColor kStreet(Qt::white);
const QColor kStreetCasing(0xd6, 0xd0, 0xc4);
const QColor kLabel(0x4a, 0x45, 0x40);

// The world's width in pixels at a zoom: one tile at zoom 0, doubling per level, so zoom 3 is 8
// tiles wide.
double worldSize(int zoom)
{
    return TileEndpoints::kTileSize * std::exp2(zoom);
}

// Degrees at a world pixel, and back.
double longitudeAt(double x, int zoom)
{
    return x / worldSize(zoom) * 360.0 - 180.0;
}

double latitudeAt(double y, int zoom)
{
    // This inverts the Mercator y of pixelOf(): the middle row gives atan(sinh(0)) = 0, the
    // equator, and rows above it lie north.
    return qRadiansToDegrees(std::atan(std::sinh(M_PI - 2 * M_PI * y / worldSize(zoom))));
}

QPointF pixelOf(double latitude, double longitude, int zoom)
{
    // Latitude 0 gives sine 0 and log(1) = 0, so y lands at half the world size, matching
    // latitudeAt().
    const double sine = std::sin(qDegreesToRadians(latitude));
    return { (longitude + 180.0) / 360.0 * worldSize(zoom),
             (0.5 - std::log((1 + sine) / (1 - sine)) / (4 * M_PI)) * worldSize(zoom) };
}

// Smooth fields over the earth: lakes where one is high, a winding river along another's zero,
// parks where a third is high. Continuous, so that neighbouring tiles meet.
double lakeField(double latitude, double longitude)
{
    // Each sine peaks at 1, so the sum reaches at most 3; the 2.55 threshold in draw() needs all
    // three near their peaks at once.
    return std::sin(latitude * 57.0) + std::sin(longitude * 43.0)
            + std::sin((latitude + longitude) * 31.0);
}

double riverField(double latitude, double longitude)
{
    // Subtracting the nearest quarter degree puts the zero just below each quarter-degree
    // parallel. At latitude 30.2 the rounding gives 30.25, and 30.2 − 30.25 + 0.05 = 0, moved by
    // the sine's wiggle of up to 0.02.
    return latitude - 0.02 * std::sin(longitude * 23.0) - std::round(latitude * 4.0) / 4.0 + 0.05;
}

double parkField(double latitude, double longitude)
{
    return std::sin(latitude * 211.0) * std::sin(longitude * 173.0);
}

} // namespace

TileEndpoints::TileEndpoints(const ServiceDatabase &database, const QString &directory)
    : m_database(database), m_directory(directory)
{ }

void TileEndpoints::addRoutes(Router &router)
{
    router.add("GET", "/tiles/{}/{}/{}", Router::Access::Anyone,
               [this](auto &r) { return tile(r); });
}

ServiceReply TileEndpoints::tile(const ServiceRequest &request)
{
    static const QRegularExpression number(QStringLiteral("^\\d{1,6}$"));
    static const QRegularExpression png(QStringLiteral("^(\\d{1,6})\\.png$"));
    // Only the last segment carries the .png suffix. The number patterns reject signs and more
    // than six digits before any conversion.
    const QRegularExpressionMatch last = png.match(request.arguments.at(2));
    if (!number.match(request.arguments.at(0)).hasMatch()
        || !number.match(request.arguments.at(1)).hasMatch() || !last.hasMatch())
        return ServiceReply::notFound(request);
    const int zoom = request.arguments.at(0).toInt();
    const int x = request.arguments.at(1).toInt();
    const int y = last.captured(1).toInt();
    // zoom is tested first, so the shifts run only for a zoom up to kMaximumZoom. At zoom 2, x and
    // y must be 0 to 3.
    if (zoom > kMaximumZoom || x >= (1 << zoom) || y >= (1 << zoom))
        return ServiceReply::notFound(request);
    // Only numbers make up the path: it stays inside the tile directory.
    const QString path
            = m_directory + QStringLiteral("/pictures/tiles/%1/%2/%3.png").arg(zoom).arg(x).arg(y);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        return ServiceReply::bytes(file.readAll(), "image/png");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The image is encoded in memory first, so the same bytes go both to the file and into the
    // reply.
    draw(zoom, x, y).save(&buffer, "PNG");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    // QSaveFile replaces the file only on commit, and commit runs only after every byte was
    // written. If saving fails, the drawn tile is still returned.
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size())
        out.commit();
    return ServiceReply::bytes(bytes, "image/png");
}

QImage TileEndpoints::draw(int zoom, int x, int y) const
{
    QImage image(kTileSize, kTileSize, QImage::Format_RGB32);
    const double left = double(x) * kTileSize;
    const double top = double(y) * kTileSize;
    // Land, water and parks, pixel by pixel from the fields (a river wide enough to see at
    // every zoom from 9 on).
    const double riverWidth = std::max(0.0015, 6.0 / worldSize(zoom) * 360.0);
    // riverWidth is 6 pixels expressed in degrees of longitude, floored at 0.0015 degrees.
    // Latitude is computed once per row because it depends only on y, and the +0.5 samples each
    // pixel's centre.
    for (int row = 0; row < kTileSize; ++row) {
        const double latitude = latitudeAt(top + row + 0.5, zoom);
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(row));
        for (int column = 0; column < kTileSize; ++column) {
            const double longitude = longitudeAt(left + column + 0.5, zoom);
            QColor colour = kLand;
            if (lakeField(latitude, longitude) > 2.55
                || (zoom >= 9 && std::fabs(riverField(latitude, longitude)) < riverWidth))
                colour = kWater;
            else if (zoom >= 13 && parkField(latitude, longitude) > 0.9)
                colour = kPark;
            line[column] = colour.rgb();
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here drawing is in world pixels, so pixelOf() results need no shift into tile
    // coordinates.
    painter.translate(-left, -top);
    const double west = longitudeAt(left, zoom);
    const double east = longitudeAt(left + kTileSize, zoom);
    const double north = latitudeAt(top, zoom);
    const double south = latitudeAt(top + kTileSize, zoom);
    // Streets every 0.01 degree from zoom 12, every 0.0025 from zoom 15, wider when nearer.
    if (zoom >= 12) {
        const double step = zoom >= 15 ? 0.0025 : 0.01;
        const double width = zoom >= 15 ? 6 : zoom >= 13 ? 3 : 1.5;
        // The casing pass comes first and is 1.5 pixels wider, then white goes on top, leaving an
        // edge on each side of every street.
        for (const auto &[colour, extra] :
             { std::pair(kStreetCasing, 1.5), std::pair(kStreet, 0.0) }) {
            painter.setPen(QPen(colour, width + extra));
            // Starting at the grid line at or west of the tile and going one step past its east
            // edge catches lines near the borders. Lines also run 2 pixels beyond the tile at both
            // ends.
            for (double lng = std::floor(west / step) * step; lng <= east + step; lng += step) {
                // x depends only on longitude and y only on latitude, so a meridian needs just x
                // and a parallel just y.
                const double px = pixelOf(0, lng, zoom).x();
                painter.drawLine(QPointF(px, top - 2), QPointF(px, top + kTileSize + 2));
            }
            for (double lat = std::floor(south / step) * step; lat <= north + step; lat += step) {
                const double py = pixelOf(lat, 0, zoom).y();
                painter.drawLine(QPointF(left - 2, py), QPointF(left + kTileSize + 2, py));
            }
        }
    }
    // The cities' names from zoom 7, the districts' from zoom 11, from those near enough to reach
    // into this tile.
    if (zoom >= 7) {
        QFont font;
        font.setPixelSize(zoom >= 14 ? 16 : 13);
        font.setBold(true);
        painter.setFont(font);
        // The margin is 160 pixels, a label box's width, in degrees of longitude and is applied to
        // latitude too, so places just outside the tile still draw the part of their name that
        // reaches in.
        const double margin = 160.0 / worldSize(zoom) * 360.0;
        // Below zoom 11 only rows with habitable 1 are drawn; from zoom 11 on, only rows with
        // habitable 0.
        QSqlQuery districts = m_database.run(
                QStringLiteral("SELECT name, lat, lng FROM locs WHERE habitable = ?"
                               " AND lat BETWEEN ? AND ? AND lng BETWEEN ? AND ?"),
                { zoom >= 11 ? 0 : 1, south - margin, north + margin, west - margin,
                  east + margin });
        while (districts.next()) {
            const QPointF at
                    = pixelOf(districts.value(1).toDouble(), districts.value(2).toDouble(), zoom);
            const QString name = districts.value(0).toString();
            const QRectF box(at.x() - 80, at.y() - 12, 160, 24);
            // A 4-pixel white stroke under the filled text gives a halo around each name.
            painter.setPen(QPen(QColor(255, 255, 255, 220), 4));
            QPainterPath outline;
            // Half the advance centres the name on the place, and ascent / 2.5 lowers the baseline
            // so the letters sit about on the point.
            outline.addText(box.center().x() - painter.fontMetrics().horizontalAdvance(name) / 2.0,
                            box.center().y() + painter.fontMetrics().ascent() / 2.5, font, name);
            painter.drawPath(outline);
            painter.fillPath(outline, kLabel);
        }
    }
    return image;
}
