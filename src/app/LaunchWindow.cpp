#include "LaunchWindow.h"

#include <QPainter>

LaunchWindow::LaunchWindow(const QImage &artwork, const QSize &size) : m_artwork(artwork)
{
    // Not the main window's title: whoever looks for that window must not find this one.
    setTitle(QStringLiteral("Velari — starting"));
    resize(size);
}

void LaunchWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_artwork.isNull())
        painter.fillRect(QRect(QPoint(), size()), Qt::white);
    else
        painter.drawImage(QRect(QPoint(), size()), m_artwork);
}
