#include "VELMapView.h"

#include "storage/MapTiles.h"

#include <QVariantMap>

#include <algorithm>

#include <cmath>

VELMapView::VELMapView(QObject *parent) : QObject(parent) { }

void VELMapView::setPlaceMarksArray(const QList<PlaceMark> &marks)
{
    m_placeMarks = marks;
    m_selected = -1;
    emit placeMarksChanged();
}

QVariantList VELMapView::placeMarks() const
{
    QVariantList list;
    for (const PlaceMark &mark : m_placeMarks)
        list.append(QVariantMap{ { QStringLiteral("latitude"), mark.coordinate.latitude },
                                 { QStringLiteral("longitude"), mark.coordinate.longitude },
                                 { QStringLiteral("name"), mark.name },
                                 { QStringLiteral("address"), mark.address } });
    return list;
}

void VELMapView::selectPlaceMark(int index)
{
    const int selected = index >= 0 && index < m_placeMarks.size() ? index : -1;
    if (selected == m_selected)
        return;
    m_selected = selected;
    emit placeMarksChanged();
}

void VELMapView::setRegion(const GeoRegion &region, bool animated)
{
    m_region = region;
    m_regionAnimated = animated;
    if (!m_viewport.isEmpty())
        m_zoom = WebMercator::zoomForRegion(m_region, m_viewport, kMinimumZoom, kMaximumZoom);
    emit regionChanged();
    emit viewChanged();
}

void VELMapView::adjustByCenter(int index)
{
    if (index < 0 || index >= m_placeMarks.size())
        return;
    setRegion({ m_placeMarks.at(index).coordinate, m_region.span }, true);
    selectPlaceMark(index);
}

GeoSpan VELMapView::spanIncluding(const GeoCoordinate &center, const GeoCoordinate &other)
{
    // Each difference in single precision, as the positions are kept.
    const float latitude = std::fabs(float(center.latitude - other.latitude));
    const float longitude = std::fabs(float(center.longitude - other.longitude));
    return { latitude > 1 ? 2.0 : 2.0 * double(latitude),
             longitude > 1 ? 2.0 : 2.0 * double(longitude) };
}

void VELMapView::adjustByCenter(int index, const GeoCoordinate &include)
{
    if (index < 0 || index >= m_placeMarks.size())
        return;
    const GeoCoordinate center = m_placeMarks.at(index).coordinate;
    setRegion({ center, spanIncluding(center, include) }, true);
    selectPlaceMark(index);
}

void VELMapView::updateUserLocation(const GeoCoordinate &coordinate, double accuracy)
{
    m_userLocation = coordinate;
    m_userAccuracy = accuracy;
    emit userLocationChanged();
    emit viewChanged();
    if (m_delegate)
        m_delegate->mapViewDidUpdateUserLocation(this, coordinate);
}

void VELMapView::setViewport(double width, double height)
{
    m_viewport = QSizeF(width, height);
    m_zoom = WebMercator::zoomForRegion(m_region, m_viewport, kMinimumZoom, kMaximumZoom);
    emit viewChanged();
}

QPointF VELMapView::pointOf(const GeoCoordinate &coordinate) const
{
    const QPointF centre = WebMercator::pixelOf(m_region.center, m_zoom);
    return WebMercator::pixelOf(coordinate, m_zoom) - centre
            + QPointF(m_viewport.width() / 2, m_viewport.height() / 2);
}

GeoCoordinate VELMapView::coordinateAt(const QPointF &point) const
{
    const QPointF centre = WebMercator::pixelOf(m_region.center, m_zoom);
    return WebMercator::coordinateOf(
            centre + point - QPointF(m_viewport.width() / 2, m_viewport.height() / 2), m_zoom);
}

QVariantList VELMapView::tiles() const
{
    QVariantList list;
    if (m_viewport.isEmpty())
        return list;
    const int size = WebMercator::kTileSize;
    const int count = 1 << m_zoom;
    const QPointF topLeft = WebMercator::pixelOf(m_region.center, m_zoom)
            - QPointF(m_viewport.width() / 2, m_viewport.height() / 2);
    const int firstX = int(std::floor(topLeft.x() / size)) - 1;
    const int firstY = std::max(0, int(std::floor(topLeft.y() / size)) - 1);
    const int lastX = int(std::floor((topLeft.x() + m_viewport.width()) / size)) + 1;
    const int lastY
            = std::min(count - 1, int(std::floor((topLeft.y() + m_viewport.height()) / size)) + 1);
    for (int y = firstY; y <= lastY; ++y) {
        for (int x = firstX; x <= lastX; ++x) {
            // Round the world east and west.
            const int wrapped = ((x % count) + count) % count;
            list.append(QVariantMap{
                    { QStringLiteral("source"),
                      QStringLiteral("image://maptile/%1/%2/%3").arg(m_zoom).arg(wrapped).arg(y) },
                    { QStringLiteral("x"), x * size - topLeft.x() },
                    { QStringLiteral("y"), y * size - topLeft.y() } });
        }
    }
    return list;
}

QVariantList VELMapView::markerPoints() const
{
    QVariantList points;
    for (const PlaceMark &mark : m_placeMarks)
        points.append(pointOf(mark.coordinate));
    return points;
}

QPointF VELMapView::userPoint() const
{
    return m_userLocation ? pointOf(*m_userLocation) : QPointF(-1000, -1000);
}

double VELMapView::userAccuracyPixels() const
{
    if (!m_userLocation)
        return 0;
    // Metres per pixel at the user's latitude.
    const double metres = 40075016.686 * std::cos(m_userLocation->latitude * M_PI / 180.0)
            / WebMercator::worldSize(m_zoom);
    return metres > 0 ? m_userAccuracy / metres : 0;
}

QString VELMapView::attribution() const
{
    return MapTiles::sharedInstance().attribution();
}

void VELMapView::viewMoved()
{
    m_region.span = WebMercator::spanAt(m_region.center, m_zoom, m_viewport);
    m_regionAnimated = false;
    emit viewChanged();
}

void VELMapView::pan(double dx, double dy)
{
    m_region.center
            = coordinateAt(QPointF(m_viewport.width() / 2 - dx, m_viewport.height() / 2 - dy));
    viewMoved();
}

void VELMapView::zoomAbout(int zoom, const QPointF &anchor)
{
    zoom = std::clamp(zoom, kMinimumZoom, kMaximumZoom);
    if (zoom == m_zoom)
        return;
    // The place under the anchor stays under it.
    const GeoCoordinate held = coordinateAt(anchor);
    m_zoom = zoom;
    const QPointF moved = pointOf(held);
    m_region.center = coordinateAt(QPointF(m_viewport.width() / 2, m_viewport.height() / 2) + moved
                                   - anchor);
    viewMoved();
}

void VELMapView::zoomIn(double x, double y)
{
    zoomAbout(m_zoom + 1, QPointF(x, y));
}

void VELMapView::zoomOut(double x, double y)
{
    zoomAbout(m_zoom - 1, QPointF(x, y));
}
