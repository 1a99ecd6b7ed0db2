/*
 * Implements the parts shared by all splash controllers: the picture's URL and the standard button
 * rectangle.
 */
#include "VELADSplashViewController.h"

#include <cmath>

VELADSplashViewController::VELADSplashViewController(const VELAdvertisementPtr &advertisement,
                                                     const QSizeF &viewSize, const QUrl &viewSource,
                                                     QObject *parent)
    : QObject(parent), m_advertisement(advertisement), m_viewSize(viewSize),
      m_viewSource(viewSource)
{ }

QUrl VELADSplashViewController::imageSource() const
{
    return QUrl(QStringLiteral("image://advertisement/") + m_advertisement->aId());
}

QRectF VELADSplashViewController::centredButton(qreal y) const
{
    // The x is rounded, so a view 375 wide gives (375−240)/2 = 67.5, placed at 68.
    return QRectF(std::round((m_viewSize.width() - kButtonWidth) / 2), y, kButtonWidth,
                  kButtonHeight);
}
