/*
 * Builds a row of segment buttons and keeps their selection in step with touches. The constructor
 * lays the buttons side by side with a divider gap between each pair, takes each button from the
 * delegate when it gives one, and records where each divider starts. touch() selects the touched
 * button on a touch down and tells the delegate, then on every later phase keeps whichever button
 * is selected by then. navigationBarButton() makes buttons in the bar's picture style, for a
 * delegate to hand back from buttonFor().
 */
#include "VELSegmentedControl.h"

#include "theme/VELSkinKeys.h"

#include <QColor>

VELSegmentedControl::VELSegmentedControl(int segmentCount, const QSizeF &segmentSize,
                                         const QString &dividerImageKey, qreal dividerWidth,
                                         int tag, VELSegmentedControlDelegate *delegate,
                                         QObject *parent)
    : VELView(parent), m_dividerImageKey(dividerImageKey), m_tag(tag), m_delegate(delegate)
{
    // A negative count builds no buttons, and the frame is then zero wide.
    const int count = qMax(segmentCount, 0);
    // Count segments plus one divider fewer: 3 segments 80 wide with dividers 2 wide give 3 * 80 +
    // 2 * 2 = 244.
    setFrame(QRectF(0, 0, segmentSize.width() * count + dividerWidth * qMax(count - 1, 0),
                    segmentSize.height()));
    for (int i = 0; i < count; ++i) {
        // Segment i starts after i segments and i dividers: with 80 and 2, segment 2 starts at
        // 164.
        const qreal x = i * (segmentSize.width() + dividerWidth);
        VELButton *button = delegate ? delegate->buttonFor(this, i) : nullptr;
        // Without a delegate, or when it gives none, a plain button fills the segment.
        if (!button)
            button = new VELButton;
        button->setParent(this);
        // The button keeps its own size.
        button->setFrame(QRectF(QPointF(x, button->frame().y()), button->frame().size()));
        addSubview(button);
        m_buttons.append(button);
        // A divider follows each segment but the last, at the segment's right edge: 80 for the
        // first segment above.
        if (i < count - 1)
            m_dividers.append(x + segmentSize.width());
    }
}

void VELSegmentedControl::dimAllButtonsExcept(VELButton *selected)
{
    for (VELButton *button : std::as_const(m_buttons)) {
        // Only the given button ends selected; a button that isn't in the row leaves none
        // selected. Every highlight is cleared.
        button->setSelected(button == selected);
        button->setHighlighted(false);
    }
}

void VELSegmentedControl::setEnable(bool enabled)
{
    for (VELButton *button : std::as_const(m_buttons)) {
        button->setEnabled(enabled);
        if (enabled)
            button->setTitleColor(Qt::white);
        else
            button->setTitleColor(Qt::lightGray, 0.7);
    }
}

void VELSegmentedControl::touch(int index, Touch touch)
{
    // value() gives null for an index outside the row, so such a touch is ignored, as is one on a
    // disabled button.
    VELButton *button = m_buttons.value(index);
    if (!button || !button->isEnabled())
        return;
    if (touch == Touch::Down) {
        dimAllButtonsExcept(button);
        if (m_delegate)
            m_delegate->touchDownAtSegmentIndex(this, index);
        return;
    }
    // The rest of the gesture keeps what the touch down settled: a delegate may have refused the
    // switch (a segment behind the login) and selected its own button again.
    const auto selected
            = std::find_if(m_buttons.cbegin(), m_buttons.cend(),
                           [](VELButton *candidate) { return candidate->isSelected(); });
    // If nothing is selected by now, the touched button is.
    dimAllButtonsExcept(selected != m_buttons.cend() ? *selected : button);
    if (m_delegate && touch == Touch::UpInside)
        m_delegate->touchUpInsideSegmentIndex(this, index);
}

VELButton *VELSegmentedControl::navigationBarButton(int index, int count, const QString &title,
                                                    const QSizeF &size)
{
    static const QString normal[] = { kImageSegmentedButtonKey, kImageSegmentedButtonCenterKey,
                                      kImageSegmentedButtonRightKey };
    static const QString pressed[]
            = { kImageSegmentedButtonPressKey, kImageSegmentedButtonCenterPressKey,
                kImageSegmentedButtonRightPressKey };
    // Segment 0 takes the left pictures, the last the right, any other the centre: of 3, index 1
    // is centre (1) and index 2 right (2); a single segment takes the left.
    const int kind = index == 0 ? 0 : index == count - 1 ? 2 : 1;
    auto *button = new VELButton;
    button->setFrame(QRectF(QPointF(0, 0), size));
    button->setTitle(title);
    button->setFontKey(kFontNavButtonTextKey);
    button->setBackgroundKeys(normal[kind], pressed[kind]);
    // Only the first segment starts selected.
    button->setSelected(index == 0);
    return button;
}
