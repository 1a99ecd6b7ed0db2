/*
 * Runs the device position cycle. A position source, either the system's or an NMEA replay, feeds
 * fixes into didUpdateToLocation. That method keeps them as measurements, picks the best fresh one
 * and stores a good one in the application context. A repeating timer starts a run every minute,
 * and a single-shot deadline started with each timed run falls back to the best measurement.
 * Follower counting keeps the source running between runs without affecting them. Errors from the
 * source are mapped to the three failure codes and handled in didFailWithError.
 */
#include "VELLocationUtil.h"

#include "api/VELLoc.h"
#include "api/VELService.h"
#include "api/VelariQueryCity.h"
#include "platform/Clock.h"
#include "platform/SharedInstances.h"
#include "storage/AppContext.h"

#include <QFile>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QLoggingCategory>
#include <QNmeaPositionInfoSource>

#include <cmath>

Q_LOGGING_CATEGORY(lcLocation, "velari.location")

namespace {

// Metres of error per unit of dilution of precision in the replayed track (Qt reports twice
// this times the dilution as the accuracy).
constexpr double kReplayRangeError = 25;

} // namespace

VELLocationFix VELLocationFix::fromPositionInfo(const QGeoPositionInfo &info)
{
    VELLocationFix fix;
    fix.latitude = info.coordinate().latitude();
    fix.longitude = info.coordinate().longitude();
    const bool hasAccuracy = info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)
            && !std::isnan(info.attribute(QGeoPositionInfo::HorizontalAccuracy));
    // Accuracy -1 marks the fix as unusable when the attribute is missing, is NaN, or the
    // coordinate itself is invalid.
    fix.horizontalAccuracy = hasAccuracy && info.coordinate().isValid()
            ? info.attribute(QGeoPositionInfo::HorizontalAccuracy)
            : -1;
    fix.timestamp = info.timestamp();
    return fix;
}

VELLocationUtil &VELLocationUtil::sharedInstance()
{
    return SharedInstance<VELLocationUtil>::get();
}

VELLocationUtil::VELLocationUtil()
{
    // The repeating timer begins the next run; the single-shot deadline ends a run that has not
    // settled.
    m_timer.setInterval(kTimerMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &VELLocationUtil::startUpdatingLocation);
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(kDeadlineMilliseconds);
    connect(&m_deadline, &QTimer::timeout, this, &VELLocationUtil::timeoutUpdatingLocation);
}

VELLocationUtil::~VELLocationUtil() = default;

void VELLocationUtil::setPositionSource(QGeoPositionInfoSource *source)
{
    if (m_source == source)
        return;
    // The previous source is owned here, so it is deleted even when the replacement is null.
    delete m_source;
    m_source = source;
    if (!source)
        return;
    source->setParent(this);
    connect(source, &QGeoPositionInfoSource::positionUpdated, this,
            [this](const QGeoPositionInfo &info) {
                didUpdateToLocation(VELLocationFix::fromPositionInfo(info));
            });
    connect(source, &QGeoPositionInfoSource::errorOccurred, this,
            [this](QGeoPositionInfoSource::Error error) {
                // Access refusal maps to Denied, a source timeout to LocationUnknown, and every
                // other error to Network.
                switch (error) {
                case QGeoPositionInfoSource::NoError: return;
                case QGeoPositionInfoSource::AccessError: return didFailWithError(Denied);
                case QGeoPositionInfoSource::UpdateTimeoutError:
                    return didFailWithError(LocationUnknown);
                default: return didFailWithError(Network);
                }
            });
}

QGeoPositionInfoSource *VELLocationUtil::createPositionSource(QObject *parent,
                                                              const QString &nmeaPath)
{
    // The system source is tried only when no track is given. An explicit path always replays.
    if (nmeaPath.isEmpty()) {
        QGeoPositionInfoSource *system = QGeoPositionInfoSource::createDefaultSource(parent);
        // GeoClue answers only through the system bus; without one it stays silent forever.
        const bool silent = system && system->sourceName() == QLatin1String("geoclue2")
                && !QFile::exists(QStringLiteral("/run/dbus/system_bus_socket"))
                && qEnvironmentVariableIsEmpty("DBUS_SYSTEM_BUS_ADDRESS");
        // A system source that is itself an NMEA source is not kept; the bundled track replaces
        // it.
        if (system && !silent && system->sourceName() != QLatin1String("nmea"))
            return system;
        delete system;
    }
    const QString path = nmeaPath.isEmpty()
            ? QStringLiteral(":/Velari/Discovery/resources/shanghai.nmea")
            : nmeaPath;
    auto *file = new QFile(path);
    // An unreadable track gives no source at all, so setPositionSource with the result leaves
    // positions off.
    if (!file->open(QIODevice::ReadOnly)) {
        qCWarning(lcLocation) << "no position track at" << path;
        delete file;
        return nullptr;
    }
    auto *replay = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, parent);
    // The file belongs to the replay and goes away with it. Simulation mode plays the recorded
    // fixes at their recorded pace.
    file->setParent(replay);
    replay->setDevice(file);
    replay->setUserEquivalentRangeError(kReplayRangeError);
    return replay;
}

void VELLocationUtil::startLocationTimer()
{
    // The next fix goes to the delegate. This first run starts at once; the deadline is armed only
    // by runs the timer starts through startUpdatingLocation.
    m_isFirstLoaded = true;
    startUpdates();
    m_timer.start();
}

void VELLocationUtil::stopLocationTimer()
{
    m_timer.stop();
}

void VELLocationUtil::startUpdatingLocation()
{
    startUpdates();
    m_deadline.start();
}

void VELLocationUtil::stopUpdatingLocation()
{
    stopUpdates();
    // Ending a run also drops its measurements and best fix.
    reset();
}

void VELLocationUtil::reset()
{
    m_bestEffort.reset();
    m_measurements.clear();
}

void VELLocationUtil::startUpdates()
{
    m_updating = true;
    if (m_source)
        m_source->startUpdates();
}

void VELLocationUtil::stopUpdates()
{
    m_updating = false;
    // The source keeps running while any follower remains; only the run flag drops.
    if (m_source && m_followers == 0)
        m_source->stopUpdates();
}

void VELLocationUtil::startFollowing()
{
    // The source starts only for the first follower and only outside a run, because during a run
    // it is already on.
    if (++m_followers == 1 && m_source && !m_updating)
        m_source->startUpdates();
}

void VELLocationUtil::stopFollowing()
{
    if (m_followers == 0)
        return;
    // Extra stops at zero are ignored, so the count never goes negative.
    if (--m_followers == 0 && m_source && !m_updating)
        m_source->stopUpdates();
}

void VELLocationUtil::didUpdateToLocation(const VELLocationFix &fix)
{
    // Between the runs the fixes come only for the followers.
    if (!m_updating && m_followers > 0) {
        if (fix.horizontalAccuracy >= 0)
            emit fixArrived(fix);
        return;
    }
    // Reported once per startLocationTimer, whatever the fix's quality.
    if (m_isFirstLoaded) {
        m_isFirstLoaded = false;
        if (m_delegate)
            m_delegate->locationUpdate(fix);
    }
    m_measurements.append(fix);
    if (fix.horizontalAccuracy >= 0)
        emit fixArrived(fix);
    // A fix older than three seconds, or without a time, stays in the measurements for the
    // deadline but cannot end the run.
    if (!fix.timestamp.isValid() || fix.timestamp.secsTo(Clock::now()) > kFreshSeconds)
        return;
    if (fix.horizontalAccuracy < 0)
        return;
    // Only a strictly better accuracy replaces the best fix; an equal one is ignored.
    if (m_bestEffort && !(m_bestEffort->horizontalAccuracy > fix.horizontalAccuracy))
        return;
    // The run stops before the best fix is set, because stopping clears the best fix and the
    // measurements. A fix worse than 100 m therefore becomes the best but is not stored. A
    // deadline that fires later finds no measurements and stores nothing.
    stopUpdatingLocation();
    m_bestEffort = fix;
    // For example, a fix of 80 m is stored and the deadline is cancelled; a fix of 150 m is kept
    // only as the best effort.
    if (fix.horizontalAccuracy <= kDesiredAccuracy) {
        storePosition(fix);
        m_deadline.stop();
    }
}

void VELLocationUtil::timeoutUpdatingLocation()
{
    m_deadline.stop();
    if (m_measurements.isEmpty())
        return;
    std::optional<VELLocationFix> best;
    // The lowest valid accuracy wins. With <= a later fix wins a tie. It is stored even if worse
    // than 100 m.
    for (const VELLocationFix &fix : std::as_const(m_measurements)) {
        if (fix.horizontalAccuracy >= 0
            && (!best || fix.horizontalAccuracy <= best->horizontalAccuracy))
            best = fix;
    }
    if (best)
        storePosition(*best);
    stopUpdatingLocation();
}

void VELLocationUtil::didFailWithError(int code)
{
    // Refusal also stops the minute cycle and writes 0,0 to the context as the position.
    if (code == Denied) {
        stopUpdates();
        stopLocationTimer();
        AppContext::sharedInstance().setLatitude(0.0, 0.0);
    }
    // An unknown location is passed over, leaving the run going until its deadline.
    if (code == LocationUnknown)
        return;
    stopUpdates();
    // The flag is cleared here and set nowhere in this file, so the delegate hears of only the
    // first failure.
    if (m_isFirstError) {
        m_isFirstError = false;
        if (m_delegate)
            m_delegate->locationError(VELError{ kErrorDomain, code, {} });
    }
}

void VELLocationUtil::storePosition(const VELLocationFix &fix)
{
    AppContext::sharedInstance().setLatitude(fix.latitude, fix.longitude);
}

void VELLocationUtil::startedReverseGeocoderWithLatitude(double latitude, double longitude)
{
    // The callback captures nothing and writes straight to the shared application context, so it
    // works the same whenever the reply arrives.
    VELService::sharedInstance().get(VelariQueryCity::queryForCityWithLatitude(latitude, longitude),
                                     [](VELHttpRequest &request) {
                                         if (request.velariError())
                                             return;
                                         const QString text = request.responseString();
                                         const VELLocPtr city = VELLoc::objectWithString(text);
                                         // Anything but a named city with its ids is a
                                         // failed look-up: the current city stays.
                                         if (!city || city->identifier().isEmpty()
                                             || city->uid().isEmpty() || city->name().isEmpty())
                                             return;
                                         AppContext &context = AppContext::sharedInstance();
                                         const VELLocPtr current = context.currentCity();
                                         // The stored city text is replaced only when there is
                                         // none or the uid differs, so an unchanged city causes no
                                         // write.
                                         if (!current || current->uid() != city->uid())
                                             context.setCurrentCityStr(text);
                                     });
}
