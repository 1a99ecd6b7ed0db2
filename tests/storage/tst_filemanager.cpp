/*
 * Tests VELFileManager stores against a fresh TestHome, with the clock fixed by Clock::setNow so
 * expiry can be stepped exactly. Expiry times are kept in Preferences under kExpireDatesKey, one
 * table per store base path, and they survive a restart. Expired files stay readable only through
 * cleanExpireFile(). Property lists are checked against Python's plistlib, asynchronous forms must
 * call back on the main thread, and hostile paths are refused by every method. cleanup() waits for
 * background work before dropping the home, so no queued job runs on a removed directory.
 */
#include "TestHome.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/SharedInstances.h"
#include "storage/VELFileManager.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every name below the directory, relative to it, with each file's content.
QMap<QString, QByteArray> contentOf(const QString &directory)
{
    // Directory entries do not open as files and stand as "<dir>"; hidden and system entries are
    // walked too, so the before-and-after comparison misses nothing.
    QMap<QString, QByteArray> content;
    QDirIterator walk(directory,
                      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        QFile file(path);
        content.insert(QDir(directory).relativeFilePath(path),
                       file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<dir>"));
    }
    return content;
}

} // namespace

class tst_FileManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sharedStoresLiveInTheHome();
    void expiry_data();
    void expiry();
    void expiryOutlivesARestart();
    void nestedDirectoriesAreMade();
    void deletingADirectoryTakesItsContent();
    void fileNamesOfAWholeTree();
    void cleanGoesOnPastMissingFiles();
    void propertyListsReadByAnotherReader();
    void propertyListsRoundTrip();
    void asynchronousFormsCompleteOnTheMainThread();
    void hostilePathsAreRefused_data();
    void hostilePathsAreRefused();

private:
    // Each test uses the shared offline store, whose base lies under the current home, as the
    // first test checks.
    VELFileManager &store() { return VELFileManager::shareOfflineFileInstance(); }
    std::unique_ptr<TestHome> m_home;
    QDateTime m_start;
};

void tst_FileManager::init()
{
    m_home = std::make_unique<TestHome>();
    // A fixed start makes the offsets given to Clock::setNow exact seconds past each write.
    m_start = QDateTime(QDate(2026, 12, 11), QTime(12, 0), Qt::UTC);
    Clock::setNow(m_start);
}

void tst_FileManager::cleanup()
{
    // Background jobs still queued could otherwise write into the home after it is gone.
    VELFileManager::waitForBackgroundWork();
    m_home.reset();
}

void tst_FileManager::sharedStoresLiveInTheHome()
{
    QCOMPARE(store().baseFilePath(), m_home->path() + "/Library/offline");
    QVERIFY(VELFileManager::shareCacheFileInstance().baseFilePath().endsWith("/Library/Caches"));
    QVERIFY(VELFileManager::shareTmpFileInstance().baseFilePath().endsWith("/tmp"));
    // Both calls give the same object: the store is shared, not made anew.
    QCOMPARE(&store(), &VELFileManager::shareOfflineFileInstance());
    QVERIFY(QFileInfo(store().baseFilePath()).isDir());
}

void tst_FileManager::expiry_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("later");
    QTest::addColumn<bool>("readable");

    // Zero and negative lifetimes mean no expiry, even 100 days on; a 60 s lifetime is still
    // readable at 59 s and expired at 61 s.
    QTest::newRow("0 never expires") << 0.0 << 100 * 24 * 3600 << true;
    QTest::newRow("negative never expires") << -5.0 << 100 * 24 * 3600 << true;
    QTest::newRow("60 s, at 59 s") << 60.0 << 59 << true;
    QTest::newRow("60 s, at 61 s") << 60.0 << 61 << false;
}

void tst_FileManager::expiry()
{
    QFETCH(double, seconds);
    QFETCH(int, later);
    QFETCH(bool, readable);

    QVERIFY(store().writeString("广告", "ads/list.txt", seconds));
    Clock::setNow(m_start.addSecs(later));
    // The read gives an empty optional once expired, while the file itself stays.
    QCOMPARE(bool(store().readStringAtPath("ads/list.txt")), readable);
    QCOMPARE(store().fileExpiredAtFilePath("ads/list.txt"), !readable);
    QVERIFY(store().fileExistsAtFilePath("ads/list.txt")); // expired files stay until cleaned
    if (readable)
        QCOMPARE(*store().readStringAtPath("ads/list.txt"), "广告");
}

void tst_FileManager::expiryOutlivesARestart()
{
    // a.dat expires 3600 s after the start; b.dat is written with no lifetime.
    QVERIFY(store().writeData("record", "records/a.dat", 3600));
    QVERIFY(store().writeData("keep", "records/b.dat"));
    // A new run: the stores are made again from the preferences.
    Preferences::standard().synchronize();
    // Dropping the shared Preferences after synchronize() makes the expiry table come back from
    // disk, as in a new run.
    SharedInstance<Preferences>::reset();
    VELFileManager::waitForBackgroundWork();
    // A separate store on the same base path reads its expiry from the reloaded preferences.
    VELFileManager fresh(store().baseFilePath());
    // 3660 s is 60 s past a.dat's expiry.
    Clock::setNow(m_start.addSecs(3660));
    QVERIFY(!fresh.readDataAtPath("records/a.dat"));
    QCOMPARE(fresh.readDataAtPath("records/b.dat").value_or(QByteArray()), QByteArray("keep"));
    const QVariantMap tables = Preferences::standard().dictionary(VELFileManager::kExpireDatesKey);
    // The expired entry stays in the table after the refused read; only a clean removes it.
    QVERIFY(tables.value(store().baseFilePath()).toMap().contains("records/a.dat"));
}

void tst_FileManager::nestedDirectoriesAreMade()
{
    // Before the write the parents are missing; writing creates a/b on the way.
    QVERIFY(!store().parentDirectoriesExistAtPath("a/b/c.dat"));
    QVERIFY(store().writeData("x", "a/b/c.dat"));
    QVERIFY(QFileInfo(store().baseFilePath() + "/a/b").isDir());
    QCOMPARE(store().parseParentDirectoryAtPath("a/b/c.dat"), store().baseFilePath() + "/a/b");
}

void tst_FileManager::deletingADirectoryTakesItsContent()
{
    QVERIFY(store().writeData("1", "dir/one.dat", 10));
    QVERIFY(store().writeData("2", "dir/sub/two.dat", 10));
    // The directory gets its own expiry entry, beside those of its files.
    store().setExpireTimeInterval(10, "dir");
    QVERIFY(store().deleteFileAtPath("dir"));
    QVERIFY(!QFileInfo::exists(store().baseFilePath() + "/dir"));
    const QVariantMap table = Preferences::standard()
                                      .dictionary(VELFileManager::kExpireDatesKey)
                                      .value(store().baseFilePath())
                                      .toMap();
    // Deleting the directory drops its own entry but leaves its files' entries in the table.
    QVERIFY(!table.contains("dir"));
    QVERIFY(table.contains("dir/one.dat"));    // left for the next clean
    QVERIFY(!store().deleteFileAtPath("dir")); // nothing left to remove
}

void tst_FileManager::fileNamesOfAWholeTree()
{
    QVERIFY(store().writeData("x", "tree/x.dat"));
    QVERIFY(store().writeData("y", "tree/sub/y.dat"));
    // Names come from the whole tree, sub-directories included, as bare file names; sorted, since
    // no order is given.
    QStringList names = store().fileNamesInParentDirectory("tree");
    names.sort();
    QCOMPARE(names, QStringList({ "x.dat", "y.dat" }));
}

void tst_FileManager::cleanGoesOnPastMissingFiles()
{
    QVERIFY(store().writeData("a", "clean/a.dat", 10));
    QVERIFY(store().writeData("b", "clean/b.dat", 10));
    QVERIFY(store().writeData("c", "clean/c.dat", 1000));
    QVERIFY(QFile::remove(store().absolutePath("clean/a.dat"))); // gone behind the store's back
    // At 60 s the two 10 s files have expired and the 1000 s one has not.
    Clock::setNow(m_start.addSecs(60));
    // The clean succeeds even though a.dat is already gone, and goes on to remove b.dat.
    QVERIFY(store().cleanExpireFile());
    QVERIFY(!store().fileExistsAtFilePath("clean/b.dat"));
    QVERIFY(store().fileVaildAtFilePath("clean/c.dat"));
    const QVariantMap table = Preferences::standard()
                                      .dictionary(VELFileManager::kExpireDatesKey)
                                      .value(store().baseFilePath())
                                      .toMap();
    // a.dat's entry is dropped too, although its file had already been removed by hand.
    QCOMPARE(table.keys(), QStringList{ "clean/c.dat" });
}

void tst_FileManager::propertyListsReadByAnotherReader()
{
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    // One value of each kind a property list carries: string, integer, real, boolean, date, data,
    // and an array holding a dictionary.
    const QVariantMap dictionary{
        { "name", "首页横幅" },
        { "count", 3 },
        { "ratio", 0.5 },
        { "enabled", true },
        { "start", QDateTime(QDate(2026, 12, 11), QTime(8, 30), Qt::UTC) },
        { "bytes", QByteArray("\x00\x01\x02", 3) },
        { "items", QVariantList{ "a", 2, QVariantMap{ { "k", "v" } } } },
    };
    QVERIFY(store().writeDictionary(dictionary, "plist/ads.plist"));
    QVERIFY(store().writeArray({ 1, "二" }, "plist/list.plist"));

    QProcess reader;
    // The two paths arrive as sys.argv[1] and [2]; a failed assert exits non-zero with its message
    // on standard error, shown below. plistlib gives dates as naive UTC datetimes, hence the
    // comparison without a time zone.
    reader.start(python,
                 { "-c", R"(
import plistlib, sys, datetime
d = plistlib.load(open(sys.argv[1], 'rb'))
a = plistlib.load(open(sys.argv[2], 'rb'))
assert d['name'] == '首页横幅', d
assert d['count'] == 3 and d['ratio'] == 0.5 and d['enabled'] is True
assert d['start'] == datetime.datetime(2026, 12, 11, 8, 30), d['start']
assert d['bytes'] == b'\x00\x01\x02'
assert d['items'] == ['a', 2, {'k': 'v'}]
assert a == [1, '二'], a
print('ok')
)",
                   store().absolutePath("plist/ads.plist"),
                   store().absolutePath("plist/list.plist") });
    QVERIFY(reader.waitForFinished(20000));
    QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
    QCOMPARE(reader.readAllStandardOutput().trimmed(), QByteArray("ok"));
}

void tst_FileManager::propertyListsRoundTrip()
{
    const QVariantMap dictionary{ { "list", QVariantList{ 1, 2.5, false, "文字" } },
                                  { "nested", QVariantMap{ { "empty", QVariantList() } } } };
    QVERIFY(store().writeDictionary(dictionary, "round.plist"));
    // The round trip keeps each value's type: the Chinese string, the real 2.5 and the empty
    // nested list.
    const auto read = store().readDictionaryAtPath("round.plist");
    QVERIFY(read);
    QCOMPARE(read->value("list").toList().at(3).toString(), "文字");
    QCOMPARE(read->value("list").toList().at(1).toDouble(), 2.5);
    QCOMPARE(read->value("nested").toMap().value("empty").toList().size(), 0);
    // The wrong kind, or a damaged file, reads as none.
    QVERIFY(!store().readArrayAtPath("round.plist"));
    // A plist text cut off inside its dictionary, written as plain text.
    QVERIFY(store().writeString("<plist version=\"1.0\"><dict><key>a</key>", "broken.plist"));
    QVERIFY(!store().readDictionaryAtPath("broken.plist"));
}

void tst_FileManager::asynchronousFormsCompleteOnTheMainThread()
{
    QThread *mainThread = QThread::currentThread();
    bool written = false;
    std::optional<QVariantList> read;
    bool readDone = false;
    // The read starts inside the write's callback, so it runs only after the write has finished;
    // both callbacks must come on the main thread.
    store().asyncWriteArray({ "x" }, "async/a.plist", 0, [&](bool ok) {
        QCOMPARE(QThread::currentThread(), mainThread);
        written = ok;
        store().asyncReadArrayAtPath("async/a.plist", [&](std::optional<QVariantList> value) {
            QCOMPARE(QThread::currentThread(), mainThread);
            read = value;
            readDone = true;
        });
    });
    // QTRY_VERIFY turns the event loop, which is how the queued callbacks get delivered.
    QTRY_VERIFY(readDone);
    QVERIFY(written);
    QCOMPARE(read.value_or(QVariantList()), QVariantList{ "x" });

    bool deleted = false;
    // The asynchronous delete removes the whole directory with its file.
    store().asyncDeleteFileAtPath("async", [&](bool ok) { deleted = ok; });
    QTRY_VERIFY(deleted);
    QVERIFY(!store().fileExistsAtFilePath("async"));
}

void tst_FileManager::hostilePathsAreRefused_data()
{
    // "{victim}" stands for the way from the store's base to a directory outside the home.
    QTest::addColumn<QString>("path");
    QTest::newRow("up one") << "../outside.dat";
    QTest::newRow("down and back out") << "a/../../outside.dat";
    QTest::newRow("victim file") << "{victim}/keep.txt";
    QTest::newRow("victim directory") << "{victim}";
    QTest::newRow("inside the victim") << "{victim}/new/made.dat";
    QTest::newRow("victim's sub-directory") << "{victim}/sub";
    QTest::newRow("parent") << "..";
    QTest::newRow("the base itself") << ".";
    QTest::newRow("empty") << "";
    // "link" is a symbolic link to the victim, made in the test, so these rows reach outside
    // through it.
    QTest::newRow("through a link") << "link/keep.txt";
    QTest::newRow("directory behind a link") << "link/sub";
    QTest::newRow("new file behind a link") << "link/made.dat";
}

void tst_FileManager::hostilePathsAreRefused()
{
    QFETCH(QString, path);
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    const QString victim = outside.path() + "/victim";
    // The victim holds two files in two levels; contentOf compares all of it before and after.
    QVERIFY(QDir().mkpath(victim + "/sub"));
    for (const QString name : { "/keep.txt", "/sub/inner.txt" }) {
        QFile file(victim + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    // A file of the store's own, which must still read back after every refusal.
    QVERIFY(store().writeData("mine", "normal/file.dat"));
    QVERIFY(QFile::link(victim, store().baseFilePath() + "/link"));
    path.replace("{victim}", QDir(store().baseFilePath()).relativeFilePath(victim));
    // The library is the base's parent; "..", "." and the empty path must leave nothing new there.
    const QString library = QFileInfo(store().baseFilePath()).path();
    const auto victimBefore = contentOf(victim);
    const auto libraryBefore = QDir(library).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QVERIFY(!store().writeData("x", path));
    // Written with a 60 s lifetime, so the refusal also has to cover the expiry bookkeeping.
    QVERIFY(!store().writeString("x", path, 60));
    QVERIFY(!store().writeArray({ 1 }, path));
    QVERIFY(!store().readDataAtPath(path));
    QVERIFY(!store().readStringAtPath(path));
    QVERIFY(!store().fileExistsAtFilePath(path));
    QVERIFY(!store().fileVaildAtFilePath(path));
    QVERIFY(!store().parentDirectoriesExistAtPath(path));
    QVERIFY(!store().createParentDirectoriesAtPath(path));
    QVERIFY(!store().deleteFileAtPath(path));
    // Names of the store's own files may come back for some paths, but never those of the victim's
    // files.
    const QStringList names = store().fileNamesInParentDirectory(path);
    QVERIFY2(!names.contains("keep.txt") && !names.contains("inner.txt"),
             qPrintable(names.join(',')));
    // It starts true, so only a callback that reports failure passes the check.
    bool deleted = true;
    store().asyncDeleteFileAtPath(path, [&](bool ok) { deleted = ok; });
    // Background work first, then QTRY_VERIFY turns the event loop until the queued callback has
    // arrived.
    VELFileManager::waitForBackgroundWork();
    QTRY_VERIFY(!deleted);
    // A clean after all these attempts still succeeds and, as checked next, removes nothing
    // outside the store.
    QVERIFY(store().cleanExpireFile());

    QCOMPARE(contentOf(victim), victimBefore);
    QCOMPARE(QDir(library).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), libraryBefore);
    // The store itself is whole and still works.
    QCOMPARE(store().readDataAtPath("normal/file.dat").value_or(QByteArray()), QByteArray("mine"));
    QVERIFY(store().writeData("more", "normal/sub/more.dat"));
    QVERIFY(store().fileExistsAtFilePath("normal/sub/more.dat"));
    QVERIFY(store().deleteFileAtPath("normal/sub"));
    QVERIFY(!store().fileExistsAtFilePath("normal/sub/more.dat"));
}

QTEST_GUILESS_MAIN(tst_FileManager)
#include "tst_filemanager.moc"
