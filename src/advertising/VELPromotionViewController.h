#pragma once

#include "VELADSplashViewController.h"

// The promotion of another application: its picture as a square, a close button, and a button
// with the application's slogan that opens the application's page.
class VELPromotionViewController : public VELADSplashViewController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the splash provider")
    Q_PROPERTY(QRectF closeButtonFrame READ closeButtonFrame CONSTANT)

public:
    VELPromotionViewController(const VELAdvertisementPtr &advertisement, const QSizeF &viewSize,
                               QObject *parent = nullptr);

    QRectF imageFrame() const override;
    QRectF closeButtonFrame() const;
    bool actionButtonVisible() const override { return true; }
    QString actionButtonTitle() const override { return m_advertisement->promoteAppSlogan(); }
    QRectF actionButtonFrame() const override;
    void actionTapped() override;
    Q_INVOKABLE void closeTapped();
};
