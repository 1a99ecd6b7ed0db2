/*
 * Builds the full-screen start-up advertisement on the splash base class, and turns a tap on its
 * action button into a recorded click followed by dismissal.
 */
#include "VELCommercialViewController.h"

#include "VELAdvertiseCenter.h"

VELCommercialViewController::VELCommercialViewController(const VELAdvertisementPtr &advertisement,
                                                         const QSizeF &viewSize,
                                                         AppRedirectHandler handler,
                                                         const QUrl &flagImage, QObject *parent)
    : VELADSplashViewController(advertisement, viewSize,
                                QUrl(QStringLiteral("qrc:/Velari/Advertising/CommercialView.qml")),
                                parent),
      m_handler(std::move(handler)), m_flagImage(flagImage)
{ }

bool VELCommercialViewController::actionButtonVisible() const
{
    return !m_advertisement->appRedirectUrl().isEmpty()
            && !m_advertisement->appRedirectButtonText().isEmpty();
}

QRectF VELCommercialViewController::actionButtonFrame() const
{
    // The button sits 30 points above the view's bottom edge.
    return centredButton(m_viewSize.height() - 30 - kButtonHeight);
}

void VELCommercialViewController::actionTapped()
{
    if (!m_advertisement->isClickable())
        return;
    // A handler that answers no stops the tap before the click is recorded, and the splash stays;
    // with no handler, every tap on a clickable advertisement counts.
    if (m_handler && !m_handler(*m_advertisement))
        return;
    VELAdvertiseCenter::sharedCenter().clickedAdvertisement(*m_advertisement);
    if (m_delegate)
        m_delegate->splashViewControllerShouldBeDismissed(this);
}
