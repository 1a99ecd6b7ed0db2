#pragma once

#include "VELView.h"

#include <QMarginsF>
#include <QPointF>
#include <QPointer>
#include <QSizeF>

class VELScrollView;

// What a scroll view tells whoever watches its scrolling.
class VELScrollViewDelegate
{
public:
    virtual ~VELScrollViewDelegate() = default;
    virtual void scrollViewWillBeginDragging(VELScrollView *) { }
    virtual void scrollViewDidScroll(VELScrollView *) { }
    virtual void scrollViewDidEndDragging(VELScrollView *, bool /*willDecelerate*/) { }
};

// The numbers of a scrolling view: the offset of its content (negative when pulled beyond the
// top or left), the content's size, the extra bands kept around the content (insets) and the
// visible size (the frame). QML's Flickable or ListView reports drags and offsets here and applies
// the insets as margins, animated over `insetAnimationDuration`; the delegate sees only numbers.
class VELScrollView : public VELView
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Scroll views are made by their screens")
    Q_PROPERTY(QPointF contentOffset READ contentOffset NOTIFY contentOffsetChanged)
    Q_PROPERTY(QSizeF contentSize READ contentSize NOTIFY contentSizeChanged)
    Q_PROPERTY(qreal insetTop READ insetTop NOTIFY contentInsetChanged)
    Q_PROPERTY(qreal insetLeft READ insetLeft NOTIFY contentInsetChanged)
    Q_PROPERTY(qreal insetBottom READ insetBottom NOTIFY contentInsetChanged)
    Q_PROPERTY(qreal insetRight READ insetRight NOTIFY contentInsetChanged)
    Q_PROPERTY(int insetAnimationDuration READ insetAnimationDuration NOTIFY contentInsetChanged)

public:
    explicit VELScrollView(QObject *parent = nullptr);

    // None once the object that carries the delegate is gone (the list may outlive it).
    VELScrollViewDelegate *delegate() const { return m_delegateObject ? m_delegate : nullptr; }
    void setDelegate(VELScrollViewDelegate *delegate, QObject *object)
    {
        m_delegate = delegate;
        m_delegateObject = object;
    }

    QPointF contentOffset() const { return m_contentOffset; }
    // Moves the content (QML follows without animation) and tells the delegate, as a scroll does.
    void setContentOffset(const QPointF &offset);
    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF &size);
    QMarginsF contentInset() const { return m_contentInset; }
    // The bands change at once in the model; the view animates to them over the duration.
    void setContentInset(const QMarginsF &inset, int animationMilliseconds = 0);
    qreal insetTop() const { return m_contentInset.top(); }
    qreal insetLeft() const { return m_contentInset.left(); }
    qreal insetBottom() const { return m_contentInset.bottom(); }
    qreal insetRight() const { return m_contentInset.right(); }
    int insetAnimationDuration() const { return m_insetAnimationDuration; }

    void flashScrollIndicators() { emit scrollIndicatorsFlashed(); }

    // What the view reports as the user drags it.
    Q_INVOKABLE void beginDragging();
    Q_INVOKABLE void scrolled(qreal x, qreal y);
    Q_INVOKABLE void endDragging(bool willDecelerate = false);
    Q_INVOKABLE void resized(qreal width, qreal height);
    Q_INVOKABLE void contentResized(qreal width, qreal height)
    {
        setContentSize({ width, height });
    }

signals:
    void contentOffsetChanged();
    // A move the model made itself: the view puts its content there.
    void contentOffsetRequested(qreal x, qreal y);
    void contentSizeChanged();
    void contentInsetChanged();
    void scrollIndicatorsFlashed();

private:
    VELScrollViewDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    QPointF m_contentOffset;
    QSizeF m_contentSize;
    QMarginsF m_contentInset;
    int m_insetAnimationDuration = 0;
};
