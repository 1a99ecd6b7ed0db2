#pragma once

#include <QPoint>
#include <QPointF>
#include <QSizeF>

// A place on the earth, in degrees.
struct GeoCoordinate
{
    double latitude = 0;
    double longitude = 0;
};

// How much of the earth a map shows, in degrees.
struct GeoSpan
{
    double latitudeDelta = 0;
    double longitudeDelta = 0;
};

struct GeoRegion
{
    GeoCoordinate center;
    GeoSpan span;
};

// The projection of the standard tile maps: the world at zoom z is a square of 256 × 2^z pixels,
// split into 256-pixel tiles numbered from the top left (XYZ). Zoom may be fractional.
namespace WebMercator {

inline constexpr int kTileSize = 256;
// The latitudes the square reaches, north and south.
inline constexpr double kMaximumLatitude = 85.05112877980659;

double worldSize(double zoom);
// The coordinate's pixel in the world square at the zoom (latitudes beyond the square's edge are
// held at it; longitudes wrap).
QPointF pixelOf(const GeoCoordinate &coordinate, double zoom);
// The coordinate of a pixel, its longitude in [-180, 180) wherever the pixel lies east or west.
GeoCoordinate coordinateOf(const QPointF &pixel, double zoom);
// The tile holding the coordinate at a whole zoom.
QPoint tileOf(const GeoCoordinate &coordinate, int zoom);
// The largest whole zoom at which a viewport of the size shows all of the region's span (held to
// the range).
int zoomForRegion(const GeoRegion &region, const QSizeF &viewport, int minimumZoom,
                  int maximumZoom);
// The span a viewport of the size shows around the centre at the zoom.
GeoSpan spanAt(const GeoCoordinate &center, double zoom, const QSizeF &viewport);

} // namespace WebMercator
