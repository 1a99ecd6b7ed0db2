#pragma once

#include "api/VELEvent.h"
#include "shell/VELTouchDelegate.h"
#include "shell/VELView.h"

#include <QDateTime>

// The card of one hot event: poster, badge word, status stamp, category, title, time, address
// and counts. It follows the event, so a wish or participation made elsewhere shows at once.
class EventSlideView : public VELView
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Cards are made by the carousel's pages")
    Q_PROPERTY(QString posterUrl READ posterUrl NOTIFY changed)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY changed)
    Q_PROPERTY(QString stampImageKey READ stampImageKey NOTIFY changed)
    Q_PROPERTY(QString categoryText READ categoryText NOTIFY changed)
    Q_PROPERTY(QString titleText READ titleText NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    Q_PROPERTY(QString addressText READ addressText NOTIFY changed)
    Q_PROPERTY(QString wishersText READ wishersText NOTIFY changed)
    Q_PROPERTY(QString participantsText READ participantsText NOTIFY changed)
    Q_PROPERTY(bool tall READ isTall CONSTANT)
    Q_PROPERTY(qreal cardHeight READ cardHeight CONSTANT)

public:
    // A tall card on a screen 568 points high.
    EventSlideView(const VELEventPtr &event, bool tall, QObject *parent = nullptr);

    // The badge word of an event that runs from begin to end (localised text key).
    static const char *badgeKey(const QDateTime &begin, const QDateTime &end);

    VELEventPtr event() const { return m_event; }
    QString posterUrl() const { return m_event->imageMobile(); }
    QString badgeText() const;
    QString stampImageKey() const;
    QString categoryText() const { return m_event->categoryName(); }
    QString titleText() const { return m_event->title(); }
    QString timeText() const;
    QString addressText() const { return m_event->address(); }
    QString wishersText() const;
    QString participantsText() const;
    bool isTall() const { return m_tall; }
    qreal cardHeight() const { return m_tall ? 422 : 334; }

    void setTouchDelegate(VELTouchDelegate *delegate) { m_touchDelegate = delegate; }
    VELTouchDelegate *touchDelegate() const { return m_touchDelegate; }
    // A tap on the card.
    Q_INVOKABLE void touched();

signals:
    void changed();

private:
    VELEventPtr m_event;
    bool m_tall;
    VELTouchDelegate *m_touchDelegate = nullptr;
};
