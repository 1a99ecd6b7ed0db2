/*
 * Shows the event's place mark on a map, tracks the user's location while the screen is visible,
 * and offers directions through an action sheet. The map view is made only for an event whose
 * coordinates pass the check in viewDidLoad. viewDidAppear centres the map on the mark and follows
 * location fixes, while viewDidDisappear and the destructor stop following. The sheet's first
 * button opens a directions URL whose form depends on the system version.
 */
#include "MapController.h"

#include "LocalizedCurrentLocation.h"
#include "VELLocationUtil.h"

#include "platform/LocalizedStrings.h"
#include "platform/SystemHandoff.h"
#include "platform/SystemVersion.h"
#include "shell/EVControllerFactory.h"
#include "shell/TabBarController.h"
#include "stat/VELEventLogger.h"
#include "storage/AppContext.h"
#include "theme/VELSkinKeys.h"

#include <QVersionNumber>

namespace {

// The map application's and the web map's host: a desktop's map application is its browser, and
// this host answers both forms of directions in any of them.
const QString kMapApplicationBase = QStringLiteral("https://maps.google.com");
// Both forms of directions go to the same host.
const QString kWebMapBase = kMapApplicationBase;

} // namespace

MapController::MapController(QObject *parent)
    : EVBaseViewController(QUrl(QStringLiteral("qrc:/Velari/Discovery/MapView.qml")), parent)
{
    setTitle(LocalizedStrings::text("lsEventMap"));
    addRightButtonWithImage(kImageNavbarDirectionButtonKey, [this] { askToLaunchGoogleMap(); });
}

MapController::~MapController()
{
    // Stops following if this screen still does, so the shared location utility is not left
    // following on its behalf.
    setFollowing(false);
}

void MapController::viewDidLoad()
{
    const VELEventPtr shown = event();
    // Without an event, or with a latitude or longitude not above 0.00001, no map view is made and
    // viewDidAppear returns early.
    if (!shown || !(shown->lat() > 0.00001f && shown->lng() > 0.00001f))
        return;
    m_mapView = new VELMapView(this);
    m_mapView->setDelegate(this);
    PlaceMark mark(shown->lat(), shown->lng());
    mark.name = shown->title();
    mark.address = shown->address();
    m_mapView->setPlaceMarksArray({ mark });
    emit mapViewChanged();
}

void MapController::viewDidAppear()
{
    // Reset on each appearance, so the first user location of this visit may recentre the map
    // once.
    m_hasLoadedUserLocation = false;
    if (!m_mapView || m_mapView->placeMarksArray().isEmpty())
        return;
    m_mapView->setRegion(
            { m_mapView->placeMarksArray().first().coordinate, { kShownSpan, kShownSpan } });
    m_mapView->adjustByCenter(0);
    // The user's dot follows the location utility's fixes while the map shows, starting from the
    // last one known.
    VELLocationUtil &location = VELLocationUtil::sharedInstance();
    if (!m_following) {
        // Connected once and kept across appearances, which is why the handler checks that the
        // view is visible.
        m_following = connect(&location, &VELLocationUtil::fixArrived, this,
                              [this](const VELLocationFix &fix) {
                                  if (m_mapView && isViewVisible())
                                      m_mapView->updateUserLocation({ fix.latitude, fix.longitude },
                                                                    fix.horizontalAccuracy);
                              });
    }
    // The last known fix is drawn at once, before new fixes arrive.
    if (const auto known = location.bestEffortAtLocation())
        m_mapView->updateUserLocation({ known->latitude, known->longitude },
                                      known->horizontalAccuracy);
    location.startUpdatingLocation();
    setFollowing(true);
}

void MapController::viewDidDisappear()
{
    setFollowing(false);
}

void MapController::setFollowing(bool following)
{
    // Repeated calls with the same value do nothing, so each start is paired with one stop.
    if (following == m_followsUser)
        return;
    m_followsUser = following;
    VELLocationUtil &location = VELLocationUtil::sharedInstance();
    if (following)
        location.startFollowing();
    else
        location.stopFollowing();
}

void MapController::mapViewDidUpdateUserLocation(VELMapView *map, const GeoCoordinate &where)
{
    AppContext &context = AppContext::sharedInstance();
    // The coordinates pass through float and keep only float precision.
    context.setLatitude(double(float(where.latitude)), double(float(where.longitude)));
    if (m_hasLoadedUserLocation)
        return;
    const VELEventPtr shown = event();
    const auto city = context.currentCity();
    // The map recentres only when the user's current city is the event's city, and only once per
    // appearance.
    if (!shown || !city || city->identifier() != shown->locId())
        return;
    m_hasLoadedUserLocation = true;
    if (!map->placeMarksArray().isEmpty())
        map->adjustByCenter(0, where);
}

// Example: "6" and "6.0.1" reach 6 and give true, while "5.1.1" gives false.
bool MapController::hasMapApplication(const QString &version)
{
    // "6" is 6.0: trailing zeros do not count.
    return QVersionNumber::fromString(version).normalized() >= QVersionNumber(6);
}

void MapController::askToLaunchGoogleMap()
{
    TabBarController *tabs = EVControllerFactory::sharedInstance().tabBarController();
    // With no tab bar, or with a sheet already up, nothing new is shown.
    if (!tabs || m_directionsSheet)
        return;
    // The sheet may answer after the screen is gone, and the guard then does nothing.
    QPointer<MapController> self(this);
    m_directionsSheet = VELAlert::actionSheet(
            QString(), LocalizedStrings::text("lsCancel"), QString(),
            { LocalizedStrings::text(hasMapApplication(SystemVersion::current())
                                             ? "lsOpenAppleMap"
                                             : "lsOpenGoogleMap") },
            [self](int index) {
                if (!self)
                    return;
                // Cleared first, so the next tap can show a new sheet.
                self->m_directionsSheet.clear();
                if (index == 0)
                    self->launchGoogleMap();
            });
    tabs->presentAlert(m_directionsSheet);
}

// Versions from 6 get just a destination, while older ones get the current-location phrase as the
// start and dirflg=r. Example: an address "A & B" is sent as daddr=A%20%26%20B.
QUrl MapController::directionsUrl(const QString &version, const QString &address,
                                  const QString &currentLocation)
{
    // Each value escaped whole as UTF-8: an "&" in an address must not end it.
    const auto escaped = [](const QString &value) {
        return QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    const QString text = hasMapApplication(version)
            ? kMapApplicationBase + QStringLiteral("/maps?daddr=%1").arg(escaped(address))
            : kWebMapBase
                    + QStringLiteral("/maps?dirflg=r&saddr=%1&daddr=%2")
                              .arg(escaped(currentLocation), escaped(address));
    // The text is already escaped, so it is parsed strictly as encoded.
    return QUrl::fromEncoded(text.toLatin1(), QUrl::StrictMode);
}

void MapController::launchGoogleMap()
{
    const VELEventPtr shown = event();
    // Without an event nothing opens, though the tap is still logged.
    if (shown)
        SystemHandoff::openUrl(
                directionsUrl(SystemVersion::current(), shown->address(),
                              LocalizedCurrentLocation::currentLocationStringForCurrentLanguage()));
    VELEventLogger::event(kPage, QStringLiteral("NavigationButton"));
}
