#pragma once

#include "VELView.h"

#include <QColor>
#include <QString>

// A button's state: title, its colour and opacity, the background picture of each state and a
// picture on it (skin keys), and whether it is selected, highlighted and enabled. QML draws it and
// reports touches.
class VELButton : public VELView
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Buttons are made by their controllers")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QColor titleColor READ titleColor NOTIFY changed)
    Q_PROPERTY(qreal titleOpacity READ titleOpacity NOTIFY changed)
    Q_PROPERTY(QString fontKey READ fontKey NOTIFY changed)
    Q_PROPERTY(QString backgroundKey READ backgroundKey NOTIFY changed)
    Q_PROPERTY(QString imageKey READ imageKey NOTIFY changed)
    Q_PROPERTY(bool selected READ isSelected NOTIFY changed)
    Q_PROPERTY(bool highlighted READ isHighlighted NOTIFY changed)
    Q_PROPERTY(bool enabled READ isEnabled NOTIFY changed)

public:
    explicit VELButton(QObject *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QColor titleColor() const { return m_titleColor; }
    qreal titleOpacity() const { return m_titleOpacity; }
    void setTitleColor(const QColor &color, qreal opacity = 1);
    QString fontKey() const { return m_fontKey; }
    void setFontKey(const QString &key);
    // The picture for the normal state and the one for the highlighted and selected states.
    void setBackgroundKeys(const QString &normal, const QString &pressed);
    // The picture for the current state.
    QString backgroundKey() const;

    // The picture drawn on the background (a skin key), or none.
    QString imageKey() const { return m_imageKey; }
    void setImageKey(const QString &key);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

signals:
    void changed();

private:
    QString m_title;
    QColor m_titleColor = Qt::white;
    qreal m_titleOpacity = 1;
    QString m_fontKey;
    QString m_normalKey;
    QString m_pressedKey;
    QString m_imageKey;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_enabled = true;
};
