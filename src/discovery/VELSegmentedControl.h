#pragma once

#include "shell/VELButton.h"
#include "shell/VELView.h"

#include <QList>
#include <QSizeF>

class VELSegmentedControl;

class VELSegmentedControlDelegate
{
public:
    virtual ~VELSegmentedControlDelegate() = default;
    // Makes the button of a segment; the bar takes it over.
    virtual VELButton *buttonFor(VELSegmentedControl *control, int index) = 0;
    virtual void touchDownAtSegmentIndex(VELSegmentedControl *, int /*index*/) { }
    virtual void touchUpInsideSegmentIndex(VELSegmentedControl *, int /*index*/) { }
};

// A row of segment buttons with dividers between them. The last button touched shows selected;
// a delegate that refuses a switch selects its current button again with dimAllButtonsExcept().
class VELSegmentedControl : public VELView
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Segment bars are made by their screens")
    Q_PROPERTY(QList<QObject *> buttons READ buttonObjects CONSTANT)
    Q_PROPERTY(QString dividerImageKey READ dividerImageKey CONSTANT)
    Q_PROPERTY(QList<qreal> dividerPositions READ dividerPositions CONSTANT)
    Q_PROPERTY(int tag READ tag CONSTANT)

public:
    enum class Touch { Down, UpInside, UpOutside, DragInside, DragOutside };
    Q_ENUM(Touch)

    VELSegmentedControl(int segmentCount, const QSizeF &segmentSize, const QString &dividerImageKey,
                        qreal dividerWidth, int tag, VELSegmentedControlDelegate *delegate,
                        QObject *parent = nullptr);

    QList<VELButton *> buttons() const { return m_buttons; }
    QList<QObject *> buttonObjects() const { return { m_buttons.cbegin(), m_buttons.cend() }; }
    QString dividerImageKey() const { return m_dividerImageKey; }
    // The x of each divider.
    QList<qreal> dividerPositions() const { return m_dividers; }
    int tag() const { return m_tag; }
    VELSegmentedControlDelegate *delegate() const { return m_delegate; }
    void setDelegate(VELSegmentedControlDelegate *delegate) { m_delegate = delegate; }

    // A segment button of the navigation bar's style for segment `index` of `count` (left, centre
    // or right pictures), the first one selected.
    static VELButton *navigationBarButton(int index, int count, const QString &title,
                                          const QSizeF &size);

    void dimAllButtonsExcept(VELButton *button);
    void setEnable(bool enabled);

    // A touch on the button of a segment, as QML reports it.
    Q_INVOKABLE void touch(int index, VELSegmentedControl::Touch touch);

private:
    QList<VELButton *> m_buttons;
    QList<qreal> m_dividers;
    QString m_dividerImageKey;
    int m_tag = 0;
    VELSegmentedControlDelegate *m_delegate = nullptr;
};
