#pragma once

#include "api/VELEvent.h"
#include "shell/VELTouchDelegate.h"
#include "shell/VELView.h"

#include <QImage>

// The top of the event screen: title, poster (with the ended stamp), time, the address button
// that opens the map, sponsor and category. It follows its event, so a change made elsewhere
// shows at once.
class EventHeaderView : public VELView
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the event screen")
    Q_PROPERTY(QString titleText READ titleText NOTIFY changed)
    Q_PROPERTY(QString posterUrl READ posterUrl NOTIFY changed)
    Q_PROPERTY(bool ended READ isEnded NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    Q_PROPERTY(QString addressText READ addressText NOTIFY changed)
    Q_PROPERTY(bool addressEnabled READ isAddressEnabled NOTIFY changed)
    Q_PROPERTY(qreal addressButtonHeight READ addressButtonHeight NOTIFY changed)
    Q_PROPERTY(QString sponsorText READ sponsorText NOTIFY changed)
    Q_PROPERTY(QString categoryText READ categoryText NOTIFY changed)
    Q_PROPERTY(QString endedText READ endedText CONSTANT)
    Q_PROPERTY(VELView *addressButton READ addressButton CONSTANT)
    Q_PROPERTY(VELView *posterView READ posterView CONSTANT)

public:
    static constexpr qreal kWidth = 320;
    static constexpr qreal kHeight = 196;
    static constexpr qreal kAddressY = 80;
    // Coordinates at or below this are no place.
    static constexpr float kMinimumCoordinate = 0.00001f;

    explicit EventHeaderView(QObject *parent = nullptr);
    explicit EventHeaderView(const VELEventPtr &event, QObject *parent = nullptr);

    VELEventPtr event() const { return m_event; }
    void setEvent(const VELEventPtr &event);
    // Refreshes every field from the event.
    void update();

    VELTouchDelegate *delegate() const { return m_delegate; }
    void setDelegate(VELTouchDelegate *delegate) { m_delegate = delegate; }

    QString titleText() const;
    QString posterUrl() const;
    bool isEnded() const;
    QString timeText() const;
    QString addressText() const;
    bool isAddressEnabled() const;
    qreal addressButtonHeight() const;
    QString sponsorText() const;
    QString categoryText() const;
    static QString endedText();
    VELView *addressButton() { return &m_addressButton; }
    VELView *posterView() { return &m_posterView; }

    // The picture the poster shows: the poster once loaded, else its placeholder.
    QImage eventPic() const;

    Q_INVOKABLE void clickAddressButton();
    // A tap on the loaded poster.
    Q_INVOKABLE void touchPoster();

signals:
    void changed();

private:
    VELEventPtr m_event;
    VELTouchDelegate *m_delegate = nullptr;
    VELView m_addressButton;
    VELView m_posterView;
};
