#include "VELMapView.h"

#include <QVariantMap>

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
    emit regionChanged();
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
    if (m_delegate)
        m_delegate->mapViewDidUpdateUserLocation(this, coordinate);
}

void VELMapView::regionChangedByUser(double latitude, double longitude, double latitudeDelta,
                                     double longitudeDelta)
{
    // The view already shows it: no animation, and no signal back to move it again.
    m_region = { { latitude, longitude }, { latitudeDelta, longitudeDelta } };
    m_regionAnimated = false;
}
