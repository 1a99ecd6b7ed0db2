/*
 * Tests VELFileCache, each test against a fresh TestHome made in init() and dropped in cleanup().
 * The first save creates a snapshot directory that others cannot read and that carries the backup
 * mark. A saved empty string reads back as empty, while a file never saved reads as null. A save
 * replaces the file with a new one rather than rewriting it. Reads follow the file's byte order
 * mark. Picture paths are hex digest names in the image directory. Any snapshot name that leads
 * out of the snapshot directory is refused by saving, reading and path building alike.
 */
#include "TestHome.h"
#include "platform/BackupExclusion.h"
#include "storage/VELFileCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryFile>
#include <QTest>

#include <sys/stat.h>

class tst_FileCache : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_home = std::make_unique<TestHome>(); }
    void cleanup() { m_home.reset(); }

    void firstSaveMakesThePrivateDirectory();
    void emptyIsNotMissing();
    void saveReplacesTheFileWhole();
    void readsTheEncodingItFinds();
    void imagePathIsAHashOfTheWholeUrl_data();
    void imagePathIsAHashOfTheWholeUrl();
    void snapshotNamesStayInTheirDirectory_data();
    void snapshotNamesStayInTheirDirectory();

private:
    std::unique_ptr<TestHome> m_home;
};

void tst_FileCache::firstSaveMakesThePrivateDirectory()
{
    const QString directory = VELFileCache::xmlFilesPath();
    // Before any save the directory does not exist yet; the save below has to create it.
    QVERIFY(directory.endsWith("/Library/Private Documents/"));
    QVERIFY(!QFileInfo::exists(directory));
    QVERIFY(VELFileCache::saveHotEventsFileStr(R"({"events":[]})"));
    QVERIFY(QFileInfo(directory).isDir());
    // Masking with the group and other read bits must leave nothing, so only the owner can read
    // the snapshots.
    QCOMPARE(QFileInfo(directory).permissions() & (QFile::ReadOther | QFile::ReadGroup),
             QFile::Permissions());
    // The backup mark, where the file system takes user attributes.
    QTemporaryFile probe(m_home->path() + "/probeXXXXXX");
    // The mark on the directory is checked only when the probe in the same home could take it; on
    // a file system without user attributes that check is skipped.
    QVERIFY(probe.open());
    if (BackupExclusion::exclude(probe.fileName()))
        QVERIFY(BackupExclusion::isExcluded(directory));
    QCOMPARE(VELFileCache::hotEventsFileStr(), R"({"events":[]})");
}

void tst_FileCache::emptyIsNotMissing()
{
    // Null means nothing was ever saved; the saved null string below must come back as an empty,
    // non-null string, and another file still reads as null.
    QVERIFY(VELFileCache::myProfileFileStr().isNull());
    QVERIFY(VELFileCache::saveMyProfileFileStr(QString()));
    const QString empty = VELFileCache::myProfileFileStr();
    QVERIFY(!empty.isNull());
    QVERIFY(empty.isEmpty());
    QVERIFY(VELFileCache::myWishEventsFileStr().isNull());
}

void tst_FileCache::saveReplacesTheFileWhole()
{
    // The long first content means a rewrite in place that did not truncate would leave trailing
    // 'a's, which the read below would show.
    QVERIFY(VELFileCache::saveMyTicketsFileStr(QString(5000, QLatin1Char('a'))));
    const QString path = VELFileCache::filePathWithSubPath("myTickets.json");
    struct stat before
    { };
    QCOMPARE(stat(QFile::encodeName(path).constData(), &before), 0);

    QVERIFY(VELFileCache::saveMyTicketsFileStr(QStringLiteral("短")));
    struct stat after
    { };
    QCOMPARE(stat(QFile::encodeName(path).constData(), &after), 0);
    // A new file renamed over the old one, never the old one rewritten in place, so a crash
    // leaves one whole snapshot or the other.
    QVERIFY(before.st_ino != after.st_ino);
    QCOMPARE(VELFileCache::myTicketsFileStr(), QStringLiteral("短"));
    // Only the one file remains, so no temporary file is left behind after the rename.
    QCOMPARE(QDir(VELFileCache::xmlFilesPath()).entryList(QDir::Files),
             QStringList{ "myTickets.json" });
}

void tst_FileCache::readsTheEncodingItFinds()
{
    const QString text = QStringLiteral("{\"name\":\"北京\"}");
    QFile file(VELFileCache::filePathWithSubPath("cacheCity.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Written as UTF-16LE with a byte order mark; the read must find the encoding from the mark
    // rather than take the bytes as UTF-8.
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    file.write(encoder.encode(text));
    file.close();
    QCOMPARE(VELFileCache::cacheCityFileStr(), text);
}

void tst_FileCache::imagePathIsAHashOfTheWholeUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("other"); // differs only where a lossy name would not see it
    QTest::addColumn<QString>("suffix");
    QTest::newRow("query") << "http://img.velari.com/a.jpg?v=1"
                           << "http://img.velari.com/a.jpg?v=2"
                           << "jpg";
    QTest::newRow("slash or dash") << "http://img.velari.com/a/b-c.png"
                                   << "http://img.velari.com/a-b/c.png"
                                   << "png";
    QTest::newRow("port") << "http://127.0.0.1:8080/icon/u1-1.jpg"
                          << "http://127.0.0.1:8081/icon/u1-1.jpg"
                          << "jpg";
    // Rows whose URL ends in no plain picture suffix expect the fallback suffix "img" in the name.
    QTest::newRow("way out") << "http://h/../../../etc/passwd"
                             << "http://h/%2e%2e/%2e%2e/etc/passwd"
                             << "img";
    QTest::newRow("odd suffix") << "http://h/p.j/pg"
                                << "http://h/p.jpg%2F..%2Fx"
                                << "img";
}

void tst_FileCache::imagePathIsAHashOfTheWholeUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, other);
    QFETCH(QString, suffix);
    const QString path = VELFileCache::imagePath(url);
    // The same URL always gives the same path, so a later run finds the file again.
    QCOMPARE(path, VELFileCache::imagePath(url));
    QVERIFY(path != VELFileCache::imagePath(other));
    // The file sits directly in the image directory, so no part of the URL becomes a
    // sub-directory.
    QCOMPARE(QFileInfo(path).absolutePath() + '/', VELFileCache::imageFilesPath());
    const QString name = QFileInfo(path).fileName();
    QVERIFY2(QRegularExpression("^[0-9a-f]{64}\\." + suffix + "$").match(name).hasMatch(),
             qPrintable(name));
    // Asking for a path is enough to create the image directory, but no file: nothing was ever
    // saved for the URL.
    QVERIFY(QFileInfo(VELFileCache::imageFilesPath()).isDir());
    QVERIFY(!VELFileCache::fileExist(url));
}

void tst_FileCache::snapshotNamesStayInTheirDirectory_data()
{
    // "{victim}" stands for the way from the snapshot directory to a file outside the home.
    QTest::addColumn<QString>("name");
    QTest::newRow("up one") << "../outside.json";
    QTest::newRow("down and back out") << "a/../../outside.json";
    QTest::newRow("victim") << "{victim}";
    QTest::newRow("parent") << "..";
    QTest::newRow("the directory itself") << ".";
    QTest::newRow("empty") << "";
    // "link" is a symbolic link to the outside directory, made in the test, so this name reaches
    // the victim through it.
    QTest::newRow("through a link") << "link/keep.json";
}

void tst_FileCache::snapshotNamesStayInTheirDirectory()
{
    QFETCH(QString, name);
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    QFile victim(outside.path() + "/keep.json");
    QVERIFY(victim.open(QIODevice::WriteOnly));
    victim.write("keep");
    victim.close();
    // A first save creates the directory and leaves a known snapshot that must survive every
    // refused name.
    QVERIFY(VELFileCache::saveHotEventsFileStr("hot"));
    const QString directory = VELFileCache::xmlFilesPath();
    QVERIFY(QFile::link(outside.path(), directory + "link"));
    name.replace("{victim}", QDir(directory).relativeFilePath(victim.fileName()));
    // The library's entries are recorded so a name that climbs one level cannot create anything
    // beside the snapshot directory unnoticed.
    const QStringList libraryBefore
            = QDir(VELFileCache::libraryPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    // Each of the three entry points refuses on its own: a null path, a failed save, a null read.
    QVERIFY(VELFileCache::filePathWithSubPath(name).isNull());
    QVERIFY(!VELFileCache::saveFileFileStr("x", name));
    QVERIFY(VELFileCache::fileStrFromFilename(name).isNull());

    QVERIFY(victim.open(QIODevice::ReadOnly));
    QCOMPARE(victim.readAll(), QByteArray("keep"));
    QCOMPARE(QDir(outside.path()).entryList(QDir::Files), QStringList{ "keep.json" });
    QCOMPARE(QDir(VELFileCache::libraryPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             libraryBefore);
    QCOMPARE(VELFileCache::hotEventsFileStr(), QStringLiteral("hot"));
}

QTEST_GUILESS_MAIN(tst_FileCache)
#include "tst_filecache.moc"
