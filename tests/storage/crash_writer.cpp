// Writes one kind of file over and over, each time a new version, until it is killed; at its
// start it reads what is there with the application's own reader and says which version that is
// (-1 for a file that does not read as a whole version). "--verify" reads and stops.
#include "advertising/VELAdvertiseCenter.h"
#include "platform/Keychain.h"
#include "platform/Preferences.h"
#include "stat/VELMobileStatEventStorage.h"
#include "storage/VELFileCache.h"
#include "storage/VELFileManager.h"
#include "storage/VELImageDiskCache.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <functional>

namespace {

// Large enough that a kill often lands in the middle of writing it.
constexpr int kPayloadRows = 6000;

// Every row of one version is this same text, so a row left from another version makes the whole
// file read as -1.
QString row(int version)
{
    return QStringLiteral("第%1版 · version %1 of the file, whole and unchanged").arg(version);
}

// The snapshot is a compact JSON object holding the version and kPayloadRows identical rows.
QString snapshotText(int version)
{
    QJsonArray rows;
    for (int i = 0; i < kPayloadRows; ++i)
        rows.append(row(version));
    return QString::fromUtf8(QJsonDocument(QJsonObject{ { "version", version }, { "rows", rows } })
                                     .toJson(QJsonDocument::Compact));
}

// The version of a snapshot's text, -1 when it is not a whole one.
int versionOfSnapshot(const QString &text)
{
    // Empty text means nothing was written yet and counts as version 0, so writing then starts at
    // 1.
    if (text.isEmpty())
        return 0;
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    const int version = object.value("version").toInt(-1);
    const QJsonArray rows = object.value("rows").toArray();
    // A missing or non-positive version, or any row count other than kPayloadRows, marks a file
    // cut short or foreign.
    if (version < 1 || rows.size() != kPayloadRows)
        return -1;
    for (const QJsonValue &value : rows)
        if (value.toString() != row(version))
            return -1;
    return version;
}

QString payload(int version)
{
    // 200,000 copies of one letter picked by version % 26. Version 27 gives 'b', so consecutive
    // versions never share a payload.
    return QString(200'000, QChar(u'a' + version % 26));
}

QByteArray picture(int version)
{
    // Every pixel's red channel carries version % 256, while green and blue vary with position.
    QImage image(600, 600, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(version % 256, (x * y) % 256, (x ^ y) % 256));
    // The version itself, in the first pixel.
    image.setPixel(0, 0, qRgb(version % 256, version / 256 % 256, 0));
    // Red holds the low byte and green the next one. For example, version 300 gives red 44 and
    // green 1, read back as 44 + 256 × 1. Only versions below 65536 round-trip.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

const QString kPictureUrl = QStringLiteral("http://127.0.0.1/pics/crash.png");
const QString kExpiringPath = QStringLiteral("crash/item.txt");
const QString kKeychainKey = QStringLiteral("crash");

// Pairs a reader with a writer that stores the given version. The reader returns 0 when nothing is
// stored, the version for a whole file, and -1 otherwise.
struct Kind
{
    std::function<int()> read;
    std::function<void(int)> write;
};

VELAdvertisement advertisement()
{
    return VELAdvertisement(QJsonObject{ { "ad_id", "crash" } });
}

Kind kind(const QString &name)
{
    // An unknown name falls through to an empty Kind, and main checks its empty read function.
    if (name == "snapshot")
        return { [] { return versionOfSnapshot(VELFileCache::hotEventsFileStr()); },
                 [](int v) { VELFileCache::saveHotEventsFileStr(snapshotText(v)); } };
    if (name == "preferences")
        return { [] {
                    const Preferences &preferences = Preferences::standard();
                    // No stored version counts as 0. A stored version is accepted only if the
                    // payload beside it is that version's payload.
                    if (!preferences.contains("crash.version"))
                        return 0;
                    const int version = int(preferences.integer("crash.version"));
                    return preferences.string("crash.payload") == payload(version) ? version : -1;
                },
                 [](int v) {
                     Preferences &preferences = Preferences::standard();
                     preferences.setValue("crash.version", v);
                     preferences.setValue("crash.payload", payload(v));
                     preferences.synchronize();
                 } };
    if (name == "expiring")
        return { [] {
                    VELFileManager &store = VELFileManager::shareCacheFileInstance();
                    if (!store.fileExistsAtFilePath(kExpiringPath))
                        return 0;
                    // Written for an hour: still good, and whole.
                    if (!store.fileVaildAtFilePath(kExpiringPath))
                        return -1;
                    return versionOfSnapshot(store.readStringAtPath(kExpiringPath).value_or(""));
                },
                 [](int v) {
                     VELFileManager::shareCacheFileInstance().writeString(snapshotText(v),
                                                                          kExpiringPath, 3600);
                 } };
    if (name == "statistics")
        return { [] {
                    VELMobileStatEventStorage &storage
                            = VELMobileStatEventStorage::sharedInstance();
                    // Here the version is the total number of events. Each write adds one event
                    // named by its version, so across the normal files, oldest first, the names
                    // must run 1, 2, 3 without gaps.
                    int count = 0;
                    for (const QString &path :
                         storage.sortedPathsOfNormalLogFilesByTimeIncrease()) {
                        const QVariantList events = VELMobileStatEventStorage::eventsInFile(path);
                        // A log file that yields no events is taken as damaged.
                        if (events.isEmpty())
                            return -1;
                        for (const QVariant &event : events)
                            if (event.toMap().value("nm") != QString::number(++count))
                                return -1;
                    }
                    return count;
                },
                 [](int v) {
                     VELMobileStatEventStorage::sharedInstance().writelEventToDisk(
                             VELStatEvent::normalEventWithName(QString::number(v), row(v), 1));
                 } };
    if (name == "advertisements")
        return { [] {
                    VELAdvertiseCenter &center = VELAdvertiseCenter::sharedCenter();
                    const QList<VELADRecord> all = center.allADRecords();
                    const QList<VELADRecord> today = center.todayADRecords();
                    // Every record in either list must come from this program's clicks.
                    for (const VELADRecord &record : all + today)
                        if (record.adId() != "crash")
                            return -1;
                    // Today's records are written after all of them: a kill between the two
                    // leaves one fewer there.
                    return today.size() <= all.size() ? int(all.size()) : -1;
                },
                 [](int) {
                     // The version argument is ignored; the read side counts the records instead.
                     VELAdvertiseCenter::sharedCenter().clickedAdvertisement(advertisement());
                 } };
    if (name == "keychain")
        return { [] {
                    // Stored as "<version>:<payload>". A missing entry reads as 0.
                    const auto text
                            = Keychain().string(kKeychainKey, Keychain::defaultAccessGroup());
                    if (!text)
                        return 0;
                    // The part before the first colon is the version, and the whole text must
                    // match what that version writes.
                    const int version = int(text->section(u':', 0, 0).toInt());
                    return *text == QString::number(version) + ':' + payload(version) ? version
                                                                                      : -1;
                },
                 [](int v) {
                     Keychain().setString(QString::number(v) + ':' + payload(v), kKeychainKey,
                                          Keychain::defaultAccessGroup());
                 } };
    if (name == "imagecache")
        return { [] {
                    const QByteArray bytes = VELImageDiskCache().read(kPictureUrl);
                    if (bytes.isEmpty())
                        return 0;
                    const QImage image = QImage::fromData(bytes, "PNG");
                    // A picture that does not decode to 600×600 is cut short or foreign.
                    if (image.size() != QSize(600, 600))
                        return -1;
                    const int version = qRed(image.pixel(0, 0)) + 256 * qGreen(image.pixel(0, 0));
                    // The first pixel gives the version, and the stored bytes must equal a fresh
                    // encoding of that version's picture.
                    return bytes == picture(version) ? version : -1;
                },
                 [](int v) { VELImageDiskCache().write(kPictureUrl, picture(v)); } };
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // The first argument names the kind.
    const Kind chosen = kind(arguments.value(1));
    if (!chosen.read) {
        std::fprintf(stderr, "unknown kind\n");
        return 2;
    }
    const int start = chosen.read();
    std::printf("start %d\n", start);
    std::fflush(stdout);
    // A damaged start exits with 3 without writing anything; "--verify" exits with 0 right after
    // the read.
    if (start < 0 || arguments.contains("--verify"))
        return start < 0 ? 3 : 0;
    // Counting on from what was read keeps the versions rising, so each run continues the sequence
    // left by the run before it.
    for (int version = start + 1;; ++version) {
        chosen.write(version);
        std::printf("wrote %d\n", version);
        // Flushed after every write, so the last "wrote" line is out before a kill can cut it off.
        std::fflush(stdout);
    }
}
