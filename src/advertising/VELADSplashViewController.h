/*
 * Declares the start-up advertisement controller that QML sees, and the delegate it reports to.
 * Subclasses supply the picture frame and the action button through the pure virtual getters. QML
 * reads these as CONSTANT properties, which have no change signal, so their values must stay fixed
 * for the controller's life. actionTapped is the one call QML makes back into the controller.
 */
#pragma once

#include "VELAdvertisement.h"

#include <QColor>
#include <QObject>
#include <QRectF>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class VELADSplashViewController;

// Implemented by whatever shows the splash; the controller holds a pointer to it without owning
// it.
class VELADSplashViewControllerDelegate
{
public:
    virtual ~VELADSplashViewControllerDelegate() = default;
    // Asks the owner to take the splash away.
    virtual void splashViewControllerShouldBeDismissed(VELADSplashViewController *controller) = 0;
    // Asks the owner to stop any timed dismissal of this splash.
    virtual void splashViewControllerShouldCancelAutoDismiss(VELADSplashViewController *controller)
            = 0;
};

// A start-up advertisement's screen: the advertisement's picture on its background colour, and
// the buttons each kind adds. Its QML view is named by `viewSource`.
class VELADSplashViewController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the splash provider")
    Q_PROPERTY(QUrl viewSource READ viewSource CONSTANT)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor CONSTANT)
    Q_PROPERTY(QUrl imageSource READ imageSource CONSTANT)
    Q_PROPERTY(QRectF imageFrame READ imageFrame CONSTANT)
    Q_PROPERTY(bool actionButtonVisible READ actionButtonVisible CONSTANT)
    Q_PROPERTY(QString actionButtonTitle READ actionButtonTitle CONSTANT)
    Q_PROPERTY(QRectF actionButtonFrame READ actionButtonFrame CONSTANT)

public:
    // Size of every button made by centredButton, in the view's units.
    static constexpr qreal kButtonWidth = 240;
    static constexpr qreal kButtonHeight = 36;
    static constexpr qreal kVerticalPadding = 8;

    VELADSplashViewController(const VELAdvertisementPtr &advertisement, const QSizeF &viewSize,
                              const QUrl &viewSource, QObject *parent = nullptr);

    VELAdvertisementPtr advertisement() const { return m_advertisement; }
    void setDelegate(VELADSplashViewControllerDelegate *delegate) { m_delegate = delegate; }
    VELADSplashViewControllerDelegate *delegate() const { return m_delegate; }

    QUrl viewSource() const { return m_viewSource; }
    QColor backgroundColor() const { return m_advertisement->backgroundColor(); }
    // The center's stored picture, through the "advertisement" image provider.
    QUrl imageSource() const;
    virtual QRectF imageFrame() const = 0;
    virtual bool actionButtonVisible() const = 0;
    virtual QString actionButtonTitle() const = 0;
    virtual QRectF actionButtonFrame() const = 0;

    Q_INVOKABLE virtual void actionTapped() = 0;

protected:
    // A button of the standard size, centred, with its top at y.
    QRectF centredButton(qreal y) const;

    VELAdvertisementPtr m_advertisement;
    QSizeF m_viewSize;
    // Not owned, and null until setDelegate is called, so it must be checked before use.
    VELADSplashViewControllerDelegate *m_delegate = nullptr;

private:
    QUrl m_viewSource;
};
