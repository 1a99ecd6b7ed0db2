/*
 * Converts between degrees and pixels of the Web Mercator square, with every other function built
 * on pixelOf and coordinateOf. A tile is pixelOf's position divided by the tile size. A viewport's
 * span comes from the coordinates of its top and bottom edge pixels. zoomForRegion tries whole
 * zooms downward from the largest, so the first one that fits is the deepest.
 */
#include "WebMercator.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// In [0, period), whatever the value's sign.
double wrapped(double value, double period)
{
    const double rest = std::fmod(value, period);
    return rest < 0 ? rest + period : rest;
}

} // namespace

namespace WebMercator {

double worldSize(double zoom)
{
    return kTileSize * std::exp2(zoom);
}

QPointF pixelOf(const GeoCoordinate &coordinate, double zoom)
{
    const double size = worldSize(zoom);
    const double latitude = std::clamp(coordinate.latitude, -kMaximumLatitude, kMaximumLatitude);
    const double longitude = wrapped(coordinate.longitude + 180.0, 360.0);
    const double sine = std::sin(qDegreesToRadians(latitude));
    const double x = longitude / 360.0 * size;
    // Mercator y as a fraction of the square: at latitude 0 the sine and the log are 0, so y is
    // half the size; at kMaximumLatitude the log reaches 2π, so the fraction is 0, the top edge.
    const double y = (0.5 - std::log((1 + sine) / (1 - sine)) / (4 * M_PI)) * size;
    return { x, y };
}

GeoCoordinate coordinateOf(const QPointF &pixel, double zoom)
{
    const double size = worldSize(zoom);
    // A pixel east or west of the square is the same place in the next copy of the world.
    const double longitude = wrapped(pixel.x() / size * 360.0, 360.0) - 180.0;
    const double n = M_PI - 2 * M_PI * pixel.y() / size;
    // Inverse of pixelOf's formula: n runs from π at the top edge to -π at the bottom, and
    // atan(sinh(n)) turns it back into a latitude.
    const double latitude = qRadiansToDegrees(std::atan(std::sinh(n)));
    return { latitude, longitude };
}

QPoint tileOf(const GeoCoordinate &coordinate, int zoom)
{
    const QPointF pixel = pixelOf(coordinate, zoom);
    // At zoom 2 the square holds 4 × 4 tiles numbered 0 to 3; a latitude held at the south edge
    // gives pixel y = size, which is tile 4 and is clamped to 3.
    const int last = (1 << zoom) - 1;
    return { std::clamp(int(std::floor(pixel.x() / kTileSize)), 0, last),
             std::clamp(int(std::floor(pixel.y() / kTileSize)), 0, last) };
}

GeoSpan spanAt(const GeoCoordinate &center, double zoom, const QSizeF &viewport)
{
    const QPointF middle = pixelOf(center, zoom);
    const GeoCoordinate north = coordinateOf(middle - QPointF(0, viewport.height() / 2), zoom);
    const GeoCoordinate south = coordinateOf(middle + QPointF(0, viewport.height() / 2), zoom);
    // Latitude comes from the two edges because Mercator stretches toward the poles; longitude is
    // linear in x, so the width alone gives it.
    return { north.latitude - south.latitude, viewport.width() / worldSize(zoom) * 360.0 };
}

int zoomForRegion(const GeoRegion &region, const QSizeF &viewport, int minimumZoom, int maximumZoom)
{
    // Stops before minimumZoom, which is returned when no deeper zoom fits.
    for (int zoom = maximumZoom; zoom > minimumZoom; --zoom) {
        const GeoSpan shown = spanAt(region.center, zoom, viewport);
        if (shown.latitudeDelta >= region.span.latitudeDelta
            && shown.longitudeDelta >= region.span.longitudeDelta)
            return zoom;
    }
    return minimumZoom;
}

} // namespace WebMercator
