#pragma once

#include "foundation/VELError.h"
#include "platform/SharedInstances.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>

#include <optional>

class QGeoPositionInfo;
class QGeoPositionInfoSource;

// A position fix: degrees, horizontal accuracy in metres (negative when invalid), and when.
struct VELLocationFix
{
    double latitude = 0;
    double longitude = 0;
    double horizontalAccuracy = -1;
    QDateTime timestamp;

    static VELLocationFix fromPositionInfo(const QGeoPositionInfo &info);
};

class VELLocatopnUtilDelegate
{
public:
    virtual ~VELLocatopnUtilDelegate() = default;
    // The first fix after each activation of the application.
    virtual void locationUpdate(const VELLocationFix &fix) = 0;
    // A location failure, at most once per run of the application.
    virtual void locationError(const VELError &error) = 0;
};

// The device position: updates run when the application becomes active and again every minute,
// each run stopping at the first fresh, valid and improving fix or after 20 seconds. Good fixes
// (100 m or better) go to the application context; the delegate hears of the first fix after each
// activation and of the first failure of the run.
class VELLocationUtil : public QObject
{
    Q_OBJECT

public:
    static constexpr double kDesiredAccuracy = 100;
    static constexpr int kTimerMilliseconds = 60 * 1000;
    static constexpr int kDeadlineMilliseconds = 20 * 1000;
    static constexpr int kFreshSeconds = 3;
    // Location failure codes.
    enum ErrorCode { LocationUnknown = 0, Denied = 1, Network = 2 };
    static inline const QString kErrorDomain = QStringLiteral("kCLErrorDomain");

    static VELLocationUtil &sharedInstance();
    ~VELLocationUtil() override;

    // The platform's position source; the utility takes it over. None: positions never come.
    void setPositionSource(QGeoPositionInfoSource *source);
    QGeoPositionInfoSource *positionSource() const { return m_source; }
    // The system's position source where it works here, else a replay of the NMEA track at
    // `nmeaPath` (the bundled track when empty).
    static QGeoPositionInfoSource *createPositionSource(QObject *parent,
                                                        const QString &nmeaPath = {});

    VELLocatopnUtilDelegate *delegate() const { return m_delegate; }
    void setDelegate(VELLocatopnUtilDelegate *delegate) { m_delegate = delegate; }

    void startLocationTimer();
    void stopLocationTimer();
    void startUpdatingLocation();
    void stopUpdatingLocation();
    void reset();
    void timeoutUpdatingLocation();

    // A view that follows the user (a map) keeps the position coming between the runs; the
    // runs keep their own cycle.
    void startFollowing();
    void stopFollowing();
    bool isFollowed() const { return m_followers > 0; }

    // What the position source reports.
    void didUpdateToLocation(const VELLocationFix &fix);
    void didFailWithError(int code);

    // Asks the service which city holds the position; a city other than the current one becomes
    // the current city. Errors are silent.
    static void startedReverseGeocoderWithLatitude(double latitude, double longitude);

    std::optional<VELLocationFix> bestEffortAtLocation() const { return m_bestEffort; }

signals:
    // Every valid fix the source reports (a map follows the user with it).
    void fixArrived(const VELLocationFix &fix);

public:
    QList<VELLocationFix> locationMeasurements() const { return m_measurements; }
    bool isFirstLoaded() const { return m_isFirstLoaded; }
    bool isFirstError() const { return m_isFirstError; }
    bool isUpdating() const { return m_updating; }
    bool isTimerActive() const { return m_timer.isActive(); }
    bool isDeadlinePending() const { return m_deadline.isActive(); }

private:
    template<typename>
    friend class SharedInstance;
    VELLocationUtil();
    void startUpdates();
    void stopUpdates();
    void storePosition(const VELLocationFix &fix);

    QGeoPositionInfoSource *m_source = nullptr;
    VELLocatopnUtilDelegate *m_delegate = nullptr;
    std::optional<VELLocationFix> m_bestEffort;
    QList<VELLocationFix> m_measurements;
    QTimer m_timer;
    QTimer m_deadline;
    bool m_isFirstLoaded = true;
    bool m_isFirstError = true;
    bool m_updating = false;
    int m_followers = 0;
};
