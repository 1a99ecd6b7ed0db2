#include "SlideViewController.h"

SlideViewController::SlideViewController(const VELEventPtr &event, VELTouchDelegate *touchDelegate,
                                         QObject *parent)
    : QObject(parent)
    , m_event(event)
    , m_touchDelegate(touchDelegate)
    , m_view(new VELView(this))
{
}

void SlideViewController::touched()
{
    if (m_touchDelegate)
        m_touchDelegate->viewDidTouch(m_view);
}
