/*
 * Gives the text and badge colour of one ticket row, each read from the ticket on demand and empty
 * when no ticket or event is set. setTicket emits changed, so the view rereads every property at
 * once.
 */
#include "TicketListCell.h"

#include "discovery/VELDateUtils.h"
#include "platform/Clock.h"
#include "theme/VELSkinKeys.h"

void TicketListCell::setTicket(const VELTicketPtr &ticket)
{
    m_ticket = ticket;
    emit changed();
}

QString TicketListCell::titleText() const
{
    const VELEventPtr event = m_ticket ? m_ticket->event() : nullptr;
    return event ? event->title() : QString();
}

QString TicketListCell::timeText() const
{
    return m_ticket ? VELDateUtils::timeDisplayStringWithBeginTime(m_ticket->beginTime(),
                                                                   m_ticket->endTime())
                    : QString();
}

QString TicketListCell::addressText() const
{
    const VELEventPtr event = m_ticket ? m_ticket->event() : nullptr;
    return event ? event->address() : QString();
}

QString TicketListCell::numberText() const
{
    return m_ticket ? QString::number(m_ticket->num()) : QString();
}

QString TicketListCell::badgeColorKey() const
{
    // A ticket without a valid begin time keeps the ordinary badge. Time is read from the
    // program's Clock, so the colour changes only when the view rereads it.
    const bool begun
            = m_ticket && m_ticket->beginTime().isValid() && m_ticket->beginTime() < Clock::now();
    return begun ? kColorTicketNumberPastKey : kColorTicketNumberKey;
}
