/*
 * Lists directory entries oldest first and deletes the oldest entries beyond a count or byte
 * budget. Entries are ordered by birth time, falling back to metadata-change time. Ties are broken
 * by the number between an underscore and a dot in the name, then by path, so files made within
 * one time unit still sort by their stamped names.
 */
#include "VELMobileStatFileUtil.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

struct Entry
{
    QString path;
    QDateTime created;
    qint64 stamp; // milliseconds in the name (for files made within one millisecond), or -1
    qint64 size;
};

QList<Entry> entriesOf(const QString &directory)
{
    // Takes the first digits between '_' and '.', for example 1001 from normal_1001.plist. Names
    // without such digits get -1 and sort before stamped names with the same time.
    static const QRegularExpression stamped(QStringLiteral("_(\\d+)\\."));
    QList<Entry> entries;
    const QFileInfoList infos
            = QDir(directory).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : infos) {
        const QRegularExpressionMatch match = stamped.match(info.fileName());
        // birthTime is invalid where the filesystem does not record it.
        QDateTime created = info.birthTime();
        if (!created.isValid())
            created = info.metadataChangeTime();
        entries.append({ info.absoluteFilePath(), created,
                         match.hasMatch() ? match.captured(1).toLongLong() : -1, info.size() });
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.created != b.created)
            return a.created < b.created;
        if (a.stamp != b.stamp)
            return a.stamp < b.stamp;
        return a.path < b.path;
    });
    return entries;
}

} // namespace

QStringList VELMobileStatFileUtil::sortedPathsByTimeIncrease(const QString &directory)
{
    QStringList paths;
    for (const Entry &entry : entriesOf(directory))
        paths.append(entry.path);
    return paths;
}

// A keepNum or keepSize of zero lifts that limit. Walking newest first, an entry is kept while
// both budgets still have room, so the entry that crosses the byte budget is kept too. Example:
// keepNum 2 over A, B and C, newest first, keeps A and B and deletes C. Directories are removed
// with their contents, and failed removals are not counted.
int VELMobileStatFileUtil::clearOldFilesInDirctory(const QString &directory, int keepNum,
                                                   qint64 keepSize)
{
    QList<Entry> entries = entriesOf(directory);
    std::reverse(entries.begin(), entries.end()); // newest first
    int kept = 0;
    qint64 keptBytes = 0;
    int deleted = 0;
    for (const Entry &entry : entries) {
        if ((keepNum == 0 || kept < keepNum) && (keepSize == 0 || keptBytes < keepSize)) {
            ++kept;
            keptBytes += entry.size;
            continue;
        }
        const QFileInfo info(entry.path);
        const bool removed
                = info.isDir() ? QDir(entry.path).removeRecursively() : QFile::remove(entry.path);
        if (removed)
            ++deleted;
    }
    return deleted;
}
