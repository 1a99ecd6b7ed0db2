#pragma once

#include "VELView.h"

#include <QString>

#include <functional>

// The empty-list tip: a picture, a two-line text and, in error mode, a retry button that runs the
// reload action. A text set with setText() lasts until the next mode change; in error mode the tip
// always says that the load failed.
class NoDataTipView : public VELView
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The tip belongs to its screen")
    Q_PROPERTY(bool isErrorMode READ isErrorMode NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString retryTitle READ retryTitle CONSTANT)

public:
    explicit NoDataTipView(QObject *parent = nullptr);

    bool isErrorMode() const { return m_errorMode; }
    void setIsErrorMode(bool errorMode);
    QString text() const { return m_text; }
    void setText(const QString &text);
    QString retryTitle() const;
    void setReloadAction(std::function<void()> action) { m_reload = std::move(action); }
    // The retry button.
    Q_INVOKABLE void retry();

signals:
    void changed();

private:
    bool m_errorMode = false;
    QString m_text;
    std::function<void()> m_reload;
};
