/*
 * Stores a button's look and state for QML. The title, colour, font, background and picture
 * setters emit changed() on every call, while the selected, highlighted and enabled flags emit it
 * only when they differ.
 */
#include "VELButton.h"

VELButton::VELButton(QObject *parent) : VELView(parent) { }

void VELButton::setTitle(const QString &title)
{
    m_title = title;
    emit changed();
}

void VELButton::setTitleColor(const QColor &color, qreal opacity)
{
    m_titleColor = color;
    m_titleOpacity = opacity;
    emit changed();
}

void VELButton::setFontKey(const QString &key)
{
    m_fontKey = key;
    emit changed();
}

void VELButton::setBackgroundKeys(const QString &normal, const QString &pressed)
{
    m_normalKey = normal;
    m_pressedKey = pressed;
    emit changed();
}

QString VELButton::backgroundKey() const
{
    // Selected and highlighted share the pressed picture; with setBackgroundKeys("btn", ""), a
    // highlighted button keeps showing "btn".
    return (m_selected || m_highlighted) && !m_pressedKey.isEmpty() ? m_pressedKey : m_normalKey;
}

void VELButton::setImageKey(const QString &key)
{
    m_imageKey = key;
    emit changed();
}

void VELButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    emit changed();
}

void VELButton::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    emit changed();
}

void VELButton::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit changed();
}
