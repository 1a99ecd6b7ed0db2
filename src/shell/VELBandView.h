#pragma once

#include "VELView.h"

#include <QString>

// A band above or below a list's rows (the pull-to-refresh header, the load-more footer): an
// optional centred label, a grey activity spinner that shows only while it turns, and an optional
// centred picture. The skin keys name the label's colour and font and the picture.
class VELBandView : public VELView
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Bands are made by the data sources")
    Q_PROPERTY(QString labelText READ labelText NOTIFY changed)
    Q_PROPERTY(bool labelHidden READ isLabelHidden NOTIFY changed)
    Q_PROPERTY(QString labelColorKey READ labelColorKey CONSTANT)
    Q_PROPERTY(QString labelFontKey READ labelFontKey CONSTANT)
    Q_PROPERTY(QRectF spinnerFrame READ spinnerFrame CONSTANT)
    Q_PROPERTY(bool spinnerAnimating READ isSpinnerAnimating NOTIFY changed)
    Q_PROPERTY(QString imageKey READ imageKey CONSTANT)
    Q_PROPERTY(bool imageHidden READ isImageHidden NOTIFY changed)

public:
    struct Style
    {
        QString labelColorKey;
        QString labelFontKey;
        QString imageKey;
        QRectF spinnerFrame;
    };
    VELBandView(const QRectF &frame, const Style &style, QObject *parent = nullptr);

    QString labelText() const { return m_labelText; }
    void setLabelText(const QString &text);
    bool isLabelHidden() const { return m_labelHidden; }
    void setLabelHidden(bool hidden);
    QString labelColorKey() const { return m_style.labelColorKey; }
    QString labelFontKey() const { return m_style.labelFontKey; }
    QRectF spinnerFrame() const { return m_style.spinnerFrame; }
    bool isSpinnerAnimating() const { return m_spinnerAnimating; }
    void startSpinner() { setSpinnerAnimating(true); }
    void stopSpinner() { setSpinnerAnimating(false); }
    QString imageKey() const { return m_style.imageKey; }
    bool isImageHidden() const { return m_imageHidden; }
    void setImageHidden(bool hidden);

signals:
    void changed();

private:
    void setSpinnerAnimating(bool animating);

    Style m_style;
    QString m_labelText;
    bool m_labelHidden = false;
    bool m_spinnerAnimating = false;
    bool m_imageHidden = true;
};
