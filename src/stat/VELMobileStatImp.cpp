/*
 * Turns API calls and application lifecycle moments into statistics events. Depending on the
 * report policy and the current network, each event is sent at once or stored through the event
 * storage. File uploads, single-event sends and crash reports run on the serial network queue,
 * using an identity captured on the calling thread; their callbacks return to the main thread. A
 * successful file upload deletes the file, and a failed one releases its sending claim.
 * startWithAppkey must run first: without an api key, events are refused and lifecycle handlers
 * only log.
 */
#include "VELMobileStatImp.h"

#include "VELMobileStatDefaultValues.h"
#include "VELMobileStatEventStorage.h"
#include "VELStatConfig.h"
#include "VELStatScreen.h"

#include "api/VELHosts.h"
#include "foundation/VELLogger.h"
#include "foundation/VELRedaction.h"
#include "foundation/VELSharedUDID.h"
#include "platform/ApplicationInfo.h"
#include "platform/ApplicationLifecycle.h"
#include "platform/Clock.h"
#include "platform/CrashReporter.h"
#include "platform/Gzip.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/Preferences.h"
#include "platform/Reachability.h"
#include "platform/SharedInstances.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>

namespace {

// Thresholds in seconds, compared against secsTo.
constexpr qint64 kOneHour = 3600;
constexpr qint64 kOneDay = 86400;

VELLogger &logger()
{
    return VELLogger::sharedLogger();
}

VELMobileStatEventStorage &storage()
{
    return VELMobileStatEventStorage::sharedInstance();
}

// The trailing slash lets "check" and "crash" append as path segments, while event uploads post to
// the root itself.
QString root()
{
    return VELHosts::statisticsBaseUrlString() + QLatin1Char('/');
}

} // namespace

VELMobileStatImp &VELMobileStatImp::sharedInstance()
{
    return SharedInstance<VELMobileStatImp>::get();
}

// The observers call back into this object. Reachability signals are re-posted as a notification,
// so reachabilityChanged is reached through the same center as the lifecycle handlers. The status
// is read here so that the first real change can be detected.
VELMobileStatImp::VELMobileStatImp() : m_networkQueue(QStringLiteral("com.velari.stat.network"))
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, ApplicationLifecycle::kDidFinishLaunching,
                       [this](const auto &note) { applicationDidFinishLaunching(note.userInfo); });
    center.addObserver(this, ApplicationLifecycle::kWillEnterForeground,
                       [this](const auto &) { applicationWillEnterForeground(); });
    center.addObserver(this, ApplicationLifecycle::kDidEnterBackground,
                       [this](const auto &) { applicationDidEnterBackground(); });
    center.addObserver(this, ApplicationLifecycle::kWillTerminate,
                       [this](const auto &) { applicationWillTerminate(); });
    center.addObserver(this, VELMobileStatDefaultValues::kReachabilityChangedNotification,
                       [this](const auto &) { reachabilityChanged(); });
    connect(&Reachability::sharedInstance(), &Reachability::reachabilityChanged, this, [] {
        NotificationCenter::defaultCenter().postNotification(
                VELMobileStatDefaultValues::kReachabilityChangedNotification);
    });
    m_networkStatus = networkStatus();
}

VELMobileStatImp::~VELMobileStatImp()
{
    // Waits for queued network tasks, since they capture this.
    waitForNetworkQueue();
}

void VELMobileStatImp::startWithAppkey(const QString &appkey, const QString &appName,
                                       int reportPolicy, const QString &channelId)
{
    // Nothing is stored if either value is empty, so m_started stays false and the lifecycle
    // handlers keep refusing.
    if (appkey.isEmpty() || appName.isEmpty()) {
        logger().logWithLevel(3, "[ERROR] %s(%d): App key or name should not be nil", Q_FUNC_INFO,
                              __LINE__);
        return;
    }
    m_apikey = appkey;
    m_strategy = reportPolicy;
    m_channel = channelId;
    m_started = true;
    m_appname = appName;
    // What uploads read on the network queue is taken here, on the main thread.
    VELStatScreen::track();
    VELStatConfig::localConfig();
    // The answer is kept in the local config, which every upload checks first.
    sendRequestServiceAvailable();
}

void VELMobileStatImp::bindUser(const QString &userId, const QString &token)
{
    m_userid = userId;
    // Only the hex MD5 of the token is kept and sent as the token parameter.
    m_md5Token = QString::fromLatin1(
            QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Md5).toHex());
}

void VELMobileStatImp::unBindUser()
{
    m_userid.clear();
    m_md5Token.clear();
}

int VELMobileStatImp::networkStatus() const
{
    // Any other status, including not reachable, maps to unknown.
    switch (Reachability::sharedInstance().currentStatus()) {
    case Reachability::Status::ViaWiFi: return kNetworkWiFi;
    case Reachability::Status::ViaWWAN: return kNetwork3G;
    case Reachability::Status::NotReachable: break;
    }
    return kNetworkUnknown;
}

QString VELMobileStatImp::networkName(int status)
{
    switch (status) {
    case kNetworkWiFi: return QStringLiteral("wifi");
    case kNetwork3G: return QStringLiteral("3G");
    }
    return QStringLiteral("unknown");
}

void VELMobileStatImp::event(const QString &name, const std::optional<QString> &label, int acc)
{
    // Only the names appLaunch and appTerminal default to important; every other name is normal.
    const bool important
            = name == QLatin1String("appLaunch") || name == QLatin1String("appTerminal");
    event(name, label, important ? VELStatEvent::kImportant : VELStatEvent::kNormal, acc);
}

void VELMobileStatImp::event(const QString &name, const std::optional<QString> &label, int type,
                             int acc)
{
    VELStatEvent event(name, label, acc);
    event.type = type;
    record(event, false);
}

void VELMobileStatImp::beginEvent(const QString &name, const std::optional<QString> &label)
{
    VELStatEvent event(name, label, 0);
    // Begin and end events carry an acc of 0 and are told apart only by the action field.
    event.action = QStringLiteral("beginEvent");
    record(event, false);
}

void VELMobileStatImp::endEvent(const QString &name, const std::optional<QString> &label)
{
    VELStatEvent event(name, label, 0);
    event.action = QStringLiteral("endEvent");
    record(event, false);
}

// Takes the event by value so it can stamp the network name from the last status seen, not from a
// fresh reading. Returns false, dropping the event, only when no api key is set.
bool VELMobileStatImp::record(VELStatEvent event, bool syncWrite)
{
    if (m_apikey.isEmpty()) {
        logger().logWithLevel(3, "[ERROR] %s(%d): App api key should not be nil", Q_FUNC_INFO,
                              __LINE__);
        return false;
    }
    event.net = networkName(m_networkStatus);
    logEvent(event, syncWrite);
    return true;
}

void VELMobileStatImp::logEvent(const VELStatEvent &event, bool syncWrite)
{
    // Sends at once when the strategy equals 7, or when a policy bit matches the current network:
    // the Wi-Fi bit on Wi-Fi, the cellular bit on 3G. Otherwise the event is stored, synchronously
    // only when the caller asked. Example: with only the Wi-Fi bit set, on cellular, the event is
    // stored.
    const bool sendNow = m_strategy == 7
            || ((m_strategy & kPolicyWiFi) && m_networkStatus == kNetworkWiFi)
            || ((m_strategy & kPolicyCellular) && m_networkStatus == kNetwork3G);
    if (sendNow)
        sendEventRequest(event);
    else if (syncWrite)
        storage().writelEventToDisk(event);
    else
        storage().asyncWritelEventToDisk(event);
}

// Builds a label in which each part ends with '|'. For example, a launch URL with query a=1 plus a
// remote notification gives "query=a=1|notification=remote|". A source application name shorter
// than 10 characters is left out.
QString VELMobileStatImp::launchLabel(const QVariantMap &options)
{
    QString label;
    const QString query = options.value(ApplicationLifecycle::kLaunchOptionsURLKey)
                                  .toUrl()
                                  .query(QUrl::FullyEncoded);
    if (!query.isEmpty())
        label += QStringLiteral("query=%1|").arg(query);
    const QString source
            = options.value(ApplicationLifecycle::kLaunchOptionsSourceApplicationKey).toString();
    if (source.size() >= 10)
        label += QStringLiteral("source=%1|").arg(source);
    if (options.contains(ApplicationLifecycle::kLaunchOptionsRemoteNotificationKey))
        label += QStringLiteral("notification=remote|");
    if (options.contains(ApplicationLifecycle::kLaunchOptionsLocalNotificationKey))
        label += QStringLiteral("notification=local|");
    return label;
}

void VELMobileStatImp::applicationDidFinishLaunching(const QVariantMap &launchOptions)
{
    if (!m_started) {
        logger().logWithLevel(
                3, "[ERROR] %s(%d): !!!!!!!!!!! Error: Should start VELMobileStat first !!!!!!!!",
                Q_FUNC_INFO, __LINE__);
        return;
    }
    const QString label = launchLabel(launchOptions);
    Preferences &preferences = Preferences::standard();
    // The first-launch event is recorded once per installation, because the key is set and
    // synchronised right after it. Stored events are uploaded before the new appLaunch event, and
    // a pending crash report is sent last.
    if (!preferences.contains(VELMobileStatDefaultValues::kFirstLaunchKey)) {
        event(QStringLiteral("appFirstLaunch"), label, VELStatEvent::kImportant, 1);
        preferences.setValue(VELMobileStatDefaultValues::kFirstLaunchKey, 1);
        preferences.synchronize();
    }
    if (m_strategy & kPolicyUploadAtLaunch)
        uploadAllEvents();
    event(QStringLiteral("appLaunch"), label, VELStatEvent::kImportant, 1);
    sendCrashReport();
}

void VELMobileStatImp::applicationWillEnterForeground()
{
    if (!m_started) {
        logger().logWithLevel(
                3, "[ERROR] %s(%d): !!!!!!!!!!! Error: Should start VELMobileStat first !!!!!!!!",
                Q_FUNC_INFO, __LINE__);
        return;
    }
    // On Wi-Fi, everything is uploaded if the last successful upload was over an hour ago.
    // Otherwise important files follow the same hourly rule, and normal files go only when the
    // stored upload time is more than a day old.
    if (m_strategy & kPolicyUploadAtLaunch) {
        if (networkStatus() == kNetworkWiFi) {
            uploadAllEventsIfNeeded();
        } else {
            uploadImportantEventsIfNeeded();
            forceUploadNormalEventsIfMoreThanOneDayIfNeeded();
        }
    }
    // Returns to the foreground are logged as appLaunch with the label "foreground", so by their
    // name they count as important.
    event(QStringLiteral("appLaunch"), QStringLiteral("foreground"), 1);
}

void VELMobileStatImp::recordTermination(const std::optional<QString> &label)
{
    // Written synchronously because the process may stop soon after backgrounding or termination;
    // without an api key nothing else happens. Old files are then trimmed per kind, and each
    // non-zero deletion count is recorded as well. Example: three normal files removed give the
    // label "n_3".
    if (!record(VELStatEvent::importantEventWithName(QStringLiteral("appTerminal"), label, 1),
                true))
        return;
    const int normal = storage().clearOldNormalLogFiles();
    const int important = storage().clearOldImportLogFiles();
    for (const auto &[deleted, format] :
         { std::pair{ normal, "n_%1" }, std::pair{ important, "i_%1" } }) {
        if (deleted > 0)
            record(VELStatEvent::importantEventWithName(QStringLiteral("event_file_deleted"),
                                                        QString::fromLatin1(format).arg(deleted),
                                                        1),
                   true);
    }
    Preferences::standard().synchronize();
}

void VELMobileStatImp::applicationDidEnterBackground()
{
    recordTermination(QStringLiteral("background"));
}

void VELMobileStatImp::applicationWillTerminate()
{
    recordTermination(std::nullopt);
}

void VELMobileStatImp::reachabilityChanged()
{
    const int before = m_networkStatus;
    m_networkStatus = networkStatus();
    // Acts only on a real change. An upload is tried when the new network matches a policy bit,
    // still subject to the hourly limit.
    if (m_networkStatus == before)
        return;
    if ((m_networkStatus == kNetwork3G && (m_strategy & kPolicyCellular))
        || (m_networkStatus == kNetworkWiFi && (m_strategy & kPolicyWiFi)))
        uploadAllEventsIfNeeded();
}

VELStatUpload::Identity VELMobileStatImp::identity() const
{
    QString name = m_appname;
    if (name.isEmpty())
        name = ApplicationInfo::infoValue(QStringLiteral("CFBundleDisplayName")).toString();
    // Captured by value into the queued tasks, so a later bindUser or unBindUser leaves already
    // queued uploads unchanged. Falls back to the bundle display name, and takes a fresh network
    // reading.
    return { name, m_apikey, m_channel, m_userid, m_md5Token, networkName(networkStatus()) };
}

void VELMobileStatImp::uploadAllEvents()
{
    // Important files first, so they are queued ahead of normal ones on the network queue.
    uploadAllImportantEvents();
    uploadAllNormalEvents();
}

void VELMobileStatImp::uploadAllImportantEvents()
{
    uploadFiles(storage().sortedPathsOfImportantLogFilesByTimeIncrease(), false);
}

void VELMobileStatImp::uploadAllNormalEvents()
{
    uploadFiles(storage().sortedPathsOfNormalLogFilesByTimeIncrease(), true);
}

void VELMobileStatImp::uploadFiles(const QStringList &paths, bool normal)
{
    // Nothing is queued while offline. A success records the upload time; for normal files it also
    // stores that time as seconds in a double, which the one-day check reads.
    if (!Reachability::sharedInstance().isReachable())
        return;
    for (const QString &path : paths) {
        sendEventsInFile(path,
                         // Runs later on the main thread, when the engine may be gone.
                         [self = QPointer<VELMobileStatImp>(this), normal] {
                             if (!self)
                                 return;
                             self->m_lastUploadTime = Clock::now();
                             if (normal) {
                                 Preferences::standard().setValue(
                                         VELMobileStatDefaultValues::kNormalEventsUploadTimeKey,
                                         double(self->m_lastUploadTime->toMSecsSinceEpoch())
                                                 / 1000.0);
                             }
                         },
                         {});
    }
}

void VELMobileStatImp::uploadAllEventsIfNeeded()
{
    // qAbs makes a clock moved back by more than an hour count as due too.
    if (!m_lastUploadTime || qAbs(m_lastUploadTime->secsTo(Clock::now())) > kOneHour)
        uploadAllEvents();
}

void VELMobileStatImp::uploadImportantEventsIfNeeded()
{
    if (!m_lastUploadTime || qAbs(m_lastUploadTime->secsTo(Clock::now())) > kOneHour)
        uploadAllImportantEvents();
}

void VELMobileStatImp::forceUploadNormalEventsIfMoreThanOneDayIfNeeded()
{
    const Preferences &preferences = Preferences::standard();
    // Without a stored time, no normal upload is forced here.
    if (!preferences.contains(VELMobileStatDefaultValues::kNormalEventsUploadTimeKey))
        return;
    // Stored as seconds with a fraction, so it is multiplied back to milliseconds.
    const QDateTime last = QDateTime::fromMSecsSinceEpoch(qint64(
            preferences.real(VELMobileStatDefaultValues::kNormalEventsUploadTimeKey) * 1000));
    if (qAbs(last.secsTo(Clock::now())) > kOneDay)
        uploadAllNormalEvents();
}

void VELMobileStatImp::sendEventsInFile(const QString &path, FileCallback succeed,
                                        FileCallback failure)
{
    // A file already claimed is skipped, so repeated triggers do not queue it twice. The claim
    // taken here also stops appends to the file before the upload runs.
    if (storage().isSendingEventLogFile(path))
        return;
    storage().addSendingPath(path);
    const VELStatUpload::Identity who = identity();
    m_networkQueue.async(
            [this, path, who, succeed = std::move(succeed), failure = std::move(failure)] {
                syncSendEventsInFile(path, who, succeed, failure);
            });
}

void VELMobileStatImp::syncSendEventsInFile(const QString &path, const VELStatUpload::Identity &who,
                                            FileCallback succeed, FileCallback failure)
{
    // Runs on the network queue. When the service is off, the network is down or the file is gone,
    // the claim is released and no callback runs.
    if (!isServiceAvailable() || !Reachability::sharedInstance().isReachable()
        || !QFile::exists(path)) {
        storage().removeSendingPath(path);
        return;
    }
    const QVariantList events = VELMobileStatEventStorage::eventsInFile(path);
    // A file that parses to no events is deleted and reported as a failure.
    if (events.isEmpty()) {
        storage().deleteEventLogFile(path);
        logger().logWithLevel(3, "[ERROR] %s(%d): Empty events at path %@", Q_FUNC_INFO, __LINE__,
                              path);
        if (failure)
            MainThread::post(failure);
        return;
    }
    // Claiming again has no effect on the set, which ignores duplicates.
    storage().addSendingPath(path);
    const QString json = VELStatUpload::jsonText(VELStatUpload::events2Dictionary(events, who));
    const QByteArray boundary = VELStatUpload::newBoundary();
    auto request = VELHttpRequest::requestWithURL(QUrl(root()));
    request->setRequestMethod("POST");
    request->addRequestHeader("Content-type", "multipart/form-data; boundary=" + boundary);
    request->setPostBody(VELStatUpload::multipartBody(boundary, VELStatUpload::requestParams(who),
                                                      Gzip::compress(json.toUtf8())));
    HalvornConnection connection;
    bool accepted = false;
    // accepted is read right after this call, so the result depends on the call running its
    // callback before it returns.
    connection.sendRequeset(request, false, [&accepted](HalvornConnection &) { accepted = true; },
                            {});
    // Only an accepted upload deletes the file; otherwise the file stays, and its claim is
    // released so a later upload can retry it.
    if (accepted) {
        storage().deleteEventLogFile(path);
        if (succeed)
            MainThread::post(succeed);
        return;
    }
    storage().removeSendingPath(path);
    // The events name the user and what they did: say how many there were, not what they were.
    logger().logWithLevel(3, "[ERROR] %s(%d): Failed to send events through url %@, %d events",
                          Q_FUNC_INFO, __LINE__, VELRedaction::url(connection.requestURL()),
                          int(events.size()));
    if (failure)
        MainThread::post(failure);
}

void VELMobileStatImp::sendEventRequest(const VELStatEvent &event)
{
    const VELStatUpload::Identity who = identity();
    // Queued on the same network queue as the file uploads.
    m_networkQueue.async([this, event, who] { syncSendEventRequest(event, who); });
}

void VELMobileStatImp::syncSendEventRequest(const VELStatEvent &event,
                                            const VELStatUpload::Identity &who)
{
    // The query carries the name, key, optional user and token, and the device id. The event
    // travels as the form field logs=<json>.
    bool sent = false;
    if (isServiceAvailable() && Reachability::sharedInstance().isReachable()) {
        QString url
                = root() + QStringLiteral("?app_name=%1&apikey=%2").arg(who.appName, who.apikey);
        if (!who.userid.isEmpty())
            url += QStringLiteral("&userid=%1").arg(who.userid);
        if (!who.md5Token.isEmpty())
            url += QStringLiteral("&token=%1").arg(who.md5Token);
        url += QStringLiteral("&%1=%2").arg(QStringLiteral("did"), VELSharedUDID::sharedUDID());
        const QString json = VELStatUpload::jsonText(
                VELStatUpload::events2Dictionary({ event.toMutableDictionary() }, who));
        HalvornConnection connection;
        connection.post(url, QStringLiteral("logs=") + json, false,
                        [&sent](HalvornConnection &) { sent = true; }, {});
    }
    // Not sent: kept for a later upload.
    if (!sent)
        storage().asyncWritelEventToDisk(event);
}

bool VELMobileStatImp::isServiceAvailable() const
{
    return VELStatConfig::localConfig().serviceAvailable();
}

void VELMobileStatImp::sendRequestServiceAvailable(std::function<void(int)> finish)
{
    const QString url = root()
            + QStringLiteral("check?app_name=%1&apikey=%2&sdkVersion=%3")
                      .arg(m_appname, m_apikey, VELMobileStatDefaultValues::kSdkVersion)
            + QStringLiteral("&%1=%2").arg(QStringLiteral("did"), VELSharedUDID::sharedUDID());
    std::make_shared<HalvornConnection>()->get(
            url, {}, true,
            [finish](HalvornConnection &connection) {
                // Any response other than exactly "0" counts as available. finish, if given,
                // receives 1 or 0 before the flag is saved.
                const bool available = connection.fecthResponseString() != QLatin1String("0");
                if (finish)
                    finish(available ? 1 : 0);
                VELStatConfig::localConfig().setServiceAvailable(available);
            },
            {});
}

void VELMobileStatImp::enableCrashReport()
{
    if (!CrashReporter::enable(VELMobileStatDefaultValues::filePathOfPendingCrashReport()))
        logger().logWithLevel(3, "[ERROR] %s(%d): Warning: Could not enable crash reporter: %@",
                              Q_FUNC_INFO, __LINE__,
                              VELMobileStatDefaultValues::filePathOfPendingCrashReport());
    // Set even when enabling fails, so sendCrashReport still looks for a report left earlier.
    m_crashReportEnabled = true;
}

void VELMobileStatImp::sendCrashReport()
{
    const QString pending = VELMobileStatDefaultValues::filePathOfPendingCrashReport();
    // Loads the report on the calling thread and uploads it on the network queue, with the
    // identity captured now.
    if (!m_crashReportEnabled || !CrashReporter::hasPendingCrashReport(pending))
        return;
    const auto report = CrashReporter::loadPendingCrashReport(pending);
    if (!report) {
        logger().logWithLevel(4, "[WARNING] %s(%d): Could not load crash report: %@", Q_FUNC_INFO,
                              __LINE__, pending);
        return;
    }
    logger().logWithLevel(4, "[WARNING] %s(%d): Crash log identity: %@, local file: %@",
                          Q_FUNC_INFO, __LINE__, report->identity,
                          VELMobileStatDefaultValues::filePathOfCrashLog());
    const VELStatUpload::Identity who = identity();
    m_networkQueue.async([report = *report, who, pending] {
        QVariantMap fields = VELStatUpload::requestParams(who);
        fields.insert("info",
                      VELStatUpload::jsonText(
                              VELStatUpload::extraInfoWithIdentity(who, report.identity)));
        // Identity is sent as its own field only when it is non-empty.
        if (!report.identity.isEmpty())
            fields.insert("identity", report.identity);
        const QByteArray boundary = VELStatUpload::newBoundary();
        auto request = VELHttpRequest::requestWithURL(QUrl(root() + QStringLiteral("crash")));
        request->setRequestMethod("POST");
        request->addRequestHeader("Content-type", "multipart/form-data; boundary=" + boundary);
        request->setPostBody(VELStatUpload::multipartBody(boundary, fields,
                                                          Gzip::compress(report.text.toUtf8())));
        HalvornConnection connection;
        bool sent = false;
        connection.sendRequeset(request, false, [&sent](HalvornConnection &) { sent = true; }, {});
        // On failure the pending report stays, so the next launch tries again.
        if (!sent) {
            logger().logWithLevel(3, "[ERROR] %s(%d): Did fail to send crash log through url",
                                  Q_FUNC_INFO, __LINE__);
            logger().logWithLevel(4, "[WARNING] %s(%d): Faile to send crash log", Q_FUNC_INFO,
                                  __LINE__);
            return;
        }
        // On the main thread after success: the pending report is purged and its text saved as the
        // latest crash log, replacing any earlier one. The directory is made first because
        // QSaveFile does not create parent directories.
        MainThread::post([report, pending] {
            CrashReporter::purgePendingCrashReport(pending);
            QDir().mkpath(
                    QFileInfo(VELMobileStatDefaultValues::filePathOfCrashLog()).absolutePath());
            QSaveFile latest(VELMobileStatDefaultValues::filePathOfCrashLog());
            const QByteArray bytes = report.text.toUtf8();
            // If writing fails, commit is skipped and the earlier log stays in place.
            if (latest.open(QIODevice::WriteOnly) && latest.write(bytes) == bytes.size())
                latest.commit();
        });
    });
}

void VELMobileStatImp::waitForNetworkQueue()
{
    // An empty synchronous task returns only after every earlier task on the queue has run.
    m_networkQueue.sync([] {});
}
