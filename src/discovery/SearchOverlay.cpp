/*
 * Keeps the overlay's active flag and text. It signals resultsShownChanged only when "active with
 * non-empty text" flips, so activating with empty text, or typing while inactive, sends no such
 * signal.
 */
#include "SearchOverlay.h"

#include "platform/LocalizedStrings.h"

QString SearchOverlay::cancelTitle()
{
    return LocalizedStrings::text("lsCancel");
}

void SearchOverlay::setActive(bool active)
{
    if (active == m_active)
        return;
    const bool wasShown = resultsShown();
    if (active)
        emit willBegin();
    else
        emit willEnd();
    m_active = active;
    emit activeChanged();
    if (resultsShown() != wasShown)
        emit resultsShownChanged();
}

void SearchOverlay::setText(const QString &text)
{
    if (text == m_text)
        return;
    const bool wasShown = resultsShown();
    m_text = text;
    emit textChanged();
    if (resultsShown() != wasShown)
        emit resultsShownChanged();
}
