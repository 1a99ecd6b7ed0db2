/*
 * Holds one application tile's fixed data and its highlight state, and hands taps on to its
 * delegate.
 */
#include "AppView.h"

AppView::AppView(const QString &title, const QUrl &logo, const QUrl &storeUrl, int row,
                 QPointF center, AppViewDelegate *delegate, QObject *parent)
    : QObject(parent), m_title(title), m_logo(logo), m_storeUrl(storeUrl), m_row(row),
      m_center(center), m_delegate(delegate)
{ }

void AppView::setHighlighted(bool highlighted)
{
    // Setting the same value again emits nothing.
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    emit highlightedChanged();
}

void AppView::touch()
{
    setHighlighted(false);
    if (m_delegate)
        m_delegate->viewDidTouch(this);
}
