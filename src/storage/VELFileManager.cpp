/*
 * Keeps files under a per-store base directory, each with an optional expiry moment. Expiries are
 * held in an in-memory table and written into the preferences after every change. The three shared
 * stores differ only in their base directory. Every path passes through ConfinedPath before it
 * touches the disk. Writes create parent directories, record the expiry, then write atomically;
 * reads check existence and expiry first, then decode UTF-8 or a property list. The async forms
 * run the synchronous methods on one process-wide pool and post results to the main thread. One
 * static mutex serializes every store's table and the preferences entry they share.
 */
#include "VELFileManager.h"

#include "ConfinedPath.h"

#include "platform/ApplicationHome.h"
#include "platform/BackupExclusion.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/Preferences.h"
#include "platform/PropertyList.h"
#include "platform/SharedInstances.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QThreadPool>

namespace {

// Guards every expiry table and its persistence, across all stores.
QMutex &tableLock()
{
    // A function-local static, so its construction is thread-safe and it exists before any store's
    // constructor locks it.
    static QMutex lock;
    return lock;
}

QThreadPool &backgroundPool()
{
    // Allocated once and never deleted, so it is still there when store destructors wait on it.
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        made->setObjectName(QStringLiteral("com.velari.filemanager"));
        return made;
    }();
    return *pool;
}

// "Never": far enough that no clock reaches it.
const QDateTime &distantFuture()
{
    // Stored as seconds since the epoch like any other moment, and compared the same way.
    static const QDateTime moment(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC);
    return moment;
}

// The three shared stores differ only in base directory, which is fixed once at construction.
struct CacheStore : VELFileManager
{
    CacheStore() : VELFileManager(ApplicationHome::cachesPath()) { }
};
struct OfflineStore : VELFileManager
{
    OfflineStore() : VELFileManager(ApplicationHome::libraryPath() + QStringLiteral("/offline")) { }
};
struct TmpStore : VELFileManager
{
    TmpStore() : VELFileManager(ApplicationHome::rootPath() + QStringLiteral("/tmp")) { }
};

} // namespace

VELFileManager &VELFileManager::shareCacheFileInstance()
{
    return SharedInstance<CacheStore>::get();
}

VELFileManager &VELFileManager::shareOfflineFileInstance()
{
    return SharedInstance<OfflineStore>::get();
}

VELFileManager &VELFileManager::shareTmpFileInstance()
{
    return SharedInstance<TmpStore>::get();
}

VELFileManager::VELFileManager(const QString &baseFilePath) : m_baseFilePath(baseFilePath)
{
    // Creates the base and any missing ancestors, and excludes it from backup, each time a store
    // is built.
    QDir().mkpath(m_baseFilePath);
    BackupExclusion::exclude(m_baseFilePath);
    // The table is read under the shared lock because another store may be persisting the same
    // preferences entry at that moment.
    QMutexLocker locker(&tableLock());
    const QVariantMap tables = Preferences::standard().dictionary(kExpireDatesKey);
    // Tables are keyed by the base path string exactly as given.
    const QVariantMap table = tables.value(m_baseFilePath).toMap();
    // Values are fractional seconds since the epoch; for example, 90.25 becomes 90250 ms after it.
    // A value that is not a number gives 0, the epoch itself, which reads as expired.
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        m_expireDates.insert(it.key(),
                             QDateTime::fromSecsSinceEpoch(0, Qt::UTC)
                                     .addMSecs(qint64(it.value().toDouble() * 1000)));
}

VELFileManager::~VELFileManager()
{
    // Waits on the shared pool, so it also waits for other stores' tasks.
    waitForBackgroundWork();
}

QString VELFileManager::absolutePath(const QString &path) const
{
    return ConfinedPath::resolve(m_baseFilePath, path);
}

QString VELFileManager::parseParentDirectoryAtPath(const QString &path) const
{
    const QString absolute = absolutePath(path);
    if (absolute.isNull())
        return QString();
    // Example: "/base/a/b.txt" splits into parts, drops "b.txt", and gives "/base/a".
    QStringList parts = absolute.split(QLatin1Char('/'));
    if (parts.size() < 2)
        return QString();
    parts.removeLast();
    return parts.join(QLatin1Char('/'));
}

bool VELFileManager::parentDirectoriesExistAtPath(const QString &path) const
{
    const QString parent = parseParentDirectoryAtPath(path);
    return !parent.isNull() && QFileInfo(parent).isDir();
}

bool VELFileManager::createParentDirectoriesAtPath(const QString &path) const
{
    const QString parent = parseParentDirectoryAtPath(path);
    // mkpath also makes missing ancestors and returns true when the directory already exists.
    return !parent.isNull() && QDir().mkpath(parent);
}

// The caller holds tableLock. Rebuilds this store's table whole and puts it back into the shared
// dictionary, keeping other stores' entries as they were read. The lock keeps two stores from
// interleaving this read-modify-write.
void VELFileManager::persistLocked()
{
    QVariantMap table;
    for (auto it = m_expireDates.cbegin(); it != m_expireDates.cend(); ++it)
        table.insert(it.key(), double(it.value().toMSecsSinceEpoch()) / 1000.0);
    Preferences &preferences = Preferences::standard();
    QVariantMap tables = preferences.dictionary(kExpireDatesKey);
    tables.insert(m_baseFilePath, table);
    preferences.setValue(kExpireDatesKey, tables);
    preferences.synchronize();
}

void VELFileManager::setExpireTimeInterval(double seconds, const QString &path)
{
    // A refused path records nothing, so every entry names a path below the base.
    if (absolutePath(path).isNull())
        return;
    const QDateTime moment
            = seconds > 0 ? Clock::now().addMSecs(qint64(seconds * 1000)) : distantFuture();
    QMutexLocker locker(&tableLock());
    // Replaces any earlier moment for the same relative path, and the change is persisted while
    // the lock is still held.
    m_expireDates.insert(path, moment);
    persistLocked();
}

std::optional<QDateTime> VELFileManager::expiry(const QString &path) const
{
    QMutexLocker locker(&tableLock());
    const auto it = m_expireDates.constFind(path);
    if (it == m_expireDates.cend())
        return std::nullopt;
    // Returns a copy taken under the lock, so the caller can compare it after the lock is
    // released.
    return *it;
}

bool VELFileManager::fileExistsAtFilePath(const QString &path) const
{
    const QString absolute = absolutePath(path);
    return !absolute.isNull() && QFileInfo::exists(absolute);
}

bool VELFileManager::fileExpiredAtFilePath(const QString &path) const
{
    const auto moment = expiry(path);
    // A path without an entry never expires, so a file placed by other means stays valid for as
    // long as it exists.
    return moment && *moment < Clock::now();
}

bool VELFileManager::fileVaildAtFilePath(const QString &path) const
{
    return fileExistsAtFilePath(path) && !fileExpiredAtFilePath(path);
}

bool VELFileManager::writeBytes(const QByteArray &bytes, const QString &path, double expire)
{
    const QString absolute = absolutePath(path);
    if (absolute.isNull())
        return false;
    // A failure here shows up as the QSaveFile open below failing.
    if (!parentDirectoriesExistAtPath(path))
        createParentDirectoriesAtPath(path);
    // The expiry is recorded before the write, so a failed write still leaves an entry;
    // cleanExpireFile drops it once it finds no file.
    setExpireTimeInterval(expire, path);
    QSaveFile file(absolute);
    // A short write skips commit, which leaves any previous file untouched.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool VELFileManager::writeData(const QByteArray &data, const QString &path, double expire)
{
    return writeBytes(data, path, expire);
}

bool VELFileManager::writeString(const QString &text, const QString &path, double expire)
{
    return writeBytes(text.toUtf8(), path, expire);
}

bool VELFileManager::writeDictionary(const QVariantMap &dictionary, const QString &path,
                                     double expire)
{
    // If conversion to property-list XML fails, nothing is written and false is returned.
    const auto xml = PropertyList::toXml(dictionary);
    return xml && writeBytes(*xml, path, expire);
}

bool VELFileManager::writeArray(const QVariantList &array, const QString &path, double expire)
{
    const auto xml = PropertyList::toXml(array);
    return xml && writeBytes(*xml, path, expire);
}

std::optional<QByteArray> VELFileManager::readDataAtPath(const QString &path) const
{
    // An expired file reads as absent even while it is still on disk.
    if (!fileVaildAtFilePath(path))
        return std::nullopt;
    QFile file(absolutePath(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QString> VELFileManager::readStringAtPath(const QString &path) const
{
    const auto data = readDataAtPath(path);
    if (!data)
        return std::nullopt;
    // Invalid UTF-8 becomes replacement characters rather than a failure.
    return QString::fromUtf8(*data);
}

std::optional<QVariant> VELFileManager::readPropertyList(const QString &path) const
{
    const auto data = readDataAtPath(path);
    if (!data)
        return std::nullopt;
    return PropertyList::fromXml(*data);
}

std::optional<QVariantMap> VELFileManager::readDictionaryAtPath(const QString &path) const
{
    const auto value = readPropertyList(path);
    // A property list whose root is an array reads as absent here; readArrayAtPath does the
    // reverse.
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value->toMap();
}

std::optional<QVariantList> VELFileManager::readArrayAtPath(const QString &path) const
{
    const auto value = readPropertyList(path);
    if (!value || value->typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return value->toList();
}

bool VELFileManager::deleteFileAtPath(const QString &path)
{
    // A link in the last place is removed itself, never what it points at.
    const QString absolute
            = ConfinedPath::resolve(m_baseFilePath, path, ConfinedPath::KeepLastLink);
    if (absolute.isNull())
        return false;
    {
        QMutexLocker locker(&tableLock());
        // The entry is removed and persisted before the file, so even a failed removal leaves no
        // entry; persistence happens only when an entry existed.
        if (m_expireDates.remove(path))
            persistLocked();
    }
    const QFileInfo info(absolute);
    // A real directory goes with all its contents; a file, or a link even to a directory, goes
    // through QFile::remove alone.
    if (info.isDir() && !info.isSymLink())
        return QDir(absolute).removeRecursively();
    return QFile::remove(absolute);
}

QStringList VELFileManager::fileNamesInParentDirectory(const QString &path) const
{
    // The base itself may be listed, though nothing may be written or removed there by name.
    const bool wholeStore = QDir::cleanPath(m_baseFilePath + QLatin1Char('/') + path)
            == QDir::cleanPath(m_baseFilePath);
    const QString directory = wholeStore ? m_baseFilePath : absolutePath(path);
    QStringList names;
    if (directory.isNull())
        return names;
    // Recurses into subdirectories but collects bare names, so one name in two folders appears
    // twice and the folders are not shown.
    QDirIterator walk(directory, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        walk.next();
        names.append(walk.fileName());
    }
    return names;
}

bool VELFileManager::cleanExpireFile()
{
    QStringList paths;
    {
        QMutexLocker locker(&tableLock());
        // The keys are copied so that the loop can release the lock while it checks and deletes,
        // and so that removals do not disturb the iteration.
        paths = m_expireDates.keys();
    }
    for (const QString &path : paths) {
        if (fileVaildAtFilePath(path))
            continue;
        // A file that is already gone is clean: only its entry goes.
        if (!fileExistsAtFilePath(path)) {
            QMutexLocker locker(&tableLock());
            m_expireDates.remove(path);
            persistLocked();
            continue;
        }
        // Stops at the first file that cannot be removed. That file's entry is already gone by
        // then, and later paths wait for the next run.
        if (!deleteFileAtPath(path))
            return false;
    }
    return true;
}

template<typename T>
void VELFileManager::inBackground(std::function<T()> work, Completion<T> complete)
{
    // The work runs on a pool thread. Its result is moved into a task posted to the main thread,
    // so a completion runs there, and no task is posted when the completion is empty.
    backgroundPool().start([work = std::move(work), complete = std::move(complete)] {
        T result = work();
        if (complete)
            MainThread::post([complete, result = std::move(result)] { complete(result); });
    });
}

void VELFileManager::waitForBackgroundWork()
{
    // Blocks until every queued and running task of all stores is done; completions already posted
    // still run later on the main thread.
    backgroundPool().waitForDone();
}

void VELFileManager::asyncWriteData(const QByteArray &data, const QString &path, double expire,
                                    Completion<bool> complete)
{
    // The arguments are copied into the task, while this is captured as a pointer; the
    // destructor's wait keeps the store alive until such tasks end.
    inBackground<bool>([=, this] { return writeData(data, path, expire); }, std::move(complete));
}

void VELFileManager::asyncWriteString(const QString &text, const QString &path, double expire,
                                      Completion<bool> complete)
{
    inBackground<bool>([=, this] { return writeString(text, path, expire); }, std::move(complete));
}

void VELFileManager::asyncWriteDictionary(const QVariantMap &dictionary, const QString &path,
                                          double expire, Completion<bool> complete)
{
    inBackground<bool>([=, this] { return writeDictionary(dictionary, path, expire); },
                       std::move(complete));
}

void VELFileManager::asyncWriteArray(const QVariantList &array, const QString &path, double expire,
                                     Completion<bool> complete)
{
    inBackground<bool>([=, this] { return writeArray(array, path, expire); }, std::move(complete));
}

void VELFileManager::asyncReadDataAtPath(const QString &path,
                                         Completion<std::optional<QByteArray>> complete)
{
    inBackground<std::optional<QByteArray>>([=, this] { return readDataAtPath(path); },
                                            std::move(complete));
}

void VELFileManager::asyncReadStringAtPath(const QString &path,
                                           Completion<std::optional<QString>> complete)
{
    inBackground<std::optional<QString>>([=, this] { return readStringAtPath(path); },
                                         std::move(complete));
}

void VELFileManager::asyncReadDictionaryAtPath(const QString &path,
                                               Completion<std::optional<QVariantMap>> complete)
{
    inBackground<std::optional<QVariantMap>>([=, this] { return readDictionaryAtPath(path); },
                                             std::move(complete));
}

void VELFileManager::asyncReadArrayAtPath(const QString &path,
                                          Completion<std::optional<QVariantList>> complete)
{
    inBackground<std::optional<QVariantList>>([=, this] { return readArrayAtPath(path); },
                                              std::move(complete));
}

void VELFileManager::asyncDeleteFileAtPath(const QString &path, Completion<bool> complete)
{
    inBackground<bool>([=, this] { return deleteFileAtPath(path); }, std::move(complete));
}

void VELFileManager::asyncCleanExpireFile(Completion<bool> complete)
{
    // Runs on the pool like the others; the completion gets false as soon as one removal fails.
    inBackground<bool>([this] { return cleanExpireFile(); }, std::move(complete));
}
