#pragma once

#include "EventSlideView.h"

#include "api/VELEvent.h"
#include "shell/VELTouchDelegate.h"

#include <QObject>

// One page of the hot-events carousel: the card of one event, which the page's view is. A tap on
// the card goes to the touch delegate.
class SlideViewController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Pages are made by the carousel")
    Q_PROPERTY(EventSlideView *view READ view CONSTANT)

public:
    // Tall pages suit a screen 568 points high.
    SlideViewController(const VELEventPtr &event, VELTouchDelegate *touchDelegate, bool tall = true,
                        QObject *parent = nullptr);

    VELEventPtr event() const { return m_event; }
    EventSlideView *view() const { return m_view; }
    VELTouchDelegate *touchDelegate() const { return m_view->touchDelegate(); }

private:
    VELEventPtr m_event;
    EventSlideView *m_view = nullptr;
};
