/*
 * Declares the full event row as a subclass of the base row. It adds a category switch and
 * read-only fields for QML, all notified by the base's changed signal and filled by the overridden
 * updateDetails. The wisher and participant labels are looked up on each read and marked constant.
 * The constructor fixes the reuse identifier to kReuseIdentifier.
 */
#pragma once

#include "EmptyEventListCell.h"

// The event row of every event list: the base row plus poster, time, address, category, counts,
// time left and the status stamp.
class EventListCell : public EmptyEventListCell
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasCategoryLabel READ hasCategoryLabel NOTIFY changed)
    Q_PROPERTY(QString posterUrl READ posterUrl NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    Q_PROPERTY(QRectF timeFrame READ timeFrame NOTIFY changed)
    Q_PROPERTY(QString addressText READ addressText NOTIFY changed)
    Q_PROPERTY(QString categoryText READ categoryText NOTIFY changed)
    Q_PROPERTY(QString wisherCountText READ wisherCountText NOTIFY changed)
    Q_PROPERTY(QString wisherLabel READ wisherLabel CONSTANT)
    Q_PROPERTY(QString participantCountText READ participantCountText NOTIFY changed)
    Q_PROPERTY(QString participantLabel READ participantLabel CONSTANT)
    Q_PROPERTY(QString timeLeftNumber READ timeLeftNumber NOTIFY changed)
    Q_PROPERTY(QString timeLeftLabel READ timeLeftLabel NOTIFY changed)
    Q_PROPERTY(QString stampImageKey READ stampImageKey NOTIFY changed)

public:
    // Shared by every instance; inline, so the header alone defines it.
    static inline const QString kReuseIdentifier = QStringLiteral("EventListCell");

    explicit EventListCell(QObject *parent = nullptr);

    bool hasCategoryLabel() const { return m_hasCategory; }
    // Recomputes the whole row, since the category text depends on this switch.
    void setHasCategory(bool has);

    QString posterUrl() const { return m_posterUrl; }
    QString timeText() const { return m_timeText; }
    // The y position depends on whether the participation badge is shown.
    QRectF timeFrame() const;
    QString addressText() const { return m_addressText; }
    QString categoryText() const { return m_categoryText; }
    QString wisherCountText() const { return m_wisherCountText; }
    QString wisherLabel() const;
    QString participantCountText() const { return m_participantCountText; }
    QString participantLabel() const;
    QString timeLeftNumber() const { return m_timeLeftNumber; }
    QString timeLeftLabel() const { return m_timeLeftLabel; }
    QString stampImageKey() const { return m_stampImageKey; }

protected:
    // Called by the base's update before changed is emitted, so these fields are current when QML
    // is told.
    void updateDetails() override;

private:
    void updateTimeLeft();

    // Off by default, so the category line stays empty until a list asks for it.
    bool m_hasCategory = false;
    QString m_posterUrl;
    QString m_timeText;
    QString m_addressText;
    QString m_categoryText;
    QString m_wisherCountText;
    QString m_participantCountText;
    QString m_timeLeftNumber;
    QString m_timeLeftLabel;
    QString m_stampImageKey;
};
