#pragma once

#include "MapTileModel.h"
#include "PlaceMark.h"

#include <QList>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class VELMapView;

// Hears where the user is, as the map learns it.
class VELMapViewDelegate
{
public:
    virtual ~VELMapViewDelegate() = default;
    virtual void mapViewDidUpdateUserLocation(VELMapView *, const GeoCoordinate &) { }
};

// A map's state: the region it shows, its markers and the selected one (its callout shows), and
// the user's position with its accuracy. The QML map draws it and reports the user's moves back.
class VELMapView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Maps are made by their screens")
    Q_PROPERTY(double centerLatitude READ centerLatitude NOTIFY regionChanged)
    Q_PROPERTY(double centerLongitude READ centerLongitude NOTIFY regionChanged)
    Q_PROPERTY(double latitudeDelta READ latitudeDelta NOTIFY regionChanged)
    Q_PROPERTY(double longitudeDelta READ longitudeDelta NOTIFY regionChanged)
    Q_PROPERTY(QVariantList placeMarks READ placeMarks NOTIFY placeMarksChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY placeMarksChanged)
    Q_PROPERTY(bool showsUserLocation READ showsUserLocation NOTIFY userLocationChanged)
    Q_PROPERTY(bool hasUserLocation READ hasUserLocation NOTIFY userLocationChanged)
    Q_PROPERTY(double userLatitude READ userLatitude NOTIFY userLocationChanged)
    Q_PROPERTY(double userLongitude READ userLongitude NOTIFY userLocationChanged)
    Q_PROPERTY(double userAccuracy READ userAccuracy NOTIFY userLocationChanged)
    // Drawing: the whole zoom shown; the tiles, the markers and the user sit on a layer whose
    // origin is placed at `layerOffset` in the viewport, so that a pan moves the layer alone.
    Q_PROPERTY(int zoom READ zoom NOTIFY viewChanged)
    Q_PROPERTY(QPointF layerOffset READ layerOffset NOTIFY viewChanged)
    Q_PROPERTY(MapTileModel *tileModel READ tileModel CONSTANT)
    Q_PROPERTY(QVariantList markerPoints READ markerPoints NOTIFY layerChanged)
    Q_PROPERTY(QPointF userPoint READ userPoint NOTIFY layerChanged)
    Q_PROPERTY(double userAccuracyPixels READ userAccuracyPixels NOTIFY layerChanged)
    Q_PROPERTY(QString attribution READ attribution CONSTANT)
    // An animated change of region: the view is drawn for the new region at once, and moved and
    // scaled (about the viewport's middle, after the shift) from where it was on the way there.
    // The view eases `transitionProgress` from 0 to 1 over `transitionDuration` once a transition
    // starts; the animator ends it.
    Q_PROPERTY(QPointF transitionShift READ transitionShift NOTIFY transitionChanged)
    Q_PROPERTY(double transitionScale READ transitionScale NOTIFY transitionChanged)
    Q_PROPERTY(bool transitioning READ isTransitioning NOTIFY transitionChanged)
    Q_PROPERTY(double transitionProgress READ transitionProgress WRITE setTransitionProgress NOTIFY
                       transitionChanged)
    Q_PROPERTY(int transitionDuration READ transitionDuration CONSTANT)
    // The user is drawn: shown and known.
    Q_PROPERTY(bool drawsUser READ drawsUser NOTIFY userLocationChanged)

public:
    explicit VELMapView(QObject *parent = nullptr);

    VELMapViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(VELMapViewDelegate *delegate) { m_delegate = delegate; }

    QList<PlaceMark> placeMarksArray() const { return m_placeMarks; }
    // In place of the markers shown; none selected.
    void setPlaceMarksArray(const QList<PlaceMark> &marks);
    // {latitude, longitude, name, address} of each marker, for the view.
    QVariantList placeMarks() const;
    int selectedIndex() const { return m_selected; }
    Q_INVOKABLE void selectPlaceMark(int index);

    GeoRegion region() const { return m_region; }
    void setRegion(const GeoRegion &region, bool animated = false);
    double centerLatitude() const { return m_region.center.latitude; }
    double centerLongitude() const { return m_region.center.longitude; }
    double latitudeDelta() const { return m_region.span.latitudeDelta; }
    double longitudeDelta() const { return m_region.span.longitudeDelta; }

    // Centred on the marker, animated, the marker selected.
    void adjustByCenter(int index);
    // Centred on the marker with room for the other place on every side (a span over 2 degrees
    // reads 2), animated, the marker selected.
    void adjustByCenter(int index, const GeoCoordinate &include);
    static GeoSpan spanIncluding(const GeoCoordinate &center, const GeoCoordinate &other);

    // On unless turned off: the map always shows where the user is.
    bool showsUserLocation() const { return m_showsUserLocation; }
    void setShowsUserLocation(bool shows);
    bool hasUserLocation() const { return m_userLocation.has_value(); }
    double userLatitude() const { return m_userLocation ? m_userLocation->latitude : 0; }
    double userLongitude() const { return m_userLocation ? m_userLocation->longitude : 0; }
    double userAccuracy() const { return m_userAccuracy; }
    // The location utility's news: where the user is, within how many metres.
    void updateUserLocation(const GeoCoordinate &coordinate, double accuracy);

    static constexpr int kMinimumZoom = 2;
    static constexpr int kMaximumZoom = 18;
    // The view's size in points; the zoom follows the region's span from then on.
    Q_INVOKABLE void setViewport(double width, double height);
    int zoom() const { return m_zoom; }
    QPointF layerOffset() const;
    // The tiles over the viewport and a tile around it.
    MapTileModel *tileModel() const { return m_tileModel; }
    // Each marker's point on the layer.
    QVariantList markerPoints() const;
    QPointF userPoint() const;
    double userAccuracyPixels() const;
    QString attribution() const;
    // In the viewport, the copy of the world nearest the centre.
    QPointF pointOf(const GeoCoordinate &coordinate) const;
    GeoCoordinate coordinateAt(const QPointF &point) const;
    // The user's hand: the map follows a drag, and zooms one step about a point, by the buttons
    // or by a wheel's notch (a touchpad's small steps add up to notches).
    Q_INVOKABLE void pan(double dx, double dy);
    Q_INVOKABLE void zoomIn(double x, double y);
    Q_INVOKABLE void zoomOut(double x, double y);
    Q_INVOKABLE void wheel(double angleDeltaY, double x, double y);

    // Two fingers: the pinch's scale since it began, about the point between them; each
    // doubling (or halving) is a zoom step, counted from 1.6 (or 1 / 1.6) for the hand's ease.
    Q_INVOKABLE void pinchStarted() { m_pinchApplied = 1; }
    Q_INVOKABLE void pinch(double scale, double x, double y);
    Q_INVOKABLE void zoomInAtMiddle() { zoomIn(m_viewport.width() / 2, m_viewport.height() / 2); }
    Q_INVOKABLE void zoomOutAtMiddle() { zoomOut(m_viewport.width() / 2, m_viewport.height() / 2); }

    static constexpr int kTransitionMilliseconds = 350;
    QPointF transitionShift() const;
    double transitionScale() const;
    bool isTransitioning() const { return m_transitioning; }
    double transitionProgress() const { return m_progress; }
    void setTransitionProgress(double progress);
    int transitionDuration() const { return kTransitionMilliseconds; }
    bool drawsUser() const { return m_showsUserLocation && hasUserLocation(); }

signals:
    void regionChanged();
    void placeMarksChanged();
    void userLocationChanged();
    void viewChanged();
    // The layer's contents moved on it: another zoom or origin, the markers or the user.
    void layerChanged();
    void transitionChanged();
    void transitionStarted();

private:
    // What the viewport's middle shows: the place, as a fraction of the world square, and the
    // zoom, fractional on the way between two.
    struct Sight
    {
        QPointF place;
        double zoom = 0;
    };

    VELMapViewDelegate *m_delegate = nullptr;
    QList<PlaceMark> m_placeMarks;
    int m_selected = -1;
    GeoRegion m_region{ { 39.9087, 116.3975 }, { 0.05, 0.05 } };
    bool m_showsUserLocation = true;
    std::optional<GeoCoordinate> m_userLocation;
    double m_userAccuracy = 0;
    QSizeF m_viewport;
    int m_zoom = 14;
    MapTileModel *m_tileModel = nullptr;
    double m_wheel = 0;
    // Where an animated change of region set out from; the animation runs from 0 to 1.
    Sight m_setOut;
    bool m_transitioning = false;
    double m_progress = 1;
    int m_transitionCount = 0;
    double m_pinchApplied = 1;

    Sight sight() const;
    Sight shownSight() const;
    void stopTransition();
    // A hand on the map during a transition: the map stays where it is drawn.
    void takeOverFromTransition();

    // The world pixel of the coordinate's copy nearest the centre.
    QPointF worldPixelOf(const GeoCoordinate &coordinate) const;
    QPointF topLeftPixel() const;
    QPointF layerPointOf(const GeoCoordinate &coordinate) const;
    void zoomAbout(int zoom, const QPointF &anchor);
    void viewMoved();
    // After any change of region, zoom or viewport.
    void redraw();
};
