#include "VELPromotionViewController.h"

#include "VELAdvertiseCenter.h"

#include "foundation/VELLogger.h"

#include <QDesktopServices>

namespace {

// The status bar's height that the picture and the close button keep clear of.
constexpr qreal kStatusBarHeight = 20;

// The redirect comes with the advertisement list over plain HTTP: only a web page may reach the
// system, never a local file or whatever other application claims a scheme.
void openRedirect(const QUrl &url)
{
    const QString scheme = url.scheme();
    if ((scheme == u"http" || scheme == u"https") && !url.host().isEmpty()) {
        QDesktopServices::openUrl(url);
        return;
    }
    // The query may carry anything; the rest tells what was refused.
    VELLogger::sharedLogger().logWithLevel(
            4, "Refused to open the redirect \"%@\" of a promotion",
            url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment));
}

} // namespace

VELPromotionViewController::VELPromotionViewController(const VELAdvertisementPtr &advertisement,
                                                       const QSizeF &viewSize, QObject *parent)
    : VELADSplashViewController(advertisement, viewSize,
                                QUrl(QStringLiteral("qrc:/Velari/Advertising/PromotionView.qml")),
                                parent)
{ }

QRectF VELPromotionViewController::imageFrame() const
{
    return QRectF(0, 68, m_viewSize.width(), m_viewSize.width());
}

QRectF VELPromotionViewController::closeButtonFrame() const
{
    return QRectF(m_viewSize.width() - (8 + 40), kVerticalPadding + kStatusBarHeight, 40, 32);
}

QRectF VELPromotionViewController::actionButtonFrame() const
{
    return centredButton(imageFrame().bottom() + kVerticalPadding);
}

void VELPromotionViewController::actionTapped()
{
    if (!m_advertisement->isClickable())
        return;
    VELAdvertiseCenter::sharedCenter().clickedAdvertisement(*m_advertisement);
    // There is no in-application store page here: the system opens the redirect, and the splash
    // stays until its time is up.
    openRedirect(QUrl(m_advertisement->redirectUrl()));
}

void VELPromotionViewController::closeTapped()
{
    if (m_delegate)
        m_delegate->splashViewControllerShouldBeDismissed(this);
    VELAdvertiseCenter::sharedCenter().manualClosedAdvertisement(*m_advertisement);
}
