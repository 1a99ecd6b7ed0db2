#pragma once

#include "VELADSplashViewController.h"

#include <functional>

// An ordinary start-up advertisement: the picture over the whole screen, the corner flag, and an
// action button when the advertisement names an in-application redirect. It has no close button.
class VELCommercialViewController : public VELADSplashViewController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the splash provider")
    Q_PROPERTY(QUrl flagImage READ flagImage CONSTANT)

public:
    // Asked before a tap counts; "no" ends the tap there.
    using AppRedirectHandler = std::function<bool(const VELAdvertisement &)>;

    VELCommercialViewController(const VELAdvertisementPtr &advertisement, const QSizeF &viewSize,
                                AppRedirectHandler handler, const QUrl &flagImage,
                                QObject *parent = nullptr);

    QUrl flagImage() const { return m_flagImage; }
    QRectF imageFrame() const override { return QRectF(QPointF(0, 0), m_viewSize); }
    bool actionButtonVisible() const override;
    QString actionButtonTitle() const override { return m_advertisement->appRedirectButtonText(); }
    QRectF actionButtonFrame() const override;
    void actionTapped() override;

private:
    AppRedirectHandler m_handler;
    QUrl m_flagImage;
};
