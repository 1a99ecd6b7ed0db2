/*
 * Builds one carousel page: the event's card view, owned by the page as its QObject parent, with
 * the touch delegate attached.
 */
#include "SlideViewController.h"

SlideViewController::SlideViewController(const VELEventPtr &event, VELTouchDelegate *touchDelegate,
                                         bool tall, QObject *parent)
    : QObject(parent), m_event(event), m_view(new EventSlideView(event, tall, this))
{
    m_view->setTouchDelegate(touchDelegate);
}
