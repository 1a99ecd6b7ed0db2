/*
 * Keeps the state of a slippy map for a QML view: place marks and their selection, the shown
 * region, and an integer zoom derived from the region and viewport size. It also holds an animated
 * transition whose progress the view drives, and the user's position. Every region or zoom change
 * ends in redraw. redraw asks the tile model for the tiles around the viewport and positions them
 * relative to a layer origin. Markers and the user dot use that same origin through layerPointOf.
 * Gestures (pan, wheel, pinch, zoom buttons) first freeze any transition in progress and then move
 * the centre through viewMoved.
 */
#include "VELMapView.h"

#include "shell/Animator.h"
#include "storage/MapTiles.h"

#include <QVariantMap>

#include <algorithm>

#include <cmath>

namespace {

// Tiles from the layer's origin before it moves to the view: the scene graph places items in
// single precision.
constexpr int kLayerReach = 64;

} // namespace

// The tile model is a child of the map view and is destroyed with it.
VELMapView::VELMapView(QObject *parent) : QObject(parent), m_tileModel(new MapTileModel(this)) { }

void VELMapView::setPlaceMarksArray(const QList<PlaceMark> &marks)
{
    // Marker positions are in layer coordinates, so a new set also signals a layer change, and any
    // selection is dropped.
    m_placeMarks = marks;
    m_selected = -1;
    emit placeMarksChanged();
    emit layerChanged();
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
    // An index out of range clears the selection; an unchanged selection emits nothing.
    const int selected = index >= 0 && index < m_placeMarks.size() ? index : -1;
    if (selected == m_selected)
        return;
    m_selected = selected;
    emit placeMarksChanged();
}

void VELMapView::setRegion(const GeoRegion &region, bool animated)
{
    // Until it has a size the view has shown nothing to set out from.
    const bool moving = animated && !m_viewport.isEmpty();
    // Taken before the transition stops, so a new move sets out from where the previous one had
    // reached on screen.
    const Sight from = shownSight();
    stopTransition();
    m_region = region;
    if (!m_viewport.isEmpty())
        m_zoom = WebMercator::zoomForRegion(m_region, m_viewport, kMinimumZoom, kMaximumZoom);
    emit regionChanged();
    redraw();
    const Sight to = sight();
    if (moving && (from.place != to.place || from.zoom != to.zoom)) {
        m_setOut = from;
        m_transitioning = true;
        m_progress = 0;
        // Each transition gets a number. A timer from an earlier transition finds a different
        // number and does nothing, so setting a region twice within the duration is not cut short
        // by the first timer.
        const int count = ++m_transitionCount;
        emit transitionChanged();
        emit transitionStarted();
        Animator::after(kTransitionMilliseconds, this, [this, count] {
            if (count == m_transitionCount)
                stopTransition();
        });
    }
}

VELMapView::Sight VELMapView::sight() const
{
    const double world = WebMercator::worldSize(m_zoom);
    // The place is a fraction of the world width, so sights at different zooms can be
    // interpolated.
    return { WebMercator::pixelOf(m_region.center, m_zoom) / world, double(m_zoom) };
}

VELMapView::Sight VELMapView::shownSight() const
{
    const Sight to = sight();
    if (!isTransitioning())
        return to;
    const double t = m_progress;
    // The shorter way round the world.
    QPointF from = m_setOut.place;
    // For example, from 0.95 to 0.05 the shift is round(-0.9) = -1, so the move runs from -0.05 to
    // 0.05 across the seam instead of back across the world.
    from.rx() += std::round(to.place.x() - from.x());
    return { from + (to.place - from) * t, m_setOut.zoom + (to.zoom - m_setOut.zoom) * t };
}

void VELMapView::setTransitionProgress(double progress)
{
    // The view's easing may run on a moment after the transition ended.
    if (!m_transitioning || progress == m_progress)
        return;
    // Clamped to 0 through 1, so shownSight never overshoots either end.
    m_progress = std::clamp(progress, 0.0, 1.0);
    emit transitionChanged();
}

void VELMapView::stopTransition()
{
    if (!m_transitioning)
        return;
    m_transitioning = false;
    // Progress 1 makes shownSight equal to sight.
    m_progress = 1;
    emit transitionChanged();
}

void VELMapView::takeOverFromTransition()
{
    if (!m_transitioning)
        return;
    const Sight shown = shownSight();
    // Freezes the position on screen as the new centre at the target zoom. The zoom itself stays
    // the target, so a gesture continues from there.
    m_region.center
            = WebMercator::coordinateOf(shown.place * WebMercator::worldSize(m_zoom), m_zoom);
    stopTransition();
}

QPointF VELMapView::transitionShift() const
{
    const Sight shown = shownSight();
    // The pixel offset, at the current zoom, that the view applies to draw the shown place instead
    // of the target.
    return (sight().place - shown.place) * WebMercator::worldSize(m_zoom);
}

double VELMapView::transitionScale() const
{
    // Scale of the shown zoom against the target: a shown 10.5 against a target 12 gives 2^-1.5,
    // about 0.35.
    return std::exp2(shownSight().zoom - m_zoom);
}

void VELMapView::adjustByCenter(int index)
{
    if (index < 0 || index >= m_placeMarks.size())
        return;
    // The current span is kept; only the centre moves to the mark.
    setRegion({ m_placeMarks.at(index).coordinate, m_region.span }, true);
    selectPlaceMark(index);
}

GeoSpan VELMapView::spanIncluding(const GeoCoordinate &center, const GeoCoordinate &other)
{
    // Each difference in single precision, as the positions are kept.
    const float latitude = std::fabs(float(center.latitude - other.latitude));
    const float longitude = std::fabs(float(center.longitude - other.longitude));
    // Twice the distance on each axis, so that the other point fits around the centre. A
    // difference of 0.3 degrees gives a span of 0.6; any difference over 1 degree gives 2.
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
    emit layerChanged();
    // The delegate is told of every update, even of an unchanged coordinate.
    if (m_delegate)
        m_delegate->mapViewDidUpdateUserLocation(this, coordinate);
}

void VELMapView::setShowsUserLocation(bool shows)
{
    if (shows == m_showsUserLocation)
        return;
    m_showsUserLocation = shows;
    emit userLocationChanged();
}

void VELMapView::setViewport(double width, double height)
{
    m_viewport = QSizeF(width, height);
    // Fitting the region to the new size may change the zoom, and it always redraws.
    m_zoom = WebMercator::zoomForRegion(m_region, m_viewport, kMinimumZoom, kMaximumZoom);
    redraw();
}

QPointF VELMapView::worldPixelOf(const GeoCoordinate &coordinate) const
{
    QPointF pixel = WebMercator::pixelOf(coordinate, m_zoom);
    const double world = WebMercator::worldSize(m_zoom);
    const double centre = WebMercator::pixelOf(m_region.center, m_zoom).x();
    // Puts the point on the copy of the world nearest the centre. With a world of 1024 px, a
    // centre at 1000 and a point at 10, round(990 / 1024) = 1 moves the point to 1034.
    pixel.rx() += world * std::round((centre - pixel.x()) / world);
    return pixel;
}

QPointF VELMapView::topLeftPixel() const
{
    return WebMercator::pixelOf(m_region.center, m_zoom)
            - QPointF(m_viewport.width() / 2, m_viewport.height() / 2);
}

QPointF VELMapView::pointOf(const GeoCoordinate &coordinate) const
{
    return worldPixelOf(coordinate) - topLeftPixel();
}

QPointF VELMapView::layerPointOf(const GeoCoordinate &coordinate) const
{
    // Layer coordinates keep numbers small for single-precision placement, whatever the absolute
    // world pixel.
    return worldPixelOf(coordinate) - QPointF(m_tileModel->origin() * WebMercator::kTileSize);
}

QPointF VELMapView::layerOffset() const
{
    return QPointF(m_tileModel->origin() * WebMercator::kTileSize) - topLeftPixel();
}

GeoCoordinate VELMapView::coordinateAt(const QPointF &point) const
{
    const QPointF centre = WebMercator::pixelOf(m_region.center, m_zoom);
    // Inverse of pointOf, taken at the current zoom, without the wrap to the nearest world copy.
    return WebMercator::coordinateOf(
            centre + point - QPointF(m_viewport.width() / 2, m_viewport.height() / 2), m_zoom);
}

void VELMapView::redraw()
{
    // With no size there is nothing to tile; the view still hears of the change.
    if (m_viewport.isEmpty()) {
        emit viewChanged();
        return;
    }
    const int size = WebMercator::kTileSize;
    const int count = 1 << m_zoom;
    const QPointF topLeft = topLeftPixel();
    // As many tiles wherever the view is, so that a pan hands rows over and never adds or drops
    // them: the viewport's span in tiles, one more for a view between tiles, one around it.
    const QPoint corner(int(std::floor(topLeft.x() / size)), int(std::floor(topLeft.y() / size)));
    const QPoint span(int(std::ceil(m_viewport.width() / size)),
                      int(std::ceil(m_viewport.height() / size)));
    // Columns are not clamped, so they can run past the world's edge; rows are clamped to the tile
    // rows that exist at this zoom.
    const QPoint first(corner.x() - 1, std::max(0, corner.y() - 1));
    const QPoint last(corner.x() + span.x() + 1, std::min(count - 1, corner.y() + span.y() + 1));
    QPoint origin = m_tileModel->origin();
    const QPoint away = first - origin;
    // The origin stays put while the first tile is within kLayerReach of it, so small pans do not
    // move the layer. A zoom change or a far pan resets the origin to the first tile.
    if (m_zoom != m_tileModel->zoom() || std::abs(away.x()) > kLayerReach
        || std::abs(away.y()) > kLayerReach)
        origin = first;
    QList<QPoint> tiles;
    for (int y = first.y(); y <= last.y(); ++y)
        for (int x = first.x(); x <= last.x(); ++x)
            tiles.append(QPoint(x, y));
    const bool layerMoved = m_zoom != m_tileModel->zoom() || origin != m_tileModel->origin();
    m_tileModel->show(m_zoom, origin, tiles);
    emit viewChanged();
    // The layer moves only when the zoom or origin changed, which is when markers and the user dot
    // must be placed again.
    if (layerMoved)
        emit layerChanged();
}

QVariantList VELMapView::markerPoints() const
{
    QVariantList points;
    for (const PlaceMark &mark : m_placeMarks)
        points.append(layerPointOf(mark.coordinate));
    return points;
}

QPointF VELMapView::userPoint() const
{
    // With no user location the dot is placed far outside any view.
    return m_userLocation ? layerPointOf(*m_userLocation) : QPointF(-1e6, -1e6);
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
    // The span is recomputed from what the viewport now shows, so a later setRegion with this span
    // keeps the zoom.
    m_region.span = WebMercator::spanAt(m_region.center, m_zoom, m_viewport);
    emit regionChanged();
    redraw();
}

void VELMapView::pan(double dx, double dy)
{
    takeOverFromTransition();
    // Dragging the content by dx, dy puts the old view point at centre minus the drag under the
    // centre.
    m_region.center
            = coordinateAt(QPointF(m_viewport.width() / 2 - dx, m_viewport.height() / 2 - dy));
    viewMoved();
}

void VELMapView::zoomAbout(int zoom, const QPointF &anchor)
{
    zoom = std::clamp(zoom, kMinimumZoom, kMaximumZoom);
    if (zoom == m_zoom)
        return;
    takeOverFromTransition();
    // The place under the anchor stays under it.
    const GeoCoordinate held = coordinateAt(anchor);
    m_zoom = zoom;
    // Still measured from the old centre, now at the new zoom. Zooming in by one with the anchor
    // 100 px right of centre puts the held place 200 px right, so the centre moves 100 px right.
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

void VELMapView::wheel(double angleDeltaY, double x, double y)
{
    constexpr double kNotch = 120;
    // A turn the other way starts afresh.
    if ((m_wheel > 0 && angleDeltaY < 0) || (m_wheel < 0 && angleDeltaY > 0))
        m_wheel = 0;
    m_wheel += angleDeltaY;
    // Each full 120-unit notch is one zoom step, and the remainder carries over: deltas of 60 and
    // 90 give one zoom in and keep 30.
    for (; m_wheel >= kNotch; m_wheel -= kNotch)
        zoomIn(x, y);
    for (; m_wheel <= -kNotch; m_wheel += kNotch)
        zoomOut(x, y);
}

void VELMapView::pinch(double scale, double x, double y)
{
    constexpr double kStep = 1.6;
    // m_pinchApplied is the scale already spent on zoom steps. From 1, a scale above 1.6 zooms in
    // once and makes it 2. Falling back below 2 / 1.6 = 1.25 zooms out and returns it to 1.
    for (; scale > m_pinchApplied * kStep; m_pinchApplied *= 2)
        zoomIn(x, y);
    for (; scale < m_pinchApplied / kStep; m_pinchApplied /= 2)
        zoomOut(x, y);
}
