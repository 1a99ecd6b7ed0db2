/*
 * Holds a scroll view's offset, content size and insets, and relays QML's drag and scroll reports
 * to the delegate. Offsets set from C++ emit contentOffsetRequested so QML moves its content,
 * while offsets QML reports are stored without that signal, so no loop forms; both paths tell the
 * delegate.
 */
#include "VELScrollView.h"

VELScrollView::VELScrollView(QObject *parent) : VELView(parent) { }

void VELScrollView::setContentOffset(const QPointF &offset)
{
    if (m_contentOffset == offset)
        return;
    m_contentOffset = offset;
    emit contentOffsetChanged();
    emit contentOffsetRequested(offset.x(), offset.y());
    if (VELScrollViewDelegate *watcher = delegate())
        watcher->scrollViewDidScroll(this);
}

void VELScrollView::setContentSize(const QSizeF &size)
{
    if (m_contentSize == size)
        return;
    m_contentSize = size;
    emit contentSizeChanged();
}

void VELScrollView::setContentInset(const QMarginsF &inset, int animationMilliseconds)
{
    if (m_contentInset == inset)
        return;
    m_contentInset = inset;
    // The duration is stored only with an actual inset change; a repeat call with equal insets
    // keeps the previous duration.
    m_insetAnimationDuration = animationMilliseconds;
    emit contentInsetChanged();
}

void VELScrollView::beginDragging()
{
    if (VELScrollViewDelegate *watcher = delegate())
        watcher->scrollViewWillBeginDragging(this);
}

void VELScrollView::scrolled(qreal x, qreal y)
{
    // The view echoes the moves the model asked for; those were reported already.
    if (m_contentOffset == QPointF(x, y))
        return;
    m_contentOffset = QPointF(x, y);
    emit contentOffsetChanged();
    if (VELScrollViewDelegate *watcher = delegate())
        watcher->scrollViewDidScroll(this);
}

void VELScrollView::endDragging(bool willDecelerate)
{
    if (VELScrollViewDelegate *watcher = delegate())
        watcher->scrollViewDidEndDragging(this, willDecelerate);
}

void VELScrollView::resized(qreal width, qreal height)
{
    // Keeps the frame's position; only its size follows the QML item.
    setFrame(QRectF(frame().topLeft(), QSizeF(width, height)));
}
