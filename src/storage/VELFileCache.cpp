/*
 * Maps snapshot names and picture URLs to files in the application's directories. Snapshot names
 * go through ConfinedPath under the private-documents directory, which is created owner-only and
 * excluded from backup on first use. Saving goes through QSaveFile, and reading decodes by
 * byte-order mark, else as UTF-8. Picture files are named by a SHA-256 hash of the URL. A macro at
 * the end generates each named snapshot's save and read pair from its fixed file name.
 */
#include "VELFileCache.h"

#include "ConfinedPath.h"

#include "platform/ApplicationHome.h"
#include "platform/BackupExclusion.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUrl>

QString VELFileCache::libraryPath()
{
    return ApplicationHome::libraryPath();
}

QString VELFileCache::xmlFilesPath()
{
    return libraryPath() + QStringLiteral("/Private Documents/");
}

QString VELFileCache::imageFilesPath()
{
    return ApplicationHome::cachesPath() + QStringLiteral("/ImageCache/");
}

QString VELFileCache::filePathWithSubPath(const QString &name)
{
    const QString directory = xmlFilesPath();
    // Exclusion is applied only when this call creates the directory; later calls skip both steps.
    if (!QFileInfo::exists(directory) && ApplicationHome::makeOwnerOnlyDirectory(directory))
        BackupExclusion::exclude(directory);
    return ConfinedPath::resolve(directory, name);
}

bool VELFileCache::saveFileFileStr(const QString &text, const QString &name)
{
    const QString path = filePathWithSubPath(name);
    // A name that escapes the directory, such as "../x.json", writes nothing.
    if (path.isNull())
        return false;
    // Written beside and renamed over, so a crash leaves the old snapshot or the new one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    // A short write skips commit, so QSaveFile discards its temporary file and the previous
    // snapshot stays as it was.
    return file.write(bytes) == bytes.size() && file.commit();
}

QString VELFileCache::fileStrFromFilename(const QString &name)
{
    const QString path = filePathWithSubPath(name);
    if (path.isNull())
        return QString();
    QFile file(path);
    // A missing or unopenable file reads as null, which callers can tell apart from the empty
    // string returned for an empty file.
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    // A read error partway through yields null rather than partial text.
    if (file.error() != QFileDevice::NoError)
        return QString();
    // UTF-8 unless a byte-order mark says otherwise.
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    QString text = decoder.decode(bytes);
    if (text.isNull())
        text = QStringLiteral(""); // an empty file is an empty snapshot, not none
    return text;
}

QString VELFileCache::mapTilesPath()
{
    return ApplicationHome::cachesPath() + QStringLiteral("/MapTiles/");
}

QString VELFileCache::imagePath(const QString &url)
{
    return imagePathIn(imageFilesPath(), url);
}

QString VELFileCache::imagePathIn(const QString &directory, const QString &url)
{
    if (!QFileInfo::exists(directory))
        ApplicationHome::makeOwnerOnlyDirectory(directory);
    // Named by a hash of the whole text: two URLs that differ anywhere, the query included, are
    // two files, and nothing from the URL but a plain suffix reaches the file system.
    const QByteArray key = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256);
    static const QRegularExpression plainSuffix(QStringLiteral("^[a-z0-9]{1,5}$"));
    QString suffix = QFileInfo(QUrl(url).path()).suffix().toLower();
    // Anything other than one to five lowercase letters or digits, such as an empty suffix or
    // "jpeg2000", becomes "img".
    if (!plainSuffix.match(suffix).hasMatch())
        suffix = QStringLiteral("img");
    // The result is 64 hex characters plus the suffix. Nothing is inserted between the parts, so
    // the directory must already end with "/", as both shown directories do.
    return directory + QString::fromLatin1(key.toHex()) + QLatin1Char('.') + suffix;
}

bool VELFileCache::fileExist(const QString &url)
{
    // Looks only in the default picture directory, not in the map tiles' one.
    return QFileInfo::exists(imagePath(url));
}

// Each use defines a save and a read function bound to one file name; for example, (MyTickets,
// myTickets, "myTickets.json") yields saveMyTicketsFileStr and myTicketsFileStr.
#define VEL_SNAPSHOT(Name, Read, FileName) \
    bool VELFileCache::save##Name##FileStr(const QString &text) \
    { \
        return saveFileFileStr(text, QStringLiteral(FileName)); \
    } \
    QString VELFileCache::Read##FileStr() \
    { \
        return fileStrFromFilename(QStringLiteral(FileName)); \
    }

// Changing a file name here leaves the snapshot already on disk under the old name unread.
VEL_SNAPSHOT(HotEvents, hotEvents, "hotEvents.json")
VEL_SNAPSHOT(EventBrowsed, eventBrowsed, "eventBrowsed.json")
VEL_SNAPSHOT(MyCities, myCities, "myCities.json")
VEL_SNAPSHOT(CacheCity, cacheCity, "cacheCity.json")
VEL_SNAPSHOT(CurrentCity, currentCity, "currentCity.json")
VEL_SNAPSHOT(ChoosedCity, choosedCity, "choosedCity.json")
VEL_SNAPSHOT(MyParticipateEvents, myParticipateEvents, "myParticipateEvents.json")
VEL_SNAPSHOT(MyWishEvents, myWishEvents, "myWishEvents.json")
VEL_SNAPSHOT(MyTickets, myTickets, "myTickets.json")
VEL_SNAPSHOT(MyProfile, myProfile, "myProfile.json")
VEL_SNAPSHOT(MyVelariFollowing, myVelariFollowing, "myVelariFollowing.json")
VEL_SNAPSHOT(MySinaFollowing, mySinaFollowing, "mySinaFollowing.json")

#undef VEL_SNAPSHOT
