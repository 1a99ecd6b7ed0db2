/*
 * Declares the event row that QML reads through properties, all notified by the one changed
 * signal. The event and the two flags are the inputs. The shown strings, frame and keys are
 * derived fields filled by update. Subclasses extend update by overriding updateDetails, which
 * runs after the badge is computed and before changed is emitted. The reuse identifier is fixed at
 * construction.
 */
#pragma once

#include "api/VELEvent.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

// An event row without its details: the card, the title and the participation-day badge. What it
// shows follows the event at once, also when the event changes while shown.
class EmptyEventListCell : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString reuseIdentifier READ reuseIdentifier CONSTANT)
    Q_PROPERTY(QString titleText READ titleText NOTIFY changed)
    Q_PROPERTY(QRectF titleFrame READ titleFrame NOTIFY changed)
    Q_PROPERTY(bool badgeVisible READ badgeVisible NOTIFY changed)
    Q_PROPERTY(QString badgeImageKey READ badgeImageKey NOTIFY changed)
    Q_PROPERTY(QString monthColorKey READ monthColorKey NOTIFY changed)
    Q_PROPERTY(QString dayColorKey READ dayColorKey NOTIFY changed)
    Q_PROPERTY(bool yearMonthVisible READ yearMonthVisible NOTIFY changed)
    Q_PROPERTY(QString yearMonthText READ yearMonthText NOTIFY changed)
    Q_PROPERTY(QString dayText READ dayText NOTIFY changed)
    Q_PROPERTY(QString dayFontKey READ dayFontKey NOTIFY changed)

public:
    static constexpr qreal kRowWidth = 320;
    static constexpr qreal kRowHeight = 156;

    // Delegates to the other constructor with an empty reuse identifier.
    explicit EmptyEventListCell(QObject *parent = nullptr);
    explicit EmptyEventListCell(const QString &reuseIdentifier, QObject *parent = nullptr);

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    VELEventPtr event() const { return m_event; }
    void setEvent(const VELEventPtr &event);
    bool hasParticipateDate() const { return m_hasParticipateDate; }
    void setHasParticipateDate(bool has);
    bool hasExpired() const { return m_hasExpired; }
    void setHasExpired(bool expired);
    // Recomputes everything shown from the event and the flags.
    void update();

    QString titleText() const { return m_titleText; }
    QRectF titleFrame() const { return m_titleFrame; }
    // The badge shows whenever a participation date is wanted, even without an event, in which
    // case its texts are empty.
    bool badgeVisible() const { return m_hasParticipateDate; }
    QString badgeImageKey() const;
    QString monthColorKey() const;
    QString dayColorKey() const;
    // Year and month appear only for a day shown as a date, since updateBadge leaves that text
    // empty in every other case.
    bool yearMonthVisible() const { return !m_yearMonthText.isEmpty(); }
    QString yearMonthText() const { return m_yearMonthText; }
    QString dayText() const { return m_dayText; }
    QString dayFontKey() const { return m_dayFontKey; }

signals:
    void changed();

protected:
    // Runs inside update, so fields set here are ready when changed is emitted; the base row adds
    // nothing.
    virtual void updateDetails() { }

private:
    void updateBadge();

    QString m_reuseIdentifier;
    VELEventPtr m_event;
    // The connection to the held event's changed signal, kept so it can be cut when another event
    // is set.
    QMetaObject::Connection m_eventConnection;
    bool m_hasParticipateDate = false;
    bool m_hasExpired = false;
    QString m_titleText;
    QRectF m_titleFrame;
    QString m_yearMonthText;
    QString m_dayText;
    QString m_dayFontKey;
};
