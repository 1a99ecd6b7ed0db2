/*
 * Shows the picked start-up advertisement through a view controller chosen by its type, starts an
 * auto-close timer, and fades the splash out on a tap or when its time runs out. SplashPresenter
 * holds the provider on screen so the QML window can bind to it, and a shown provider deletes
 * itself once its fade has ended.
 */
#include "VELSplashProvider.h"

#include "VELAdvertiseCenter.h"
#include "VELPromotionViewController.h"

#include "foundation/VELLogger.h"
#include "shell/Animator.h"

VELSplashProvider *VELSplashProvider::create(bool showsStatusBarOnDismissal)
{
    const VELAdvertisementPtr advertisement
            = VELAdvertiseCenter::sharedCenter().pickStartUpAdvertisement();
    // When no advertisement may be shown now, no provider is made.
    return advertisement ? new VELSplashProvider(advertisement, showsStatusBarOnDismissal)
                         : nullptr;
}

VELSplashProvider *VELSplashProvider::current()
{
    return SplashPresenter::instance().provider();
}

VELSplashProvider::VELSplashProvider(const VELAdvertisementPtr &advertisement,
                                     bool showsStatusBarOnDismissal)
    : m_advertisement(advertisement), m_showsStatusBarOnDismissal(showsStatusBarOnDismissal)
{ }

VELSplashProvider::~VELSplashProvider() = default;

double VELSplashProvider::durationOf(const VELAdvertisement &advertisement)
{
    const double seconds = advertisement.duration();
    // Zero or a missing duration gives 3 seconds, 15 gives 10, and 4.5 stays 4.5.
    return seconds <= 0 ? 3 : qMin(seconds, 10.0);
}

void VELSplashProvider::presentOnView(QObject *, std::function<void()> appear,
                                      std::function<void()> disappear)
{
    // These replace any blocks set before; the view itself is not used.
    m_viewDidAppear = std::move(appear);
    m_viewDidDisappear = std::move(disappear);
    show();
}

void VELSplashProvider::show()
{
    if (m_windowShown) {
        VELLogger::sharedLogger().logWithLevel(4, "Advertisement is already showing.");
        return;
    }
    // Marks the provider as owning itself, so it deletes itself after the fade.
    m_mirror = true;
    // Decoding starts before the controller is built, so it overlaps the rest of the launch.
    VELAdvertiseCenter::sharedCenter().prepareImage(*m_advertisement);
    if (m_advertisement->type() == VELAdvertisement::Promotion) {
        m_controller = std::make_unique<VELPromotionViewController>(m_advertisement, kScreenSize);
    } else {
        const QUrl flag(
                m_flagStyle != 0 ? QStringLiteral(
                        "qrc:/Velari/Advertising/ADStandardResourse.bundle/ad_flag_blue.svg")
                                 : QStringLiteral("qrc:/Velari/Advertising/"
                                                  "ADStandardResourse.bundle/ad_flag_green.svg"));
        m_controller = std::make_unique<VELCommercialViewController>(m_advertisement, kScreenSize,
                                                                     m_appRedirectHandler, flag);
    }
    m_controller->setDelegate(this);
    m_windowShown = true;
    SplashPresenter::instance().setProvider(this);
    emit windowChanged();
    if (m_viewDidAppear)
        m_viewDidAppear();
    // Each show or cancellation moves the generation on, so a timer started earlier finds its
    // number stale and does nothing.
    const int generation = ++m_autoCloseGeneration;
    Animator::after(int(durationOf(*m_advertisement) * 1000), this, [this, generation] {
        if (generation == m_autoCloseGeneration)
            autoClose();
    });
    VELAdvertiseCenter::sharedCenter().displayedAdvertisement(*m_advertisement);
}

void VELSplashProvider::autoClose()
{
    dismiss();
    VELAdvertiseCenter::sharedCenter().autoClosedAdvertisement(*m_advertisement);
}

void VELSplashProvider::dismiss()
{
    // A second dismissal while fading, or one while nothing is shown, is ignored.
    if (m_fading || !m_windowShown)
        return;
    m_fading = true;
    emit windowChanged();
    Animator::after(kFadeMilliseconds, this, [this] {
        m_windowShown = false;
        m_fading = false;
        // Another provider may have taken the presenter in the meantime; only this provider's own
        // entry is cleared.
        if (SplashPresenter::instance().provider() == this)
            SplashPresenter::instance().setProvider(nullptr);
        emit windowChanged();
        if (m_viewDidDisappear)
            m_viewDidDisappear();
        emit gone();
        if (m_mirror) {
            m_mirror = false;
            deleteLater();
        }
    });
}

void VELSplashProvider::splashViewControllerShouldBeDismissed(VELADSplashViewController *)
{
    // Cancelling first keeps the pending timer from later recording an automatic close as well.
    cancelAutoDismiss();
    dismiss();
}

void VELSplashProvider::splashViewControllerShouldCancelAutoDismiss(VELADSplashViewController *)
{
    cancelAutoDismiss();
}

SplashPresenter &SplashPresenter::instance()
{
    // Made once on the heap and never deleted here.
    static SplashPresenter *presenter = new SplashPresenter;
    return *presenter;
}

SplashPresenter *SplashPresenter::create(QQmlEngine *, QJSEngine *)
{
    // C++ ownership stops the QML engine from deleting the shared instance.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void SplashPresenter::setProvider(VELSplashProvider *provider)
{
    // The pointer is guarded, so a provider deleted without clearing it reads back as null.
    m_provider = provider;
    emit providerChanged();
}
