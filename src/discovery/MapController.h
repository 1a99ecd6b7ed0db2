#pragma once

#include "VELMapView.h"

#include "api/VELEvent.h"
#include "shell/EVBaseViewController.h"
#include "shell/VELAlert.h"

#include <QPointer>

// Where one event takes place: its marker with title and address, the user's position, both
// framed when the user is in the event's city, and directions handed to a map application.
class MapController : public EVBaseViewController, public VELMapViewDelegate
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are made by the screen factory")
    Q_PROPERTY(VELMapView *mapView READ mapView NOTIFY mapViewChanged)

public:
    // The span every showing starts with.
    static constexpr double kShownSpan = 0.015;
    static inline const QString kPage = QStringLiteral("EventDetailPage");

    explicit MapController(QObject *parent = nullptr);
    ~MapController() override;

    VELEventPtr event() const { return contextRecord<VELEvent>(kContextEventKey); }
    // None for an event without a position.
    VELMapView *mapView() const { return m_mapView; }
    bool hasLoadedUserLocation() const { return m_hasLoadedUserLocation; }

    void askToLaunchGoogleMap();
    VELAlert *directionsSheet() const { return m_directionsSheet; }
    void launchGoogleMap();
    // Where directions are asked for: the map application's page for the address from systems
    // of version 6.0 on, else the web map's public-transport directions from here.
    static QUrl directionsUrl(const QString &systemVersion, const QString &address,
                              const QString &currentLocation);
    // Whether the system's version, compared part by part, is at least 6.0.
    static bool hasMapApplication(const QString &systemVersion);

    void mapViewDidUpdateUserLocation(VELMapView *map, const GeoCoordinate &where) override;

signals:
    void mapViewChanged();

protected:
    void viewDidLoad() override;
    void viewDidAppear() override;
    void viewDidDisappear() override;

private:
    void setFollowing(bool following);

    VELMapView *m_mapView = nullptr;
    bool m_hasLoadedUserLocation = false;
    QMetaObject::Connection m_following;
    bool m_followsUser = false;
    QPointer<VELAlert> m_directionsSheet;
};
