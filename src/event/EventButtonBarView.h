#pragma once

#include "CalendarView.h"

#include "api/VELEvent.h"
#include "api/VELHttpRequest.h"
#include "shell/EVBaseViewController.h"
#include "shell/VELAlert.h"
#include "shell/VELButton.h"

#include <QPointer>

#include <optional>

// The bar at the bottom of the event screen: the left button wishes and unwishes, the right one
// participates (straight away for a one-day event, through the calendar otherwise) or manages
// the participation. Each change goes to the service first, then into the event and out by
// notification; a refused one changes nothing.
class EventButtonBarView : public VELView
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the event screen")
    Q_PROPERTY(VELButton *wishButton READ wishButton CONSTANT)
    Q_PROPERTY(VELButton *participateButton READ participateButton CONSTANT)
    Q_PROPERTY(QStringList labels READ labels CONSTANT)
    Q_PROPERTY(qreal wishLabelOpacity READ wishLabelOpacity NOTIFY changed)
    Q_PROPERTY(qreal participateLabelOpacity READ participateLabelOpacity NOTIFY changed)
    Q_PROPERTY(bool wishLoading READ isWishLoading NOTIFY changed)
    Q_PROPERTY(bool participateLoading READ isParticipateLoading NOTIFY changed)
    Q_PROPERTY(qreal separatorX READ separatorX NOTIFY frameChanged)
    Q_PROPERTY(CalendarView *calendarView READ madeCalendarView NOTIFY calendarViewChanged)

public:
    static constexpr qreal kHeight = 46;
    static constexpr qreal kButtonWidth = 100;

    explicit EventButtonBarView(QObject *parent = nullptr);
    ~EventButtonBarView() override;

    VELEventPtr event() const { return m_event; }
    void setEvent(const VELEventPtr &event);
    // The screen that owns the bar (not kept alive by it).
    EVBaseViewController *controller() const { return m_controller; }
    void setController(EVBaseViewController *controller);
    bool hasArrow() const { return m_hasArrow; }
    void setHasArrow(bool hasArrow);

    // Derives both buttons from the event.
    void update();
    // Sends a participation with the day ("yyyy-MM-dd"), or without one.
    void participatePostWithDate(const std::optional<QString> &day);

    VELButton *wishButton() { return &m_wishButton; }
    VELButton *participateButton() { return &m_participateButton; }
    static QStringList labels();
    qreal wishLabelOpacity() const { return m_wishLabelOpacity; }
    qreal participateLabelOpacity() const { return m_participateLabelOpacity; }
    bool isWishLoading() const { return m_wishRequest != nullptr; }
    // A participation, or taking it back, is on its way.
    bool isParticipateLoading() const;
    qreal separatorX() const { return 2 * spacing() + kButtonWidth; }

    // The calendar overlay, made on first need.
    CalendarView *calendarView();
    CalendarView *madeCalendarView() const { return m_calendarView; }
    // The sheet that manages a participation, while it is up.
    VELAlert *manageSheet() const { return m_manageSheet; }

    Q_INVOKABLE void touchWishButton();
    Q_INVOKABLE void touchParticipateButton();

signals:
    void changed();
    void calendarViewChanged();

private:
    qreal spacing() const { return (frame().width() - 2 * kButtonWidth) / 4; }
    void layout();
    bool isOver() const;
    bool loggedIn() const;
    void wish();
    void unwish();
    // The reply of a change: the record learns what the service took even when the bar has
    // gone; the bar, while there, ends its loading state and shows the error or the change.
    VELHttpRequest::Callback replyHandler(VELHttpRequest::Ptr EventButtonBarView::*slot,
                                          std::function<void(const VELEventPtr &)> apply);
    void participate();
    void manageParticipation();
    void unparticipate();
    void applyLoadingStates();
    void reportError(const VELHttpRequest &request);

    VELEventPtr m_event;
    QPointer<EVBaseViewController> m_controller;
    bool m_hasArrow = false;
    VELButton m_wishButton;
    VELButton m_participateButton;
    qreal m_wishLabelOpacity = 1;
    qreal m_participateLabelOpacity = 1;
    VELHttpRequest::Ptr m_wishRequest;
    VELHttpRequest::Ptr m_unparticipateRequest;
    CalendarView *m_calendarView = nullptr;
    QPointer<VELAlert> m_manageSheet;
};
