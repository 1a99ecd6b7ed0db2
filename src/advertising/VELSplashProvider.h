#pragma once

#include "VELADSplashViewController.h"
#include "VELCommercialViewController.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSizeF>

#include <functional>
#include <memory>

// The start-up advertisement in a window of its own above everything: shown for its duration
// (3 s when none is given, at most 10 s), then faded out; every display, tap and close goes to the
// advertisement center. Once shown, the provider keeps itself alive until its splash has gone.
class VELSplashProvider : public QObject, public VELADSplashViewControllerDelegate
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made at start-up")
    Q_PROPERTY(VELADSplashViewController *controller READ controller NOTIFY windowChanged)
    Q_PROPERTY(bool windowShown READ isWindowShown NOTIFY windowChanged)
    Q_PROPERTY(bool fading READ isFading NOTIFY windowChanged)
    Q_PROPERTY(int fadeDuration READ fadeDuration CONSTANT)

public:
    static constexpr int kFadeMilliseconds = 300;
    static inline const QSizeF kScreenSize{ 320, 568 };

    // A provider for the start-up advertisement that may be shown now, or none.
    static VELSplashProvider *create(bool showsStatusBarOnDismissal = true);
    // The splash on screen, if any.
    static VELSplashProvider *current();
    ~VELSplashProvider() override;

    // Seconds on screen.
    static double durationOf(const VELAdvertisement &advertisement);

    VELAdvertisementPtr advertisement() const { return m_advertisement; }
    bool showsStatusBarOnDismissal() const { return m_showsStatusBarOnDismissal; }
    void setADFlagStyle(int style) { m_flagStyle = style; }
    void setAppRedirectHandler(VELCommercialViewController::AppRedirectHandler handler)
    {
        m_appRedirectHandler = std::move(handler);
    }
    void setViewDidAppearBlock(std::function<void()> block) { m_viewDidAppear = std::move(block); }
    void setViewDidDisappearBlock(std::function<void()> block)
    {
        m_viewDidDisappear = std::move(block);
    }

    void show();
    void presentOnView(QObject *view, std::function<void()> appear,
                       std::function<void()> disappear);
    VELADSplashViewController *controller() const { return m_controller.get(); }
    bool isWindowShown() const { return m_windowShown; }
    bool isFading() const { return m_fading; }
    int fadeDuration() const { return kFadeMilliseconds; }

    void splashViewControllerShouldBeDismissed(VELADSplashViewController *controller) override;
    void
    splashViewControllerShouldCancelAutoDismiss(VELADSplashViewController *controller) override;

signals:
    void windowChanged();
    // The splash has gone; the provider goes next.
    void gone();

private:
    explicit VELSplashProvider(const VELAdvertisementPtr &advertisement,
                               bool showsStatusBarOnDismissal);
    void autoClose();
    void dismiss();
    void cancelAutoDismiss() { ++m_autoCloseGeneration; }

    VELAdvertisementPtr m_advertisement;
    bool m_showsStatusBarOnDismissal = true;
    int m_flagStyle = 0;
    VELCommercialViewController::AppRedirectHandler m_appRedirectHandler;
    std::function<void()> m_viewDidAppear;
    std::function<void()> m_viewDidDisappear;
    std::unique_ptr<VELADSplashViewController> m_controller;
    bool m_windowShown = false;
    bool m_fading = false;
    bool m_mirror = false;
    int m_autoCloseGeneration = 0;
};

// The splash on screen, for the QML window that shows it.
class SplashPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(VELSplashProvider *provider READ provider NOTIFY providerChanged)

public:
    static SplashPresenter &instance();
    static SplashPresenter *create(QQmlEngine *, QJSEngine *);

    VELSplashProvider *provider() const { return m_provider; }
    void setProvider(VELSplashProvider *provider);

signals:
    void providerChanged();

private:
    SplashPresenter() = default;
    QPointer<VELSplashProvider> m_provider;
};
