/*
 * Keeps one writer connection per thread, made on the thread's first message and stored in a
 * pthread key, plus the open log files by path. A message is checked against the enable flag and
 * the mask, formatted outside the lock, then written under the mutex through the caller's
 * connection. Adding or removing a file updates the handles of every live connection under the
 * same mutex. A connection made later starts with all files open at that moment.
 */
#include "VELLogger.h"

#include "VELLoggerTSD.h"
#include "platform/ApplicationHome.h"
#include "platform/ApplicationInfo.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

// The key's destructor, threadDidExit, runs on each exiting thread whose slot holds a connection.
VELLogger::VELLogger() : m_facility(ApplicationInfo::bundleIdentifier())
{
    ::pthread_key_create(&m_key, &VELLogger::threadDidExit);
}

// The key is deleted first, so thread exits no longer reach threadDidExit; then connections and
// descriptors are released.
VELLogger::~VELLogger()
{
    ::pthread_key_delete(m_key);
    QMutexLocker locker(&m_mutex);
    for (VELLoggerTSD *connection : m_connections)
        delete connection;
    m_connections.clear();
    for (const auto &[path, fd] : m_files)
        ::close(fd);
    m_files.clear();
}

VELLogger &VELLogger::sharedLogger()
{
    // Never destroyed: threads may still log while the process exits.
    static VELLogger *const shared = [] {
        // Enabled last, once the mask and the file are in place.
        auto *logger = new VELLogger;
        logger->setLoggingMask(defaultLoggingMask());
        logger->addDefaultFile();
        logger->setEnabled(true);
        return logger;
    }();
    return *shared;
}

// Bit n lets level n through: 0x7f passes levels 0 to 6, and 0xff adds level 7. A non-zero number
// in VELARI_LOG_DEBUG selects debug, while 0 or non-numeric text selects informational; when it is
// unset, the build decides.
quint32 VELLogger::defaultLoggingMask()
{
    // Debug lines are for whoever works on the program; a user's log need not keep them.
    constexpr quint32 informational = 0x7f;
    constexpr quint32 debug = 0xff;
    if (qEnvironmentVariableIsSet("VELARI_LOG_DEBUG"))
        return qEnvironmentVariableIntValue("VELARI_LOG_DEBUG") != 0 ? debug : informational;
#ifdef NDEBUG
    return informational;
#else
    return debug;
#endif
}

bool VELLogger::accepts(quint32 level) const
{
    // Levels of 32 and above are refused before the shift, which would exceed the mask's width.
    // With 0x7f, level 6 tests 0x40 and passes, while level 7 tests 0x80 and is dropped.
    return isEnabled() && level < 32 && (loggingMask() & (1u << level));
}

void VELLogger::logWithLevel(quint32 level, const char *format, const QVariantList &arguments)
{
    if (!accepts(level))
        return;
    // The connection is fetched before locking because connectionForCurrentThread takes the same
    // non-recursive mutex itself.
    const QString message = VELFormat::format(format, arguments);
    VELLoggerTSD *connection = connectionForCurrentThread();
    QMutexLocker locker(&m_mutex);
    connection->logWithLevel(level, message);
}

VELLoggerTSD *VELLogger::connectionForCurrentThread()
{
    // Fast path: a thread reads its own slot without the mutex.
    if (auto *existing = static_cast<VELLoggerTSD *>(::pthread_getspecific(m_key)))
        return existing;
    VELLoggerTSD *made = nullptr;
    {
        QMutexLocker locker(&m_mutex);
        // The new connection starts with a copy of every descriptor open now; later additions and
        // removals reach it through m_connections.
        std::vector<int> handles;
        handles.reserve(m_files.size());
        for (const auto &[path, fd] : m_files)
            handles.push_back(fd);
        made = new VELLoggerTSD(this, m_facility, handles);
        m_connections.insert(made);
    }
    ::pthread_setspecific(m_key, made);
    return made;
}

// Runs on the exiting thread, with the key's value as its argument.
void VELLogger::threadDidExit(void *connection)
{
    auto *tsd = static_cast<VELLoggerTSD *>(connection);
    tsd->logger()->forgetConnection(tsd);
}

// Erased under the lock so that file changes stop touching it, then deleted outside the lock.
void VELLogger::forgetConnection(VELLoggerTSD *connection)
{
    {
        QMutexLocker locker(&m_mutex);
        m_connections.erase(connection);
    }
    delete connection;
}

int VELLogger::connectionCount() const
{
    QMutexLocker locker(&m_mutex);
    return int(m_connections.size());
}

void VELLogger::addDefaultFile()
{
    // The stamp sorts by name as launches do, so ascending order is oldest first. With this
    // launch's own name excluded, files are removed from the front until nine remain: with 12
    // earlier files, the 3 oldest go.
    const QString directory = ApplicationHome::temporaryPath() + QStringLiteral("/Logs");
    ApplicationHome::makeOwnerOnlyDirectory(directory);
    // One file a launch, named so that names sort as launches do; the last ten are kept.
    const QString stamp
            = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    const QString path = directory + u'/' + stamp + QStringLiteral(".log");
    QDir logs(directory);
    QStringList earlier = logs.entryList({ QStringLiteral("*.log") }, QDir::Files, QDir::Name);
    earlier.removeAll(stamp + QStringLiteral(".log"));
    while (earlier.size() > kKeptLaunches - 1)
        logs.remove(earlier.takeFirst());
    addFileWithPath(path);
}

void VELLogger::addFileWithPath(const QString &path)
{
    // An empty path, or one already attached, is ignored.
    if (path.isEmpty())
        return;
    {
        QMutexLocker locker(&m_mutex);
        if (m_files.count(path))
            return;
    }
    // Appending keeps what an earlier launch in the same second wrote.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    // A file that cannot be opened is skipped without a report.
    if (fd < 0)
        return;
    QMutexLocker locker(&m_mutex);
    // The path is checked again under the lock, since another thread may have added it during the
    // open; the extra descriptor is then closed after unlocking.
    if (!m_files.emplace(path, fd).second) {
        locker.unlock();
        ::close(fd);
        return;
    }
    // Every live connection starts writing to the new file.
    for (VELLoggerTSD *connection : m_connections)
        connection->addFileHandle(fd);
}

void VELLogger::removeFileWithPath(const QString &path)
{
    // Connections drop the descriptor under the lock before it is closed, so none writes to a
    // closed descriptor or to a number the system has reused.
    int fd = -1;
    {
        QMutexLocker locker(&m_mutex);
        const auto it = m_files.find(path);
        if (it == m_files.end())
            return;
        fd = it->second;
        for (VELLoggerTSD *connection : m_connections)
            connection->removeFileHandle(fd);
        m_files.erase(it);
    }
    ::close(fd);
}
