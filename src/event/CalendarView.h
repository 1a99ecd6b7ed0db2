#pragma once

#include "EventCalendarController.h"

#include "api/VELHttpRequest.h"
#include "shell/EVBaseViewController.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The overlay where the user picks the day he goes on, or changes it: a month of the event's
// days over the whole screen, with cancel, abandon (go without a day) and confirm. It sends the
// participation and writes it into the event.
class CalendarView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the wish and participate bar")
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)
    Q_PROPERTY(bool changeDateMode READ isChangeDateMode NOTIFY changed)
    Q_PROPERTY(bool hasArrow READ hasArrow NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QStringList buttonTitles READ buttonTitles CONSTANT)
    Q_PROPERTY(bool abandonHidden READ isAbandonHidden NOTIFY changed)
    Q_PROPERTY(bool abandonEnabled READ isAbandonEnabled NOTIFY changed)
    Q_PROPERTY(bool abandonLoading READ isAbandonLoading NOTIFY changed)
    Q_PROPERTY(bool confirmHidden READ isConfirmHidden NOTIFY changed)
    Q_PROPERTY(bool confirmEnabled READ isConfirmEnabled NOTIFY changed)
    Q_PROPERTY(bool confirmLoading READ isConfirmLoading NOTIFY changed)
    Q_PROPERTY(QRectF abandonFrame READ abandonFrame CONSTANT)
    Q_PROPERTY(QRectF confirmFrame READ confirmFrame NOTIFY changed)
    Q_PROPERTY(EventCalendarController *calendarController READ calendarController CONSTANT)

public:
    explicit CalendarView(QObject *parent = nullptr);
    ~CalendarView() override;

    // A participation the service took, into the record and out to the other screens: the day
    // given (or none) and the new status.
    static void applyParticipation(const VELEventPtr &event, const std::optional<QString> &day);

    VELEventPtr event() const { return m_event; }
    void setEvent(const VELEventPtr &event);
    // The screen the overlay covers, whose error handler and refresh it uses.
    EVBaseViewController *controller() const { return m_controller; }
    void setController(EVBaseViewController *controller) { m_controller = controller; }
    bool hasArrow() const { return m_hasArrow; }
    void setHasArrow(bool hasArrow);
    bool isChangeDateMode() const { return m_changeDateMode; }
    void setIsChangeDateMode(bool changeDateMode);
    EventCalendarController *calendarController() { return &m_calendarController; }

    bool isShown() const { return m_shown; }
    // Shows the overlay (choosing, or changing the day the user goes on) or takes it away.
    void display();
    void hide();
    // Refreshes the title, the buttons and the calendar's days from the event.
    void update();

    // Sends the participation, with the day ("yyyy-MM-dd") or without one.
    void participatePostWithDate(const std::optional<QString> &day);
    bool isPosting() const { return m_request != nullptr; }

    QString title() const;
    static QStringList buttonTitles();
    // In the centre panel; as tall as the buttons' picture.
    static qreal buttonHeight();
    static QRectF abandonFrame();
    QRectF confirmFrame() const;
    bool isAbandonHidden() const { return m_changeDateMode || m_abandonLoading; }
    bool isAbandonEnabled() const { return !m_confirmLoading; }
    bool isAbandonLoading() const { return m_abandonLoading; }
    bool isConfirmHidden() const { return m_confirmLoading; }
    bool isConfirmEnabled() const { return !m_abandonLoading; }
    bool isConfirmLoading() const { return m_confirmLoading; }

    Q_INVOKABLE void cancel();
    Q_INVOKABLE void abandon();
    Q_INVOKABLE void confirm();

signals:
    void shownChanged();
    void changed();
    // A participation went out, or was answered.
    void postingChanged();

private:
    void updateChangeDataMode();
    void participationReplied(const VELHttpRequest &request);
    void setLoading(bool abandon, bool confirm);

    VELEventPtr m_event;
    QPointer<EVBaseViewController> m_controller;
    EventCalendarController m_calendarController;
    bool m_hasArrow = false;
    bool m_changeDateMode = false;
    bool m_shown = false;
    bool m_abandonLoading = false;
    bool m_confirmLoading = false;
    VELHttpRequest::Ptr m_request;
};
