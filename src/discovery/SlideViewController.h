#pragma once

#include "api/VELEvent.h"
#include "shell/VELTouchDelegate.h"
#include "shell/VELView.h"

#include <QObject>

// One page of the hot-events carousel: the card of one event. A tap on the card goes to the
// touch delegate.
class SlideViewController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Pages are made by the carousel")
    Q_PROPERTY(VELView *view READ view CONSTANT)

public:
    SlideViewController(const VELEventPtr &event, VELTouchDelegate *touchDelegate,
                        QObject *parent = nullptr);

    VELEventPtr event() const { return m_event; }
    VELView *view() const { return m_view; }
    VELTouchDelegate *touchDelegate() const { return m_touchDelegate; }

    Q_INVOKABLE void touched();

private:
    VELEventPtr m_event;
    VELTouchDelegate *m_touchDelegate = nullptr;
    VELView *m_view = nullptr;
};
