/*
 * Computes every value the event row shows into fields and emits changed once per recompute. Each
 * setter, and each change signal of the held event, calls update. update sets the title frame and
 * text, then the participation-day badge, then the subclass's details through updateDetails. The
 * colour and image keys are read straight from the expired flag when asked for.
 */
#include "EmptyEventListCell.h"

#include "VELDateUtils.h"

#include "platform/Clock.h"
#include "platform/LocalizedStrings.h"
#include "theme/VELSkinKeys.h"

EmptyEventListCell::EmptyEventListCell(QObject *parent) : EmptyEventListCell(QString(), parent) { }

EmptyEventListCell::EmptyEventListCell(const QString &reuseIdentifier, QObject *parent)
    : QObject(parent), m_reuseIdentifier(reuseIdentifier)
{
    // Fills the fields even with no event, so a fresh row reads as blank rather than unset.
    update();
}

void EmptyEventListCell::setEvent(const VELEventPtr &event)
{
    // Reconnects only when a different event comes, so the old event's changes no longer reach
    // this row; setting the same event again still recomputes.
    if (m_event != event) {
        disconnect(m_eventConnection);
        m_event = event;
        if (m_event)
            m_eventConnection = connect(m_event.get(), &VELObject::changed, this,
                                        &EmptyEventListCell::update);
    }
    update();
}

void EmptyEventListCell::setHasParticipateDate(bool has)
{
    m_hasParticipateDate = has;
    update();
}

void EmptyEventListCell::setHasExpired(bool expired)
{
    m_hasExpired = expired;
    update();
}

void EmptyEventListCell::update()
{
    // With the badge, the title moves right to x 63 and narrows from 280 to 240, leaving the badge
    // room.
    m_titleFrame = m_hasParticipateDate ? QRectF(63, 13, 240, 18) : QRectF(16, 13, 280, 18);
    m_titleText = m_event ? m_event->title() : QString();
    updateBadge();
    updateDetails();
    emit changed();
}

void EmptyEventListCell::updateBadge()
{
    // Starts from an empty badge in the text font, so a row reused for another event keeps nothing
    // of the old one.
    m_yearMonthText.clear();
    m_dayText.clear();
    m_dayFontKey = kFontEventCellParticipateDateTextKey;
    if (!m_hasParticipateDate || !m_event)
        return;
    const QDateTime end = m_event->endTime();
    const QDateTime day = m_event->participateDate();
    // The order matters: an ended event shows the ended text even when a day is set. Only a valid
    // day past the day after tomorrow gets the year/month and the day number, in the day font.
    if (end.isValid() && Clock::now() > end) {
        m_dayText = LocalizedStrings::text("lsHasEnd");
    } else if (!day.isValid()) {
        m_dayText = LocalizedStrings::text("lsParticipateDateLabel");
    } else if (VELDateUtils::isToday(day)) {
        m_dayText = LocalizedStrings::text("lsToday");
    } else if (VELDateUtils::isTomorrow(day)) {
        m_dayText = LocalizedStrings::text("lsTomorrow");
    } else if (VELDateUtils::isAfterTomorrow(day)) {
        m_dayText = LocalizedStrings::text("lsAfterTomorrow");
    } else {
        m_yearMonthText = VELDateUtils::render(day, QStringLiteral("yyyy/MM"));
        m_dayText = VELDateUtils::render(day, QStringLiteral("dd"));
        m_dayFontKey = kFontEventCellParticipateDateDayKey;
    }
}

QString EmptyEventListCell::badgeImageKey() const
{
    return m_hasExpired ? kImageEventExpiredParticipateDateKey : kImageEventParticipateDateKey;
}

QString EmptyEventListCell::monthColorKey() const
{
    return m_hasExpired ? kColorExpiredCalendarMonthKey : kColorCalendarMonthKey;
}

QString EmptyEventListCell::dayColorKey() const
{
    return m_hasExpired ? kColorExpiredCalendarDayKey : kColorCalendarDayKey;
}
