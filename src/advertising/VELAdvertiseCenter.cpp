/*
 * Keeps the app's advertisements, their pictures and the log of what was shown, and picks one to
 * display. On each return to the foreground, startDataSync refetches the list if the interval has
 * passed; otherwise it downloads missing pictures. Either way it uploads pending records. A fetch
 * saves the valid advertisements, deletes pictures of dropped or changed ones, then downloads new
 * pictures. Display events go to an all-time records file that uploads drain, and to a today file
 * used for daily limits. pick filters the list by position, network, stored picture, time window
 * and daily count, then chooses at random.
 */
#include "VELAdvertiseCenter.h"

#include "api/VELHosts.h"
#include "api/VELHttpRequest.h"
#include "foundation/VELLogger.h"
#include "foundation/VELRedaction.h"
#include "platform/ApplicationInfo.h"
#include "platform/ApplicationLifecycle.h"
#include "platform/BackgroundWork.h"
#include "platform/BackupExclusion.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Preferences.h"
#include "platform/Reachability.h"
#include "storage/VELFileManager.h"
#include "storage/VELImageDecoder.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace {

// Paths are relative to the offline file store. The records directory holds an older
// one-file-per-batch layout that is merged away at construction.
const QString kAdvertisementsFile = QStringLiteral("advertise/advertisements.data");
const QString kAllRecordsFile = QStringLiteral("advertise/all_records");
const QString kTodayRecordsFile = QStringLiteral("advertise/today_records");
const QString kOldRecordsDirectory = QStringLiteral("advertise/records");
const QString kResourceDirectory = QStringLiteral("advertise/resource");

template<typename... Args>
void log(quint32 level, const char *format, const Args &...args)
{
    VELLogger::sharedLogger().logWithLevel(level, format, args...);
}

QByteArray archive(const QJsonArray &list)
{
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

// The dictionaries of an archived list; none when the data is not an archive.
std::optional<QList<QJsonObject>> unarchive(const std::optional<QByteArray> &data)
{
    // No file reads as an empty list. A file that is not a JSON array reads as none so the caller
    // can delete it, and array entries without a "dictionary" object are skipped.
    if (!data)
        return QList<QJsonObject>();
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isArray())
        return std::nullopt;
    QList<QJsonObject> dictionaries;
    for (const QJsonValue &value : document.array()) {
        if (const std::optional<QJsonObject> dictionary = VELADObject::unarchived(value))
            dictionaries << *dictionary;
    }
    return dictionaries;
}

// Whether an installed application declares itself the handler of the URL's scheme (desktop
// entries list "x-scheme-handler/<scheme>" among their types).
bool schemeHasHandler(const QString &url)
{
    const QString scheme = url.section(QStringLiteral("://"), 0, 0);
    if (scheme.isEmpty())
        return false;
    const QByteArray wanted = "x-scheme-handler/" + scheme.toLower().toUtf8();
    const QStringList directories
            = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString &directory : directories) {
        QDirIterator entries(directory, { QStringLiteral("*.desktop") }, QDir::Files,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            QFile entry(entries.next());
            if (!entry.open(QIODevice::ReadOnly))
                continue;
            while (!entry.atEnd()) {
                const QByteArray line = entry.readLine().trimmed();
                // "MimeType=" is 9 characters long. The rest is split on ";" and matched exactly,
                // so "text/html;x-scheme-handler/myapp;" matches myapp.
                if (line.startsWith("MimeType=") && line.mid(9).split(';').contains(wanted))
                    return true;
            }
        }
    }
    return false;
}

} // namespace

VELAdvertiseCenter &VELAdvertiseCenter::sharedCenter()
{
    return SharedInstance<VELAdvertiseCenter>::get();
}

VELAdvertiseCenter::VELAdvertiseCenter()
    : m_store(VELFileManager::shareOfflineFileInstance()), m_canOpen(&schemeHasHandler)
{
    NotificationCenter::defaultCenter().addObserver(this,
                                                    ApplicationLifecycle::kWillEnterForeground,
                                                    [this](const auto &) { startDataSync(); });
    migrateOldRecords();
    readRecords();
}

VELAdvertiseCenter::~VELAdvertiseCenter() = default;

QString VELAdvertiseCenter::resourcePath(const QString &adId)
{
    // Ids go into paths unchanged; imageForAdvertisement, prepareImage and isDisplayable refuse
    // any id that fails isPlainId.
    return kResourceDirectory + QLatin1Char('/') + adId;
}

QString VELAdvertiseCenter::imagePath(const QString &adId)
{
    // Every picture is stored as PNG under this one name, and decodedImage marks it as ratio 2.
    return resourcePath(adId) + QStringLiteral("/contentImage@2x.png");
}

VELADAPIClient &VELAdvertiseCenter::client()
{
    // Made on first use. In-house builds report the test application identifier; others pass an
    // empty one, which leaves the bundle identifier in the agent.
    if (!m_client) {
        m_client = std::make_unique<VELADAPIClient>(QUrl(VELHosts::apiBaseUrlString(false)));
        const bool inhouse = ApplicationInfo::publishChannel().toLower() == u"inhouse";
        m_client->updateUAInfo(inhouse ? VELADAPIClient::kTestApplicationIdentifier : QString());
    }
    return *m_client;
}

void VELAdvertiseCenter::setFetchFromTest(bool test, const QString &bundleId)
{
    // Replaces any existing client, so later requests go to the test host or back to the API host.
    m_client = std::make_unique<VELADAPIClient>(
            QUrl(test ? VELADAPIClient::kTestHost : VELHosts::apiBaseUrlString(false)));
    m_client->updateUAInfo(bundleId);
}

// ---- synchronisation

void VELAdvertiseCenter::startDataSync()
{
    // A list fetch calls fetchImages itself, so pictures are fetched directly only when the list
    // is still current.
    if (listFetchDue())
        fetchAdvertisements();
    else
        fetchImages();
    uploadRecords();
}

bool VELAdvertiseCenter::listFetchDue() const
{
    // No fetch yet in this process counts as due, so the first sync after launch always fetches.
    if (!m_lastFetch.isValid())
        return true;
    qint64 hours = Preferences::standard().value(kIntervalKey).toLongLong();
    // A stored interval of zero or less falls back to 24 hours; an interval of 6 makes the list
    // due 21600 seconds after the last fetch.
    if (hours <= 0)
        hours = 24;
    return m_lastFetch.secsTo(Clock::now()) >= hours * 3600;
}

void VELAdvertiseCenter::fetchAdvertisements()
{
    // Only one list fetch runs at a time, so a sync during a fetch skips it; both reply paths
    // clear the flag.
    if (m_fetchingADs)
        return;
    m_fetchingADs = true;
    // Replies may come after the center has gone (tests drop it); they then change nothing.
    const QPointer<VELAdvertiseCenter> self(this);
    client().fetchAdsSuccess(
            [this, self](const QList<VELAdvertisementPtr> &fetched) {
                // self becomes null once the center is destroyed, and this is used only after that
                // check.
                if (!self)
                    return;
                QList<VELAdvertisementPtr> valid;
                for (const VELAdvertisementPtr &advertisement : fetched) {
                    if (!advertisement->isValid())
                        log(4, "Invalid advertisement (%d bytes)",
                            int(advertisement->string().size()));
                    else
                        valid << advertisement;
                }
                // Saving compares the fresh list against the previous one from advertisements(),
                // so the old list must still be in m_advertisements at this point.
                saveAdvertisements(valid);
                m_advertisements = valid;
                // fetchImages reads m_advertisements, which now holds the new list.
                fetchImages();
                // The fetch time is set only on success, so after a failure the next sync tries
                // again.
                m_lastFetch = Clock::now();
                m_fetchingADs = false;
                log(6, "Advertisements are fetched, count %d.", int(valid.size()));
                emit advertisementsFetched();
            },
            [this, self](const std::optional<VELError> &error) {
                log(4, "Failed to fetch advertisements, error :%@",
                    error ? error->domain : QString());
                if (!self)
                    return;
                m_fetchingADs = false;
                // The signal is also emitted on failure, so listeners learn that the fetch has
                // ended either way.
                emit advertisementsFetched();
            });
}

QList<VELAdvertisementPtr> VELAdvertiseCenter::advertisements()
{
    // The file is read once and then cached. A file that is not an archive is deleted, and the
    // list starts empty.
    if (!m_advertisements) {
        const std::optional<QList<QJsonObject>> stored
                = unarchive(m_store.readDataAtPath(kAdvertisementsFile));
        if (!stored)
            m_store.deleteFileAtPath(kAdvertisementsFile);
        QList<VELAdvertisementPtr> list;
        // An earlier version kept whatever the server sent; what it let through stays out.
        for (const QJsonObject &dictionary : stored.value_or(QList<QJsonObject>())) {
            auto advertisement = std::make_shared<VELAdvertisement>(dictionary);
            if (advertisement->isValid())
                list << advertisement;
        }
        m_advertisements = list;
    }
    return *m_advertisements;
}

void VELAdvertiseCenter::saveAdvertisements(const QList<VELAdvertisementPtr> &fresh)
{
    // An empty list removes the list file and every stored picture.
    if (fresh.isEmpty()) {
        m_store.deleteFileAtPath(kAdvertisementsFile);
        m_store.deleteFileAtPath(kResourceDirectory);
    } else {
        // A picture is kept only for an advertisement that compares equal in the fresh list and
        // has the same content URL. Any other loses its directory, so fetchImages downloads its
        // picture again.
        for (const VELAdvertisementPtr &old : advertisements()) {
            const auto kept
                    = std::find_if(fresh.cbegin(), fresh.cend(),
                                   [&old](const VELAdvertisementPtr &ad) { return *ad == *old; });
            if (kept == fresh.cend() || (*kept)->contentUrl() != old->contentUrl())
                m_store.deleteFileAtPath(resourcePath(old->aId()));
        }
        QJsonArray list;
        for (const VELAdvertisementPtr &advertisement : fresh)
            list.append(advertisement->archived());
        m_store.writeData(archive(list), kAdvertisementsFile);
    }
    // The whole store directory is excluded from backups whenever it exists after the save.
    const QString directory = m_store.absolutePath(kDirectory);
    if (QDir(directory).exists())
        BackupExclusion::exclude(directory);
}

void VELAdvertiseCenter::fetchImages()
{
    for (const VELAdvertisementPtr &advertisement : advertisements()) {
        const QString adId = advertisement->aId();
        // Invalid advertisements and those whose picture is already stored are skipped, so each
        // call downloads only what is missing, and a failed picture is tried again on the next
        // call.
        if (!advertisement->isValid() || m_store.fileExistsAtFilePath(imagePath(adId)))
            continue;
        VELHttpRequest::Ptr request
                = VELHttpRequest::requestWithURL(QUrl(advertisement->contentUrl()));
        // Counts downloads in flight; the count drops on every reply that reaches a live center,
        // failed ones included.
        ++m_pendingImages;
        const QPointer<VELAdvertiseCenter> self(this);
        request->setCompletionBlock([this, self, adId](VELHttpRequest &reply) {
            if (!self)
                return;
            --m_pendingImages;
            if (reply.error() || reply.responseStatusCode() != 200)
                return;
            // Raster pictures only: a vector one could draw this machine's files into itself.
            const QImage image = VELImageDecoder::decode(reply.responseData()).image;
            if (image.isNull())
                return;
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            // Whatever format arrived is stored re-encoded as PNG, matching the file name from
            // imagePath.
            image.save(&buffer, "PNG");
            m_store.createParentDirectoriesAtPath(imagePath(adId));
            if (m_store.writeData(png, imagePath(adId))) {
                QMutexLocker locker(&m_preparingMutex);
                m_preparing.remove(adId); // decoded from the file this replaced
                locker.unlock();
                emit imageStored(adId);
            }
        });
        request->startAsynchronous();
    }
}

QImage VELAdvertiseCenter::imageForAdvertisement(const VELAdvertisement &advertisement) const
{
    // An id that fails isPlainId gives a null picture without touching the store.
    if (!VELAdvertisement::isPlainId(advertisement.aId()))
        return QImage();
    BackgroundWork::Job<QImage> prepared;
    {
        QMutexLocker locker(&m_preparingMutex);
        // take removes the prepared job, so a prepared picture serves at most one request; later
        // requests decode the file again.
        prepared = m_preparing.take(advertisement.aId());
    }
    return prepared.isValid() ? prepared.result() : decodedImage(m_store, advertisement.aId());
}

void VELAdvertiseCenter::prepareImage(const VELAdvertisement &advertisement)
{
    const QString aId = advertisement.aId();
    if (!VELAdvertisement::isPlainId(aId))
        return;
    QMutexLocker locker(&m_preparingMutex);
    // A second call for the same id keeps the decode already running instead of starting another.
    if (m_preparing.contains(aId))
        return;
    // One splash at a time: a picture nobody took goes with the next one.
    m_preparing.clear();
    // The splash's picture is the first thing shown; its decoding also starts Qt's own threads.
    m_preparing.insert(
            aId,
            BackgroundWork::run([&store = m_store, aId] { return decodedImage(store, aId); },
                                BackgroundWork::Priority::Foreground));
}

QImage VELAdvertiseCenter::decodedImage(const VELFileManager &store, const QString &aId)
{
    // A missing file is passed on to the decoder as empty data.
    QImage image
            = VELImageDecoder::decode(store.readDataAtPath(imagePath(aId)).value_or(QByteArray()))
                      .image;
    if (!image.isNull())
        image.setDevicePixelRatio(2);
    return image;
}

// ---- records

QList<VELADRecord> VELAdvertiseCenter::readRecordList(const QString &name) const
{
    // Entries are wrapped as they are, without checks; a missing file or one that is not an
    // archive gives no records.
    QList<VELADRecord> records;
    for (const QJsonObject &dictionary :
         unarchive(m_store.readDataAtPath(name)).value_or(QList<QJsonObject>()))
        records << VELADRecord(dictionary);
    return records;
}

void VELAdvertiseCenter::writeRecordList(const QList<VELADRecord> &records, const QString &name)
{
    QJsonArray list;
    for (const VELADRecord &record : records)
        list.append(record.archived());
    m_store.writeData(archive(list), name);
}

void VELAdvertiseCenter::migrateOldRecords()
{
    const QDir old(m_store.absolutePath(kOldRecordsDirectory));
    const QStringList files = old.entryList(QDir::Files, QDir::Name);
    if (files.isEmpty())
        return;
    // Old files are appended in name order after the records already in the all-records file.
    QList<VELADRecord> all = readRecordList(kAllRecordsFile);
    for (const QString &file : files)
        all << readRecordList(kOldRecordsDirectory + QLatin1Char('/') + file);
    writeRecordList(all, kAllRecordsFile);
    // The old files are no longer needed once merged; kept, they would be merged at every start.
    for (const QString &file : files)
        m_store.deleteFileAtPath(kOldRecordsDirectory + QLatin1Char('/') + file);
}

void VELAdvertiseCenter::readRecords()
{
    m_allRecords = readRecordList(kAllRecordsFile);
    m_todayRecords = readRecordList(kTodayRecordsFile);
    // Marks when the files were last read; record reloads them once this is a day old.
    m_recordsSyncDate = Clock::now();
}

QList<VELADRecord> VELAdvertiseCenter::todayADRecords()
{
    // Reads the file rather than memory and keeps records under 86400 seconds old. The file is
    // rewritten only when some records were dropped.
    const QList<VELADRecord> stored = readRecordList(kTodayRecordsFile);
    const QDateTime now = Clock::now();
    QList<VELADRecord> today;
    for (const VELADRecord &record : stored) {
        if (record.happendedTime().secsTo(now) < 86400)
            today << record;
    }
    if (today.size() != stored.size())
        writeRecordList(today, kTodayRecordsFile);
    m_todayRecords = today;
    return today;
}

int VELAdvertiseCenter::countOfADShownAtToday(const VELAdvertisement &advertisement)
{
    const QList<VELADRecord> today = todayADRecords();
    // Only impressions count toward the daily limit; clicks and closes do not.
    return int(std::count_if(today.cbegin(), today.cend(),
                             [&advertisement](const VELADRecord &record) {
                                 return record.adId() == advertisement.aId()
                                         && record.actionType() == VELADRecord::Impression;
                             }));
}

void VELAdvertiseCenter::record(const VELAdvertisement &advertisement, int action)
{
    const VELADRecord made(advertisement.aId(), Clock::now(), action);
    // Once the in-memory lists are a day old, they are first reloaded from the files.
    if (!m_recordsSyncDate.isValid() || m_recordsSyncDate.secsTo(Clock::now()) >= 86400)
        readRecords();
    m_allRecords << made;
    m_todayRecords << made;
    // Both whole lists are rewritten on every event, with the new record last.
    writeRecordList(m_allRecords, kAllRecordsFile);
    writeRecordList(m_todayRecords, kTodayRecordsFile);
}

void VELAdvertiseCenter::uploadRecords()
{
    // The upload reads the file, not memory, and sends nothing when the file is empty.
    const QList<VELADRecord> sent = readRecordList(kAllRecordsFile);
    if (sent.isEmpty())
        return;
    const QPointer<VELAdvertiseCenter> self(this);
    client().uploadAdsRecords(
            sent,
            [this, self, sent] {
                if (!self)
                    return;
                // Only what was sent goes: records made while the upload ran stay for the next one.
                QList<VELADRecord> left = readRecordList(kAllRecordsFile);
                for (const VELADRecord &record : sent) {
                    const auto same = std::find_if(
                            left.begin(), left.end(), [&record](const VELADRecord &other) {
                                // Each sent record removes one identical dictionary, so two equal
                                // records sent remove exactly two.
                                return other.dictionary() == record.dictionary();
                            });
                    if (same != left.end())
                        left.erase(same);
                }
                if (left.isEmpty())
                    m_store.deleteFileAtPath(kAllRecordsFile);
                else
                    writeRecordList(left, kAllRecordsFile);
                // Reloading makes the in-memory lists match the pruned file.
                readRecords();
                log(6, "Did upload advertisement records");
                emit recordsUploaded();
            },
            [](const std::optional<VELError> &error) {
                log(6, "Failed to upload advertisement records, %@",
                    error ? error->domain : QString());
            });
}

void VELAdvertiseCenter::displayedAdvertisement(const VELAdvertisement &advertisement)
{
    log(6, "Displayed ad with content url: %@", VELRedaction::url(advertisement.contentUrl()));
    QString monitor = advertisement.monitorUrl();
    if (!monitor.isEmpty()) {
        // Each "[timestamp]" in the monitor URL becomes the current Unix seconds: at 123 seconds,
        // "t=[timestamp]" becomes "t=123".
        monitor.replace(QStringLiteral("[timestamp]"),
                        QString::number(Clock::now().toSecsSinceEpoch()));
        VELHttpRequest::Ptr visit = VELHttpRequest::requestWithURL(QUrl(monitor));
        const QString content = advertisement.contentUrl();
        // The reply is only logged, and the impression below is recorded whether or not the visit
        // succeeds.
        visit->setCompletionBlock([monitor, content](VELHttpRequest &) {
            log(6, "Monitor url is visited %@. AD content url is : %@", VELRedaction::url(monitor),
                VELRedaction::url(content));
        });
        visit->startAsynchronous();
    }
    record(advertisement, VELADRecord::Impression);
}

void VELAdvertiseCenter::clickedAdvertisement(const VELAdvertisement &advertisement)
{
    record(advertisement, VELADRecord::Clicked);
}

void VELAdvertiseCenter::manualClosedAdvertisement(const VELAdvertisement &advertisement)
{
    record(advertisement, VELADRecord::Closed);
}

void VELAdvertiseCenter::autoClosedAdvertisement(const VELAdvertisement &advertisement)
{
    record(advertisement, VELADRecord::AutoClosed);
}

// ---- picking

VELAdvertisementPtr VELAdvertiseCenter::pickStartUpAdvertisement()
{
    return pick(VELAdvertisement::StartUp);
}

VELAdvertisementPtr VELAdvertiseCenter::pickNormalAdvertisement()
{
    return pick(VELAdvertisement::Normal);
}

VELAdvertisementPtr VELAdvertiseCenter::pickPauseAdvertisementForChannelID(int channel)
{
    return pick(VELAdvertisement::Pause, [channel](const VELAdvertisement &advertisement) {
        return advertisement.canDisplayForChannel(channel);
    });
}

VELAdvertisementPtr
VELAdvertiseCenter::pick(VELAdvertisement::Position position,
                         const std::function<bool(const VELAdvertisement &)> &test)
{
    // With the forbidden flag set, no advertisement is picked at all.
    if (Preferences::standard().value(kForbiddenKey).toBool())
        return nullptr;
    QList<VELAdvertisementPtr> candidates;
    for (const VELAdvertisementPtr &advertisement : advertisements()) {
        if (advertisement->position() == position && isDisplayable(*advertisement)
            && (!test || test(*advertisement)))
            candidates << advertisement;
    }
    if (candidates.isEmpty())
        return nullptr;
    // A random 32-bit value taken modulo the count picks the index, so with 3 candidates a value
    // of 7 picks index 1.
    return candidates.at(int(QRandomGenerator::global()->generate() % quint32(candidates.size())));
}

bool VELAdvertiseCenter::isDisplayable(const VELAdvertisement &advertisement)
{
    const bool promotion = advertisement.type() == VELAdvertisement::Promotion;
    // A promotion whose app already has a scheme handler is hidden unless forced promotion is set.
    if (promotion && !advertisement.shouldForcePromote()
        && m_canOpen(advertisement.promoteAppScheme() + QStringLiteral("://")))
        return false;

    const Reachability::Status network = Reachability::sharedInstance().currentStatus();
    // AnyConnection allows every network state, Connected needs some route, and WifiConnected
    // needs Wi-Fi.
    switch (advertisement.displayCondition()) {
    case VELAdvertisement::AnyConnection: break;
    case VELAdvertisement::Connected:
        if (network == Reachability::Status::NotReachable)
            return false;
        break;
    case VELAdvertisement::WifiConnected:
        if (network != Reachability::Status::ViaWiFi)
            return false;
        break;
    }

    // An advertisement becomes displayable only once its picture is stored, so a fresh list shows
    // nothing until its downloads finish.
    if (!VELAdvertisement::isPlainId(advertisement.aId())
        || !m_store.fileExistsAtFilePath(imagePath(advertisement.aId())))
        return false;
    // A promotion also needs its app id, name and scheme.
    if (promotion
        && (advertisement.promoteAppID().isEmpty() || advertisement.promoteAppName().isEmpty()
            || advertisement.promoteAppScheme().isEmpty()))
        return false;

    const QDateTime now = Clock::now();
    const QDateTime start = advertisement.startTime();
    const QDateTime end = advertisement.endTime();
    // An invalid start or end leaves that side open; the window includes its start and excludes
    // its end.
    if (start.isValid() && start > now)
        return false;
    if (end.isValid() && now >= end)
        return false;

    const int limit = advertisement.maxPerDay();
    // A limit of zero or less means no limit; a limit of 3 with 3 impressions in the last 86400
    // seconds hides the advertisement.
    return limit <= 0 || countOfADShownAtToday(advertisement) < limit;
}
