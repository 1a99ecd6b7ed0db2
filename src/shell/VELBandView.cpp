/*
 * Holds a list band's state for QML, and each setter emits changed() only when its value actually
 * differs, so repeated calls emit nothing.
 */
#include "VELBandView.h"

VELBandView::VELBandView(const QRectF &frame, const Style &style, QObject *parent)
    : VELView(parent), m_style(style)
{
    // The style is fixed here; afterwards only the label text, the hidden flags and the spinner
    // change.
    setFrame(frame);
}

void VELBandView::setLabelText(const QString &text)
{
    if (m_labelText == text)
        return;
    m_labelText = text;
    emit changed();
}

void VELBandView::setLabelHidden(bool hidden)
{
    if (m_labelHidden == hidden)
        return;
    m_labelHidden = hidden;
    emit changed();
}

void VELBandView::setImageHidden(bool hidden)
{
    if (m_imageHidden == hidden)
        return;
    m_imageHidden = hidden;
    emit changed();
}

void VELBandView::setSpinnerAnimating(bool animating)
{
    if (m_spinnerAnimating == animating)
        return;
    m_spinnerAnimating = animating;
    emit changed();
}
