/*
 * Maintains a non-owning tree of views, keeping each view's superview link and its superview's
 * ordered subview list consistent.
 */
#include "VELView.h"

VELView::VELView(QObject *parent) : QObject(parent) { }

VELView::~VELView()
{
    removeFromSuperview();
    // The subviews outlive their superview, so only their back-links are cleared; none is deleted.
    for (VELView *view : std::as_const(m_subviews))
        view->m_superview = nullptr;
}

void VELView::setFrame(const QRectF &frame)
{
    if (m_frame == frame)
        return;
    m_frame = frame;
    emit frameChanged();
}

void VELView::setHidden(bool hidden)
{
    if (m_hidden == hidden)
        return;
    m_hidden = hidden;
    emit hiddenChanged();
}

QList<QObject *> VELView::subviewObjects() const
{
    return { m_subviews.cbegin(), m_subviews.cend() };
}

void VELView::addSubview(VELView *view)
{
    if (!view || view == this)
        return;
    // Detaching first keeps a view in one list only; re-adding it to the same superview moves it
    // to the top.
    view->removeFromSuperview();
    view->m_superview = this;
    m_subviews.append(view);
    emit subviewsChanged();
}

void VELView::removeFromSuperview()
{
    if (!m_superview)
        return;
    VELView *superview = m_superview;
    m_superview = nullptr;
    superview->m_subviews.removeOne(this);
    emit superview->subviewsChanged();
}
