/*
 * Typed read and write access to one photo record from the events service: every accessor looks
 * its key up in the record's JSON dictionary on each call, so a value set through any holder of
 * the same shared record shows up everywhere.
 */
#pragma once

#include "VELObject.h"
#include "VELUser.h"

class VELPhoto : public VELObject
{
    Q_OBJECT

public:
    using VELObject::VELObject;
    VEL_RECORD_FACTORIES(VELPhoto)

    QString identifier() const { return text(u"id"); }
    QString alt() const { return text(u"alt"); }
    QString desc() const { return text(u"desc"); }
    QString privacy() const { return text(u"privacy"); }
    QString createTimeStr() const { return text(u"created"); }
    QDateTime createTime() const { return time(u"created"); }
    qint64 recsCount() const { return count(u"recs_count"); }
    qint64 likedCount() const { return count(u"liked_count"); }
    qint64 commentsCount() const { return count(u"comments_count"); }
    // Written through setValue, so holders of this record are told of the change; a value above
    // kMaxCount is stored as given, but commentsCount still reads it as kMaxCount.
    void setCommentsCount(qint64 count) { setValue(QStringLiteral("comments_count"), count); }
    QString icon() const { return text(u"icon"); }
    QString thumb() const { return text(u"thumb"); }
    QString cover() const { return text(u"cover"); }
    QString image() const { return text(u"image"); }
    // Read with integer, not count, so it is not clamped to 0 ... kMaxCount.
    qint64 position() const { return integer(u"position"); }
    QString prevPhoto() const { return text(u"prev_photo"); }
    QString nextPhoto() const { return text(u"next_photo"); }
    VELUserPtr author() const { return record<VELUser>(u"author"); }
    bool liked() const { return boolean(u"liked"); }
    QString albumId() const { return text(u"album_id"); }
    QString albumTitle() const { return text(u"album_title"); }

    // The four size getters look up "sizes" under the same names as the URL keys above.
    QSizeF imageSize() const { return imageSizeFor(QStringLiteral("image")); }
    QSizeF thumbSize() const { return imageSizeFor(QStringLiteral("thumb")); }
    QSizeF coverSize() const { return imageSizeFor(QStringLiteral("cover")); }
    QSizeF iconSize() const { return imageSizeFor(QStringLiteral("icon")); }
    // Width and height from "sizes"[variant]; (0, 0) when absent.
    QSizeF imageSizeFor(const QString &variant) const;
};

using VELPhotoPtr = std::shared_ptr<VELPhoto>;
