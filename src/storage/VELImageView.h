#pragma once

#include "VELImageLoader.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QPropertyAnimation>
#include <QQuickItem>
#include <QUrl>

// The picture item of every screen: shows the placeholder, then the picture at `imageUrl` —
// at once from memory, soon after from the disk cache (read off the main thread), else through
// the loader, fading in (opacity 0.1 → 1 over 0.4 s) when the reply comes, picture or not. Only
// the answer for the URL currently set is shown, so a view reused for another picture never ends
// up with the one it showed before.
//
// It can also be touched: with `hasShadowWhenTouch` on, a finger on a loaded picture lays
// `highlightColor` over it until the finger lifts or the touch is taken away (a list's drag); a
// single tap on a loaded picture emits viewDidTouch(). Presses are left to the items beneath
// unless the view has a shadow to show or someone listens to viewDidTouch().
class VELImageView : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString imageUrl READ imageUrl WRITE setImageUrl NOTIFY imageUrlChanged)
    Q_PROPERTY(QUrl placeholder READ placeholder WRITE setPlaceholder NOTIFY placeholderChanged)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged)
    Q_PROPERTY(bool fading READ isFading NOTIFY fadingChanged)
    Q_PROPERTY(QSize imageSize READ imageSize NOTIFY imageChanged)
    // A picture in memory in place of one from a URL (a null one changes nothing).
    Q_PROPERTY(QImage image READ image WRITE showImage NOTIFY imageChanged)
    // Corners rounded to this radius in item points (0: square).
    Q_PROPERTY(
            qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
    Q_PROPERTY(bool hasShadowWhenTouch READ hasShadowWhenTouch WRITE setHasShadowWhenTouch NOTIFY
                       hasShadowWhenTouchChanged)
    Q_PROPERTY(QColor highlightColor READ highlightColor WRITE setHighlightColor NOTIFY
                       highlightColorChanged)
    Q_PROPERTY(bool shadowShown READ isShadowShown NOTIFY shadowShownChanged)

public:
    enum FillMode { Stretch, PreserveAspectFit, PreserveAspectCrop };
    Q_ENUM(FillMode)

    static constexpr int kFadeMilliseconds = 400;
    static constexpr qreal kFadeStartOpacity = 0.1;

    explicit VELImageView(QQuickItem *parent = nullptr);

    QString imageUrl() const { return m_imageUrl; }
    // An empty URL changes nothing.
    void setImageUrl(const QString &url);
    QUrl placeholder() const { return m_placeholder; }
    void setPlaceholder(const QUrl &source);
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    void showImage(const QImage &image)
    {
        if (!image.isNull())
            setImage(image);
    }
    QSize imageSize() const { return m_image.size(); }
    bool isLoaded() const { return m_loaded; }
    bool isFading() const;

    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    bool hasShadowWhenTouch() const { return m_hasShadowWhenTouch; }
    void setHasShadowWhenTouch(bool on);
    QColor highlightColor() const { return m_highlightColor; }
    void setHighlightColor(const QColor &color);
    bool isShadowShown() const { return m_shadowShown; }

    // The touch sequence, as the pointer events drive it (and tests and QML may too).
    Q_INVOKABLE void touchBegan();
    Q_INVOKABLE void touchCancelled();
    // `tapCount` is 1 for a single tap, 2 for the second tap of a double tap.
    Q_INVOKABLE void touchEnded(int tapCount = 1);

signals:
    void imageUrlChanged();
    void placeholderChanged();
    void fillModeChanged();
    void loadedChanged();
    void fadingChanged();
    void imageChanged();
    void hasShadowWhenTouchChanged();
    void cornerRadiusChanged();
    void highlightColorChanged();
    void shadowShownChanged();
    // A single tap on the loaded picture.
    void viewDidTouch();

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *) override;
    void componentComplete() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    void arrived(const QString &url, const QImage &image, VELImageLoader::Source source);
    QImage placeholderImage();
    void showPlaceholder();
    void fadeIn();
    void setShadowShown(bool shown);
    bool wantsTouches() const;

    QString m_imageUrl;
    QUrl m_placeholder;
    QImage m_placeholderImage; // resolved once per placeholder
    FillMode m_fillMode = PreserveAspectCrop;
    qreal m_cornerRadius = 0;
    QImage m_image;
    bool m_loaded = false;
    bool m_textureDirty = false;
    QPropertyAnimation m_fade;

    bool m_hasShadowWhenTouch = false;
    QColor m_highlightColor = QColor(0, 0, 0, 77);
    bool m_shadowShown = false;
    int m_tapCount = 0;
};
