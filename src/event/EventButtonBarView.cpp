#include "EventButtonBarView.h"

#include "api/VELService.h"
#include "api/VelariQueryEvent.h"
#include "discovery/VELDateUtils.h"
#include "platform/Clock.h"
#include "platform/LocalizedStrings.h"
#include "platform/NotificationCenter.h"
#include "shell/EVControllerFactory.h"
#include "shell/NotificationNames.h"
#include "shell/TabBarController.h"
#include "stat/VELEventLogger.h"
#include "theme/VELSkin.h"
#include "theme/VELSkinKeys.h"

namespace {

const QString kDetailPage = QStringLiteral("EventDetailPage");
constexpr qreal kDimmed = 0.5;

QString localized(const char *key)
{
    return LocalizedStrings::text(key);
}

void postStatusChange(const QString &oldStatus, const QString &newStatus)
{
    NotificationCenter::defaultCenter().postNotification(
            kNotificationChangeEventStatusKey,
            { { kOldEventStatusKey, oldStatus.isNull() ? QStringLiteral("") : oldStatus },
              { kNewEventStatusKey, newStatus } });
}

} // namespace

EventButtonBarView::EventButtonBarView(QObject *parent) : VELView(parent)
{
    connect(this, &VELView::frameChanged, this, &EventButtonBarView::layout);
    setFrame(QRectF(0, 0, 320, kHeight));
}

EventButtonBarView::~EventButtonBarView()
{
    if (m_wishRequest)
        m_wishRequest->cancel();
    if (m_unparticipateRequest)
        m_unparticipateRequest->cancel();
}

void EventButtonBarView::setEvent(const VELEventPtr &event)
{
    m_event = event;
    if (m_calendarView)
        m_calendarView->setEvent(event);
    update();
}

void EventButtonBarView::setController(EVBaseViewController *controller)
{
    m_controller = controller;
    if (m_calendarView)
        m_calendarView->setController(controller);
}

void EventButtonBarView::setHasArrow(bool hasArrow)
{
    m_hasArrow = hasArrow;
    if (m_calendarView)
        m_calendarView->setHasArrow(hasArrow);
}

CalendarView *EventButtonBarView::calendarView()
{
    if (!m_calendarView) {
        m_calendarView = new CalendarView(this);
        m_calendarView->setController(m_controller);
        m_calendarView->setHasArrow(m_hasArrow);
        m_calendarView->setEvent(m_event);
        // A participation sent from the calendar ends with the bar showing it.
        connect(m_calendarView, &CalendarView::participationFinished, this,
                &EventButtonBarView::update);
        emit calendarViewChanged();
    }
    return m_calendarView;
}

QStringList EventButtonBarView::labels()
{
    return { localized("lsWish"), localized("lsParticipate") };
}

void EventButtonBarView::layout()
{
    VELSkin *skin = EVBaseViewController::skin();
    const QImage background = skin ? skin->imageWithKey(kImageBGEventButtonKey) : QImage();
    const qreal height
            = background.isNull() ? 40 : background.height() / background.devicePixelRatio();
    const qreal y = (frame().height() - height) / 2;
    m_wishButton.setFrame(QRectF(spacing(), y, kButtonWidth, height));
    m_participateButton.setFrame(QRectF(3 * spacing() + kButtonWidth, y, kButtonWidth, height));
}

bool EventButtonBarView::isOver() const
{
    return m_event && m_event->endTime().isValid() && Clock::now() > m_event->endTime();
}

void EventButtonBarView::update()
{
    const QString status = m_event ? m_event->status() : QString();
    const bool wished = status == VELEvent::kWishedStatus;
    const bool participating = status == VELEvent::kParticipatedStatus;
    const bool over = !m_event || isOver();

    m_wishButton.setHidden(false);
    m_participateButton.setHidden(false);
    m_wishButton.setEnabled(!over && !participating);
    m_wishLabelOpacity = over || participating ? kDimmed : 1;
    m_participateButton.setEnabled(!over);
    m_participateLabelOpacity = over ? kDimmed : 1;

    m_wishButton.setImageKey(wished ? kImageWishIconKey : kImageWishActivatedIconKey);
    m_wishButton.setBackgroundKeys(wished ? kImageBGEventButtonKey : QString(), QString());
    if (participating) {
        const QDateTime day = m_event->participateDate();
        m_participateButton.setImageKey(QString());
        m_participateButton.setBackgroundKeys(kImageBGEventButtonKey, QString());
        m_participateButton.setTitle(day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd"))
                                                   : localized("lsUnknownParicipateDate"));
    } else {
        m_participateButton.setImageKey(kImageParticipateActivatedIconKey);
        m_participateButton.setBackgroundKeys(QString(), QString());
        m_participateButton.setTitle(QString());
    }
    applyLoadingStates();
    emit changed();
}

// A request on its way keeps its loading look through any refresh, so nothing is sent twice.
void EventButtonBarView::applyLoadingStates()
{
    m_participateLoading = m_participateLoading
            && (m_unparticipateRequest || (m_calendarView && m_calendarView->isPosting()));
    if (m_wishRequest) {
        m_wishButton.setHidden(true);
        m_participateButton.setEnabled(false);
        m_participateLabelOpacity = kDimmed;
    } else if (m_participateLoading) {
        m_participateButton.setHidden(true);
        m_wishButton.setEnabled(false);
    }
}

bool EventButtonBarView::loggedIn() const
{
    if (VELService::sharedInstance().isValid())
        return true;
    EVBaseViewController::showLoginControllerBackToHotWhenDismiss(false);
    return false;
}

void EventButtonBarView::touchWishButton()
{
    if (!m_event || !m_wishButton.isEnabled() || m_wishButton.isHidden() || !loggedIn())
        return;
    if (m_event->status() == VELEvent::kWishedStatus)
        unwish();
    else
        wish();
}

void EventButtonBarView::touchParticipateButton()
{
    if (!m_event || !m_participateButton.isEnabled() || m_participateButton.isHidden()
        || !loggedIn())
        return;
    if (m_event->status() == VELEvent::kParticipatedStatus)
        manageParticipation();
    else
        participate();
}

void EventButtonBarView::wish()
{
    VELEventLogger::event(kDetailPage, QStringLiteral("Wish"));
    m_wishRequest = VELService::sharedInstance().post(
            VelariQueryEvent::queryForWishEventById(m_event->identifier()), QString(),
            [this](VELHttpRequest &request) { wishReplied(request, VELEvent::kWishedStatus); });
    update();
}

void EventButtonBarView::unwish()
{
    VELEventLogger::event(kDetailPage, QStringLiteral("Unwish"));
    m_wishRequest = VELService::sharedInstance().deleteResource(
            VelariQueryEvent::queryForWishEventById(m_event->identifier()),
            [this](VELHttpRequest &request) { wishReplied(request, QStringLiteral("")); });
    update();
}

void EventButtonBarView::wishReplied(VELHttpRequest &request, const QString &newStatus)
{
    m_wishRequest.reset();
    if (request.velariError()) {
        reportError(request);
    } else if (m_event) {
        postStatusChange(m_event->status(), newStatus);
        if (!newStatus.isEmpty())
            m_event->setStatus(newStatus);
        else if (m_event->status() == VELEvent::kWishedStatus)
            m_event->setStatus(QString());
    }
    update();
}

void EventButtonBarView::participate()
{
    VELEventLogger::event(kDetailPage, QStringLiteral("Participate"));
    if (VELDateUtils::isOneDayWithBeginTime(m_event->beginTime(), m_event->endTime())) {
        m_participateLoading = true;
        participatePostWithDate(m_event->beginTime().toString(QStringLiteral("yyyy-MM-dd")));
    } else {
        calendarView()->display();
    }
}

void EventButtonBarView::participatePostWithDate(const std::optional<QString> &day)
{
    calendarView()->participatePostWithDate(day);
    update();
}

void EventButtonBarView::manageParticipation()
{
    if (VELDateUtils::isOneDayWithBeginTime(m_event->beginTime(), m_event->endTime())) {
        unparticipate();
        return;
    }
    TabBarController *tabs = EVControllerFactory::sharedInstance().tabBarController();
    if (!tabs || m_manageSheet)
        return;
    QPointer<EventButtonBarView> self(this);
    m_manageSheet = VELAlert::actionSheet(
            QString(), localized("lsCancel"), localized("lsDeleteParticipate"),
            { localized("lsChangeDate") }, [self](int index) {
                if (!self || !self->m_manageSheet)
                    return;
                const VELAlert *sheet = self->m_manageSheet;
                self->m_manageSheet.clear();
                if (index == sheet->destructiveButtonIndex()) {
                    self->unparticipate();
                    VELEventLogger::event(kDetailPage, QStringLiteral("Unparticipate"));
                } else if (index != sheet->cancelButtonIndex()) {
                    self->calendarView()->display();
                    VELEventLogger::event(kDetailPage, QStringLiteral("ModifyParticipateDate"));
                }
            });
    tabs->presentAlert(m_manageSheet);
}

void EventButtonBarView::unparticipate()
{
    m_participateLoading = true;
    m_unparticipateRequest = VELService::sharedInstance().deleteResource(
            VelariQueryEvent::queryForParticipateEventById(m_event->identifier()),
            [this](VELHttpRequest &request) { unparticipateReplied(request); });
    update();
}

void EventButtonBarView::unparticipateReplied(VELHttpRequest &request)
{
    m_unparticipateRequest.reset();
    if (request.velariError()) {
        reportError(request);
    } else if (m_event) {
        postStatusChange(m_event->status(), QStringLiteral(""));
        m_event->setStatus(QString());
        m_event->setParticipateDateStr(QString());
    }
    update();
}

void EventButtonBarView::reportError(const VELHttpRequest &request)
{
    if (m_controller)
        m_controller->handleError(request.velariError());
}
