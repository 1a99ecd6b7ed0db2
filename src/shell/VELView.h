#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

// A rectangle of the screen that the controllers lay out and QML draws: its frame in its
// superview's content coordinates, whether it is hidden, and the views attached to it. A view
// does not own its subviews; whoever made them does.
class VELView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Views are made by their controllers")
    Q_PROPERTY(QRectF frame READ frame NOTIFY frameChanged)
    Q_PROPERTY(bool hidden READ isHidden NOTIFY hiddenChanged)
    Q_PROPERTY(QList<QObject *> subviews READ subviewObjects NOTIFY subviewsChanged)

public:
    explicit VELView(QObject *parent = nullptr);
    ~VELView() override;

    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF &frame);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);

    VELView *superview() const { return m_superview; }
    QList<VELView *> subviews() const { return m_subviews; }
    QList<QObject *> subviewObjects() const;
    // Attaches the view on top of the others, detaching it from any other superview first.
    void addSubview(VELView *view);
    void removeFromSuperview();

signals:
    void frameChanged();
    void hiddenChanged();
    void subviewsChanged();

private:
    QRectF m_frame;
    bool m_hidden = false;
    QPointer<VELView> m_superview;
    QList<VELView *> m_subviews;
};
