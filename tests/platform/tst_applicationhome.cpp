/*
 * Checks ApplicationHome and Preferences inside a TestHome. Every home directory must get mode
 * 0700 and the preferences file mode 0600 under any umask, and typed values, including odd keys
 * and maps, must survive a relaunch. It also covers remove and clear, a failed write being
 * reported by synchronize while values stay readable, and an empty lock file left by an earlier
 * run being removed as Preferences starts. SharedInstances::resetAll between steps stands for a
 * new launch, so the next Preferences::standard() reads the file again.
 */
#include "TestHome.h"
#include "platform/ApplicationHome.h"
#include "platform/Preferences.h"
#include "platform/SharedInstances.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

namespace {

// Returns the permission bits of path, including setuid, setgid and sticky (mask 07777), or -1
// when stat fails, so a missing path never matches an expected mode.
int mode(const QString &path)
{
    struct stat info
    { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

} // namespace

class tst_ApplicationHome : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_home = std::make_unique<TestHome>(); }
    void cleanup() { m_home.reset(); }

    void directoriesAreOwnerOnlyWhateverTheUmask_data();
    void directoriesAreOwnerOnlyWhateverTheUmask();
    void preferencesKeepTypedValuesAcrossLaunches();
    void preferencesRemoveAndClear();
    void preferencesReportAnUnwritableFile();
    void preferencesTakeOverALockLeftByACrash();

private:
    std::unique_ptr<TestHome> m_home;
};

// A mask of 0 would leave group and others full access; 022 is the common case; 0277 removes the
// owner's write bit and every group and other bit. Each row must still produce 0700 directories
// and a 0600 file.
void tst_ApplicationHome::directoriesAreOwnerOnlyWhateverTheUmask_data()
{
    QTest::addColumn<int>("mask");
    QTest::newRow("open umask") << 0;
    QTest::newRow("usual umask") << 022;
    QTest::newRow("strict umask") << 0277;
}

void tst_ApplicationHome::directoriesAreOwnerOnlyWhateverTheUmask()
{
    QFETCH(int, mask);
    // The mask is set before any path is asked for or the file is written, so everything is
    // created under it. It is restored before the first check, because a failing QVERIFY returns
    // at once and would leave the process umask changed for the next rows.
    const mode_t previous = ::umask(mode_t(mask));
    const QString root = ApplicationHome::rootPath();
    const QStringList directories = { root,
                                      ApplicationHome::libraryPath(),
                                      ApplicationHome::documentsPath(),
                                      ApplicationHome::cachesPath(),
                                      ApplicationHome::temporaryPath(),
                                      ApplicationHome::preferencesPath() };
    // Writing a value forces the preferences file itself to exist, so its mode can be checked too.
    Preferences::standard().setValue(QStringLiteral("token"), QStringLiteral("secret"));
    const bool synced = Preferences::standard().synchronize();
    ::umask(previous);

    // The root must be the TestHome directory, and every other path must lie below it.
    QCOMPARE(root, m_home->path());
    QVERIFY(synced);
    for (const QString &directory : directories) {
        QVERIFY2(directory.startsWith(root), qPrintable(directory));
        QCOMPARE(mode(directory), 0700);
    }
    QVERIFY(Preferences::standard().filePath().startsWith(ApplicationHome::preferencesPath()));
    QCOMPARE(mode(Preferences::standard().filePath()), 0600);
}

void tst_ApplicationHome::preferencesKeepTypedValuesAcrossLaunches()
{
    // The map's key holds a slash, which QSettings' INI format uses as a group separator, so the
    // map has to come back as one value with its keys intact.
    const QVariantMap table{ { QStringLiteral("/abs/path"), 1234.5 },
                             { QStringLiteral("other"), QStringLiteral("x") } };
    {
        Preferences &preferences = Preferences::standard();
        preferences.setValue(QStringLiteral("name"), QStringLiteral("北京"));
        preferences.setValue(QStringLiteral("count"), 42);
        // 2^40 does not fit in 32 bits, so integer must return the full 64-bit value.
        preferences.setValue(QStringLiteral("big"), qint64(1) << 40);
        preferences.setValue(QStringLiteral("latitude"), 39.904202);
        preferences.setValue(QStringLiteral("flag"), true);
        preferences.setValue(QStringLiteral("VELFileManager.expireDates"), table);
        // A top-level key containing '/', '\' and '%', all characters the INI format treats
        // specially; it must come back under the same name, and keys() must list it unchanged.
        preferences.setValue(QStringLiteral("a/b\\c%d"), QStringLiteral("slashes"));
        QVERIFY(preferences.synchronize());
    }
    SharedInstances::resetAll(); // as a new launch in the same home
    Preferences &preferences = Preferences::standard();
    QCOMPARE(preferences.string(QStringLiteral("name")), QStringLiteral("北京"));
    QCOMPARE(preferences.integer(QStringLiteral("count")), 42);
    QCOMPARE(preferences.integer(QStringLiteral("big")), qint64(1) << 40);
    // An exact comparison, so the double must survive writing and reading without rounding.
    QCOMPARE(preferences.real(QStringLiteral("latitude")), 39.904202);
    QCOMPARE(preferences.boolean(QStringLiteral("flag")), true);
    QCOMPARE(preferences.dictionary(QStringLiteral("VELFileManager.expireDates")), table);
    QCOMPARE(preferences.string(QStringLiteral("a/b\\c%d")), QStringLiteral("slashes"));
    QVERIFY(preferences.keys().contains(QStringLiteral("a/b\\c%d")));
    // For an absent key, integer returns the given default of -1 rather than 0.
    QCOMPARE(preferences.integer(QStringLiteral("missing"), -1), -1);
    QVERIFY(!preferences.contains(QStringLiteral("missing")));
}

void tst_ApplicationHome::preferencesRemoveAndClear()
{
    Preferences &preferences = Preferences::standard();
    preferences.setValue(QStringLiteral("one"), 1);
    preferences.setValue(QStringLiteral("two"), 2);
    // The removal is made before synchronize, so it must reach the file and not only memory.
    preferences.remove(QStringLiteral("one"));
    QVERIFY(preferences.synchronize());
    SharedInstances::resetAll();
    QVERIFY(!Preferences::standard().contains(QStringLiteral("one")));
    QVERIFY(Preferences::standard().contains(QStringLiteral("two")));
    // clear is not synchronized, so only the in-memory state is checked here.
    Preferences::standard().clear();
    QVERIFY(Preferences::standard().keys().isEmpty());
}

void tst_ApplicationHome::preferencesReportAnUnwritableFile()
{
    // A regular file where the preferences folder should be: even root cannot write below it.
    QFile blocker(ApplicationHome::libraryPath() + QStringLiteral("/Preferences"));
    // synchronize must then return false, while the value just set stays readable from memory.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Preferences &preferences = Preferences::standard();
    preferences.setValue(QStringLiteral("key"), QStringLiteral("value"));
    QVERIFY(!preferences.synchronize());
    QCOMPARE(preferences.string(QStringLiteral("key")), QStringLiteral("value"));
}

// A process killed while the lock was being made leaves it empty: the next launch takes it over
// rather than have every write wait for it to go stale.
void tst_ApplicationHome::preferencesTakeOverALockLeftByACrash()
{
    Preferences::standard().setValue(QStringLiteral("before"), 1);
    QVERIFY(Preferences::standard().synchronize());
    // The lock file is the preferences file name with ".lock" appended.
    const QString lockPath = Preferences::standard().filePath() + QStringLiteral(".lock");
    // The reset comes before the lock is made, so the next standard() call starts up with the
    // empty lock already present.
    SharedInstances::resetAll();
    QFile lock(lockPath);
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();
    QVERIFY(lock.open(QIODevice::ReadWrite));
    // The lock is dated five seconds back and left empty. The checks below require that starting
    // Preferences removes it at once, that the earlier value is read, and that a later write
    // succeeds.
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-5),
                             QFileDevice::FileModificationTime));
    lock.close();

    Preferences &preferences = Preferences::standard();
    QVERIFY(!QFile::exists(lockPath));
    QCOMPARE(preferences.integer(QStringLiteral("before")), 1);
    preferences.setValue(QStringLiteral("after"), 2);
    QVERIFY(preferences.synchronize());
}

QTEST_GUILESS_MAIN(tst_ApplicationHome)
#include "tst_applicationhome.moc"
