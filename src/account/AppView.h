/*
 * Declares a tile of another application for QML, with a constant title, logo, row and centre, and
 * a highlighted flag with its change signal. QML cannot create tiles; their screen makes them and
 * passes itself as the AppViewDelegate that receives each touch. The store link is kept for the
 * delegate and is not a QML property.
 */
#pragma once

#include <QObject>
#include <QPointF>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class AppView;

class AppViewDelegate
{
public:
    virtual ~AppViewDelegate() = default;
    virtual void viewDidTouch(AppView *view) = 0;
};

// One tile of another application of ours: its logo and name, highlighted while touched; a tap
// goes to the delegate.
class AppView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Tiles are made by their screen")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QUrl logo READ logo CONSTANT)
    Q_PROPERTY(int row READ row CONSTANT)
    Q_PROPERTY(QPointF center READ center CONSTANT)
    Q_PROPERTY(bool highlighted READ isHighlighted NOTIFY highlightedChanged)

public:
    // A tile's side in the screen's units; column positions are multiples of it.
    static constexpr qreal kSide = 75;

    AppView(const QString &title, const QUrl &logo, const QUrl &storeUrl, int row, QPointF center,
            AppViewDelegate *delegate, QObject *parent = nullptr);

    QString title() const { return m_title; }
    QUrl logo() const { return m_logo; }
    QUrl storeUrl() const { return m_storeUrl; }
    int row() const { return m_row; }
    QPointF center() const { return m_center; }
    bool isHighlighted() const { return m_highlighted; }

    Q_INVOKABLE void setHighlighted(bool highlighted);
    Q_INVOKABLE void touch();

signals:
    void highlightedChanged();

private:
    QString m_title;
    QUrl m_logo;
    QUrl m_storeUrl;
    int m_row;
    QPointF m_center;
    // Not owned. When it is null, a touch only clears the highlight.
    AppViewDelegate *m_delegate;
    bool m_highlighted = false;
};
