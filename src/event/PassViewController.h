#pragma once

#include "platform/PassPackage.h"
#include "shell/EVBaseViewController.h"

#include <QVariantList>

// A pass shown on a sheet of its own: its organisation, its event, its fields and the QR code of
// its barcode. Offered for adding (Cancel and Add) or shown as held (Close only).
class PassViewController : public EVBaseViewController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with a pass package")
    Q_PROPERTY(Mode mode READ mode CONSTANT)
    Q_PROPERTY(QString organizationName READ organizationName CONSTANT)
    Q_PROPERTY(QString passDescription READ passDescription CONSTANT)
    Q_PROPERTY(QVariantList fields READ fields CONSTANT)
    Q_PROPERTY(QString barcodeMessage READ barcodeMessage CONSTANT)
    Q_PROPERTY(QString qrCodeSource READ qrCodeSource CONSTANT)

public:
    enum class Mode { Add, Show };
    Q_ENUM(Mode)

    PassViewController(const PassPackage &pass, Mode mode, QObject *parent = nullptr);

    const PassPackage &pass() const { return m_pass; }
    Mode mode() const { return m_mode; }
    QString organizationName() const { return m_pass.organizationName(); }
    QString passDescription() const { return m_pass.description(); }
    // [{"label": ..., "value": ...}, ...] in the pass's order.
    QVariantList fields() const;
    QString barcodeMessage() const { return m_pass.barcodeMessage(); }
    QString qrCodeSource() const;

    // Add keeps the pass in the library, then finishes (and stays when it cannot be kept);
    // cancel finishes without keeping it. Only the first finish counts.
    Q_INVOKABLE void add();
    Q_INVOKABLE void cancel();
    bool isFinished() const { return m_finished; }

signals:
    // Once, with whether the pass was added; the sheet then closes when it was presented modally.
    void finished(bool added);

private:
    void finish(bool added);

    PassPackage m_pass;
    Mode m_mode;
    bool m_finished = false;
};
