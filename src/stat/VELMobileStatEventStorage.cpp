/*
 * Keeps statistics events in per-kind directories of XML property-list files until the uploader
 * deletes them. Every public entry point runs its work on the serial file queue through
 * onFileQueue, which waits for the result. Asynchronous writes instead gather into one open batch,
 * which a single queued task drains. For each kind, the sorted file list and the newest file's
 * events are cached lazily. Both caches are reset when files are trimmed, deleted or claimed for
 * sending, so the next access re-reads the disk.
 */
#include "VELMobileStatEventStorage.h"

#include "VELMobileStatDefaultValues.h"
#include "VELMobileStatFileUtil.h"

#include "foundation/VELLogger.h"
#include "platform/Clock.h"
#include "platform/PropertyList.h"
#include "platform/SharedInstances.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <vector>

VELMobileStatEventStorage &VELMobileStatEventStorage::sharedInstance()
{
    return SharedInstance<VELMobileStatEventStorage>::get();
}

// Both Kind caches start empty and are filled on first use, on the file queue.
VELMobileStatEventStorage::VELMobileStatEventStorage()
    : m_maxEventsPerFile(VELMobileStatDefaultValues::kMaxNumbersOfEventsPerFile),
      m_normal{ VELMobileStatDefaultValues::dirPathOfNormalLog(),
                QStringLiteral("normal_"),
                VELMobileStatDefaultValues::kMaxNumbersOfFilesForNormalEvent,
                {},
                {} },
      m_important{ VELMobileStatDefaultValues::dirPathOfImportantLog(),
                   QStringLiteral("important_"),
                   VELMobileStatDefaultValues::kMaxNumbersOfFilesForImportantEvent,
                   {},
                   {} },
      m_fileQueue(QStringLiteral("com.velari.stat.file"))
{
    m_sending.reserve(8);
    // Made up front because appendEvents creates files but never their parent directories.
    QDir().mkpath(m_important.directory);
    QDir().mkpath(m_normal.directory);
}

VELMobileStatEventStorage::~VELMobileStatEventStorage()
{
    // Blocks until every queued task has run, since those tasks capture this and use its members.
    waitForWrites();
}

// Closing the open batch first means sync work cannot be overtaken: an event passed to
// asyncWritelEventToDisk after this point starts a new batch queued behind this work. A non-void
// result is default-constructed and then assigned inside the lambda, so it must support both.
template<typename F>
auto VELMobileStatEventStorage::onFileQueue(F work) -> decltype(work())
{
    {
        // Later events must not join a batch queued before this call.
        QMutexLocker locker(&m_batchMutex);
        m_openBatch.reset();
    }
    if constexpr (std::is_void_v<decltype(work())>) {
        m_fileQueue.sync(work);
    } else {
        decltype(work()) result{};
        // Capturing result by reference relies on sync waiting until the lambda has finished.
        m_fileQueue.sync([&] { result = work(); });
        return result;
    }
}

// Uses the same queue as the batches, so the event lands after every earlier async event.
void VELMobileStatEventStorage::writelEventToDisk(const VELStatEvent &event)
{
    onFileQueue([&] { appendEvents({ event }); });
}

// Calls made before the queued task runs all push into the same shared deque. For example, three
// calls back to back push a, b and c into one batch, and one task hands all three to appendEvents,
// which writes each touched file once.
void VELMobileStatEventStorage::asyncWritelEventToDisk(const VELStatEvent &event)
{
    QMutexLocker locker(&m_batchMutex);
    if (m_openBatch) {
        m_openBatch->push_back(event);
        return;
    }
    auto batch = std::make_shared<std::deque<VELStatEvent>>();
    batch->push_back(event);
    m_openBatch = batch;
    m_fileQueue.async([this, batch] {
        std::deque<VELStatEvent> events;
        {
            QMutexLocker batchLocker(&m_batchMutex);
            // Clears only if this batch is still the open one; onFileQueue may have reset it
            // already, and a newer batch may have taken its place.
            if (m_openBatch == batch)
                m_openBatch.reset();
            // Done under the same lock as the reset, so no event can be pushed into the batch
            // after it has been emptied.
            events.swap(*batch);
        }
        appendEvents(events);
    });
}

void VELMobileStatEventStorage::waitForWrites()
{
    onFileQueue([] {});
}

// Static and not run on the queue: it reads what is on disk, which lags the cached latestEvents
// until writeFile runs.
QVariantList VELMobileStatEventStorage::eventsInFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return eventsOfXml(file.readAll());
}

QVariantList VELMobileStatEventStorage::eventsOfXml(const QByteArray &xml)
{
    // A parse failure, or a root that is not an array, gives an empty list.
    const auto value = PropertyList::fromXml(xml);
    return value && value->typeId() == QMetaType::QVariantList ? value->toList() : QVariantList();
}

// Lists the directory once per cache reset and keeps only names ending in plist, oldest first. The
// returned reference is the cache itself, which appendEvents extends in place. Must run on the
// file queue.
QStringList &VELMobileStatEventStorage::pathsOf(Kind &kind)
{
    if (!kind.sortedPaths) {
        QStringList paths;
        for (const QString &path :
             VELMobileStatFileUtil::sortedPathsByTimeIncrease(kind.directory)) {
            if (path.endsWith(QLatin1String("plist")))
                paths.append(path);
        }
        kind.sortedPaths = paths;
    }
    return *kind.sortedPaths;
}

std::optional<QString> VELMobileStatEventStorage::appendablePath(Kind &kind)
{
    const QStringList &paths = pathsOf(kind);
    if (paths.isEmpty())
        return std::nullopt;
    const QString newest = paths.last();
    // A file claimed by addSendingPath never takes more events, even when it is not full.
    if (m_sending.contains(newest))
        return std::nullopt;
    // The cached content is the file's, possibly ahead of the disk.
    if (kind.latestEvents)
        return kind.latestEvents->size() < m_maxEventsPerFile ? std::optional<QString>(newest)
                                                              : std::nullopt;
    // A missing or unreadable newest file reads as zero events, so it is appended to, and
    // writeFile then replaces it with the cached list. Example: with the limit 500, a file holding
    // 499 events is returned, and one holding 500 is not.
    const QVariantList events = eventsInFile(newest);
    if (events.size() >= m_maxEventsPerFile)
        return std::nullopt;
    kind.latestEvents = events;
    return newest;
}

// Names a file as the prefix plus milliseconds, so name order follows creation. Example: the
// newest file is normal_1000.plist and the clock reads 999; mid drops the 7-character prefix and
// gives 1000, so the stamp becomes 1001.
QString VELMobileStatEventStorage::newPath(const Kind &kind) const
{
    qint64 stamp = Clock::now().toMSecsSinceEpoch();
    // Two files made within one millisecond get consecutive names.
    if (kind.sortedPaths && !kind.sortedPaths->isEmpty()) {
        const QString newest = QFileInfo(kind.sortedPaths->last()).completeBaseName();
        stamp = std::max(stamp, newest.mid(kind.prefix.size()).toLongLong() + 1);
    }
    QString path;
    // Still steps past any name that already exists on disk.
    do {
        path = QStringLiteral("%1/%2%3.plist").arg(kind.directory, kind.prefix).arg(stamp++);
    } while (QFile::exists(path));
    return path;
}

// Serialises the kind's whole cached list and replaces the file through QSaveFile, so a failed
// write leaves the previous file in place. With no cached list it writes nothing. A failure log
// names only the last event's nm field.
void VELMobileStatEventStorage::writeFile(const Kind &kind, const QString &path)
{
    if (!kind.latestEvents)
        return;
    const auto xml = PropertyList::toXml(*kind.latestEvents);
    QSaveFile file(path);
    if (!xml || !file.open(QIODevice::WriteOnly) || file.write(*xml) != xml->size()
        || !file.commit())
        VELLogger::sharedLogger().logWithLevel(
                3, "[ERROR] %s(%d): Failed to write event '%@', to file %@", Q_FUNC_INFO, __LINE__,
                kind.latestEvents->isEmpty()
                        ? QString()
                        : kind.latestEvents->last().toMap().value("nm").toString(),
                path);
}

// Runs on the file queue. Each event joins the cached newest file of its kind, and each touched
// file is written once at the end rather than once per event. When a kind needs a new file, its
// pending writes are flushed first: writeFile always writes the current cache, and the cache is
// about to switch to the new file.
void VELMobileStatEventStorage::appendEvents(const std::deque<VELStatEvent> &events)
{
    struct Pending
    {
        Kind *kind;
        QString path;
    };
    std::vector<Pending> dirty;
    // Ignores repeats of the same kind and path, so 300 events added to one file cause one write.
    auto markDirty = [&dirty](Kind *kind, const QString &path) {
        for (const Pending &pending : dirty) {
            if (pending.kind == kind && pending.path == path)
                return;
        }
        dirty.push_back({ kind, path });
    };
    auto flush = [&](Kind *kind) {
        for (auto it = dirty.begin(); it != dirty.end();) {
            if (it->kind == kind) {
                writeFile(*kind, it->path);
                it = dirty.erase(it);
            } else {
                ++it;
            }
        }
    };

    for (const VELStatEvent &event : events) {
        // Events of any other type are dropped silently.
        Kind *kind = event.type == VELStatEvent::kImportant ? &m_important
                : event.type == VELStatEvent::kNormal       ? &m_normal
                                                            : nullptr;
        if (!kind)
            continue;
        if (const auto path = appendablePath(*kind)) {
            kind->latestEvents->append(event.toMutableDictionary());
            markDirty(kind, *path);
            continue;
        }
        // The file that is full or being sent is finished: write it before starting anew.
        flush(kind);
        const QString path = newPath(*kind);
        // The empty file is created now so the path exists on disk and in pathsOf. If creation
        // fails, the cache is dropped and the next event re-reads from disk.
        QFile created(path);
        if (!created.open(QIODevice::WriteOnly)) {
            VELLogger::sharedLogger().logWithLevel(
                    3, "[ERROR] %s(%d): Failed to create new event file %@, succeed: %d",
                    Q_FUNC_INFO, __LINE__, path, 0);
            kind->latestEvents.reset();
            continue;
        }
        created.close();
        kind->latestEvents = QVariantList{ event.toMutableDictionary() };
        // Extends the cached list in place, so the next event sees this file as the newest without
        // listing the directory again.
        pathsOf(*kind).append(path);
        markDirty(kind, path);
    }
    // Each file left is written once, with whatever its kind's cache holds now.
    for (const Pending &pending : dirty)
        writeFile(*pending.kind, pending.path);
}

// Returns a copy taken on the queue, so callers can iterate it while later writes extend the
// cache.
QStringList VELMobileStatEventStorage::sortedPathsOfNormalLogFilesByTimeIncrease()
{
    return onFileQueue([this] { return pathsOf(m_normal); });
}

QStringList VELMobileStatEventStorage::sortedPathsOfImportantLogFilesByTimeIncrease()
{
    return onFileQueue([this] { return pathsOf(m_important); });
}

// Keeps the newest maxFiles entries of the directory, whatever their names, and deletes the rest;
// the byte limit is 0, meaning none. It then drops both caches, since either may name a deleted
// file. Example: 12 files and a limit of 10 delete the two oldest and return 2.
int VELMobileStatEventStorage::trim(Kind &kind)
{
    const int deleted
            = VELMobileStatFileUtil::clearOldFilesInDirctory(kind.directory, kind.maxFiles, 0);
    kind.sortedPaths.reset();
    kind.latestEvents.reset();
    return deleted;
}

int VELMobileStatEventStorage::clearOldNormalLogFiles()
{
    return onFileQueue([this] { return trim(m_normal); });
}

int VELMobileStatEventStorage::clearOldImportLogFiles()
{
    return onFileQueue([this] { return trim(m_important); });
}

// Claims the file for upload. If it is a kind's newest file, that kind's cached events are
// dropped, so the next event opens a new file. An empty path is ignored.
void VELMobileStatEventStorage::addSendingPath(const QString &path)
{
    if (path.isEmpty())
        return;
    onFileQueue([&] {
        m_sending.insert(path);
        const QStringList &normal = pathsOf(m_normal);
        const QStringList &important = pathsOf(m_important);
        // A file being sent is closed for appending.
        if (m_normal.latestEvents && !normal.isEmpty() && normal.last() == path)
            m_normal.latestEvents.reset();
        else if (m_important.latestEvents && !important.isEmpty() && important.last() == path)
            m_important.latestEvents.reset();
    });
}

void VELMobileStatEventStorage::removeSendingPath(const QString &path)
{
    if (path.isEmpty())
        return;
    onFileQueue([&] { m_sending.remove(path); });
}

bool VELMobileStatEventStorage::isSendingEventLogFile(const QString &path)
{
    return onFileQueue([&] { return m_sending.contains(path); });
}

// Removes the path from the sending set and from both cached lists before deleting the file. If
// the path was a kind's newest file, that kind's cached events are dropped too, so no later append
// targets it. A kind whose list was never loaded stays unloaded.
void VELMobileStatEventStorage::deleteEventLogFile(const QString &path)
{
    onFileQueue([&] {
        m_sending.remove(path);
        for (Kind *kind : { &m_normal, &m_important }) {
            if (!kind->sortedPaths)
                continue;
            if (!kind->sortedPaths->isEmpty() && kind->sortedPaths->last() == path)
                kind->latestEvents.reset();
            kind->sortedPaths->removeAll(path);
        }
        QFile::remove(path);
    });
}
