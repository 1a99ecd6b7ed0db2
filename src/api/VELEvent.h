/*
 * Exposes an event record as typed accessors, each reading one fixed key of the record. Only the
 * status and the participation day can be written back. The category name, the participation
 * moment and the coordinates are computed from those texts in the source file.
 */
#pragma once

#include "VELObject.h"
#include "VELUser.h"

#include <QVariantList>

class VELEvent : public VELObject
{
    Q_OBJECT

public:
    using VELObject::VELObject;
    VEL_RECORD_FACTORIES(VELEvent)

    // The user's relation to the event, as `status` holds it.
    static inline const QString kWishedStatus = QStringLiteral("wish");
    static inline const QString kParticipatedStatus = QStringLiteral("participate");

    QString identifier() const { return text(u"id"); }
    QString alt() const { return text(u"alt"); }
    QString title() const { return text(u"title"); }
    QString content() const { return text(u"content"); }
    // The raw text and the parsed time of the same key are both offered, so callers can show the
    // service's own wording or compute with the time.
    QString beginTimeStr() const { return text(u"begin_time"); }
    QDateTime beginTime() const { return time(u"begin_time"); }
    QString endTimeStr() const { return text(u"end_time"); }
    QDateTime endTime() const { return time(u"end_time"); }
    QString category() const { return text(u"category"); }
    QString categoryName() const;
    QString adaptUrl() const { return text(u"adapt_url"); }
    QString albumId() const { return text(u"album"); }
    qint64 participantCount() const { return count(u"participant_count"); }
    qint64 wisherCount() const { return count(u"wisher_count"); }
    QString locId() const { return text(u"loc_id"); }
    QString locName() const { return text(u"loc_name"); }
    QString address() const { return text(u"address"); }
    QString icon() const { return text(u"icon"); }
    QString image() const { return text(u"image"); }
    QString imageMobile() const { return text(u"image_lmobile"); }
    QString imageLarge() const { return text(u"image_hlarge"); }
    QString status() const { return text(u"status"); }
    void setStatus(const QString &status) { setText(QStringLiteral("status"), status); }
    // The day is stored as text. participateDate() parses it as yyyy-MM-dd, so any other format
    // reads back as an invalid time.
    QString participateDateStr() const { return text(u"participate_date"); }
    void setParticipateDateStr(const QString &day)
    {
        setText(QStringLiteral("participate_date"), day);
    }
    // The start of the day the user goes, in the device's zone.
    QDateTime participateDate() const;
    // The owner is a VELUser record built from the nested owner object.
    VELUserPtr owner() const { return record<VELUser>(u"owner"); }
    // "geo" holds latitude, a blank and longitude; anything else reads 0.
    float lat() const;
    float lng() const;
    // A missing or non-array photos value gives an empty array.
    QJsonArray photos() const { return dictionary().value(u"photos").toArray(); }

    // Static so a bare category key can be named without a record. The member overload passes its
    // own category through it.
    static QString categoryName(const QString &category);
};

using VELEventPtr = std::shared_ptr<VELEvent>;
