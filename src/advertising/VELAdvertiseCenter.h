#pragma once

#include "VELADAPIClient.h"
#include "VELADRecord.h"
#include "VELAdvertisement.h"

#include "platform/BackgroundWork.h"
#include "platform/SharedInstances.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>

#include <functional>
#include <memory>

class VELFileManager;

// Keeps the advertisements in step with the endpoint (list, images, records), picks the one that
// may be shown where and when, and records every display, click and close until uploaded.
class VELAdvertiseCenter : public QObject
{
    Q_OBJECT

public:
    static inline const QString kIntervalKey = QStringLiteral("userdefault.advertisement.interval");
    static inline const QString kForbiddenKey
            = QStringLiteral("userdefault.advertisement.forbidden");
    static inline const QString kDirectory = QStringLiteral("advertise");

    static VELAdvertiseCenter &sharedCenter();
    ~VELAdvertiseCenter() override;

    void startDataSync();

    VELAdvertisementPtr pickStartUpAdvertisement();
    VELAdvertisementPtr pickNormalAdvertisement();
    VELAdvertisementPtr pickNormalAdvertisementWithSize(const QSizeF &)
    {
        return pickNormalAdvertisement();
    }
    VELAdvertisementPtr pickPauseAdvertisementForChannelID(int channel);
    // The stored picture (drawn at scale 2), or a null image.
    QImage imageForAdvertisement(const VELAdvertisement &advertisement) const;
    // Decodes the stored picture on the worker pool while the launch goes on; the next
    // imageForAdvertisement of that advertisement takes it, waiting if it is not done yet.
    void prepareImage(const VELAdvertisement &advertisement);

    void displayedAdvertisement(const VELAdvertisement &advertisement);
    void clickedAdvertisement(const VELAdvertisement &advertisement);
    void manualClosedAdvertisement(const VELAdvertisement &advertisement);
    void autoClosedAdvertisement(const VELAdvertisement &advertisement);

    void setFetchFromTest(bool test, const QString &bundleId);

    QList<VELAdvertisementPtr> advertisements();
    QList<VELADRecord> allADRecords() const { return m_allRecords; }
    QList<VELADRecord> todayADRecords();
    int countOfADShownAtToday(const VELAdvertisement &advertisement);
    bool isFetchingADs() const { return m_fetchingADs; }
    // A list fetch or a picture download is under way.
    bool isSyncing() const { return m_fetchingADs || m_pendingImages > 0; }

    // Whether the promoted application opens on this device (its URL scheme is handled).
    void setSchemeOpener(std::function<bool(const QString &scheme)> canOpen)
    {
        m_canOpen = std::move(canOpen);
    }

    // Paths inside the offline file store.
    static QString resourcePath(const QString &adId);
    static QString imagePath(const QString &adId);

signals:
    // A synchronisation step ended (list, images, upload); for observers and tests.
    void advertisementsFetched();
    void imageStored(const QString &adId);
    void recordsUploaded();

private:
    template<typename>
    friend class SharedInstance;
    VELAdvertiseCenter();

    VELADAPIClient &client();
    bool listFetchDue() const;
    void fetchAdvertisements();
    void fetchImages();
    void uploadRecords();
    void saveAdvertisements(const QList<VELAdvertisementPtr> &advertisements);
    void record(const VELAdvertisement &advertisement, int action);
    void readRecords();
    void migrateOldRecords();
    VELAdvertisementPtr pick(VELAdvertisement::Position position,
                             const std::function<bool(const VELAdvertisement &)> &test = {});
    bool isDisplayable(const VELAdvertisement &advertisement);

    static QImage decodedImage(const VELFileManager &store, const QString &aId);
    QList<VELADRecord> readRecordList(const QString &name) const;
    void writeRecordList(const QList<VELADRecord> &records, const QString &name);

    VELFileManager &m_store;
    // Pictures being decoded ahead, by advertisement; each is taken by the one view that shows it.
    mutable QMutex m_preparingMutex;
    mutable QHash<QString, BackgroundWork::Job<QImage>> m_preparing;
    std::unique_ptr<VELADAPIClient> m_client;
    std::optional<QList<VELAdvertisementPtr>> m_advertisements;
    QList<VELADRecord> m_allRecords;
    QList<VELADRecord> m_todayRecords;
    QDateTime m_recordsSyncDate;
    QDateTime m_lastFetch;
    bool m_fetchingADs = false;
    int m_pendingImages = 0;
    std::function<bool(const QString &)> m_canOpen;
};
