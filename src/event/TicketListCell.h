#pragma once

#include "api/VELTicket.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// A ticket row: the event's title, the ticket's time, the event's address and the number of
// tickets on a badge that turns grey once the ticket's time has begun.
class TicketListCell : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString titleText READ titleText NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    Q_PROPERTY(QString addressText READ addressText NOTIFY changed)
    Q_PROPERTY(QString numberText READ numberText NOTIFY changed)
    Q_PROPERTY(QString badgeColorKey READ badgeColorKey NOTIFY changed)

public:
    static inline const QString kReuseIdentifier = QStringLiteral("EventListCell");

    using QObject::QObject;

    VELTicketPtr ticket() const { return m_ticket; }
    void setTicket(const VELTicketPtr &ticket);

    QString titleText() const;
    QString timeText() const;
    QString addressText() const;
    QString numberText() const;
    QString badgeColorKey() const;

signals:
    void changed();

private:
    VELTicketPtr m_ticket;
};
