/*
 * Fills the detail fields of the full event row. The base class's update calls updateDetails after
 * the badge, so setHasCategory ends in update to recompute the whole row at once. Without an
 * event, every detail field here is empty.
 */
#include "EventListCell.h"

#include "EventStatusStamp.h"
#include "VELDateUtils.h"

#include "platform/LocalizedStrings.h"

// Every row of this kind carries the one shared reuse identifier.
EventListCell::EventListCell(QObject *parent) : EmptyEventListCell(kReuseIdentifier, parent) { }

void EventListCell::setHasCategory(bool has)
{
    m_hasCategory = has;
    update();
}

QRectF EventListCell::timeFrame() const
{
    // With the badge, the time line sits 7 lower, at y 14 instead of 7.
    return QRectF(25, hasParticipateDate() ? 14 : 7, 180, 14);
}

QString EventListCell::wisherLabel() const
{
    return LocalizedStrings::text("lsEventsWishers");
}

QString EventListCell::participantLabel() const
{
    return LocalizedStrings::text("lsEventsParticipants");
}

void EventListCell::updateDetails()
{
    const VELEventPtr shown = event();
    m_posterUrl = shown ? shown->image() : QString();
    m_timeText = shown
            ? VELDateUtils::timeDisplayStringWithBeginTime(shown->beginTime(), shown->endTime())
            : QString();
    m_addressText = shown ? shown->address() : QString();
    // The category line shows only when asked for, as "label: name".
    m_categoryText = shown && m_hasCategory ? QStringLiteral("%1: %2").arg(
                             LocalizedStrings::text("lsCategory"), shown->categoryName())
                                            : QString();
    m_wisherCountText = shown ? QString::number(shown->wisherCount()) : QString();
    m_participantCountText = shown ? QString::number(shown->participantCount()) : QString();
    updateTimeLeft();
    m_stampImageKey = shown ? eventStatusStampKey(*shown) : QString();
}

void EventListCell::updateTimeLeft()
{
    m_timeLeftNumber.clear();
    m_timeLeftLabel.clear();
    if (!event())
        return;
    const QString left = VELDateUtils::stringOfExpiredTime(event()->endTime());
    // The time-left text is split at spaces. Empty means expired. A single word becomes the number
    // with the generic label. Otherwise the first word is the number, and the second word,
    // followed by the after-text, is the label; words past the second are dropped.
    const QStringList parts = left.split(QLatin1Char(' '));
    if (left.isEmpty()) {
        m_timeLeftLabel = LocalizedStrings::text("lsHasExpired");
    } else if (parts.size() == 1) {
        m_timeLeftNumber = left;
        m_timeLeftLabel = LocalizedStrings::text("lsExpiredTime");
    } else {
        m_timeLeftNumber = parts.at(0);
        m_timeLeftLabel = parts.at(1) + LocalizedStrings::text("lsAfterExpiredTime");
    }
}
