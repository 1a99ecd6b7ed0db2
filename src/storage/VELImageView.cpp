/*
 * A Qt Quick item that shows a picture by URL, a placeholder until it arrives, and a highlight
 * while pressed. setImageUrl resets to the placeholder, tries the shared memory cache
 * synchronously, then asks the shared loader; arrived accepts an answer only if the URL still
 * matches. updatePaintNode turns the picture, fill mode and corner radius into scene-graph nodes,
 * and m_textureDirty marks when a new texture must be built. Mouse presses, double clicks,
 * releases and ungrabs become touchBegan, touchEnded and touchCancelled, which drive the highlight
 * and the viewDidTouch signal.
 */
#include "VELImageView.h"

#include "VELImageCache.h"
#include "VELImageLoader.h"

#include <QMetaMethod>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>

VELImageView::VELImageView(QQuickItem *parent) : QQuickItem(parent), m_fade(this, "opacity")
{
    setFlag(ItemHasContents);
    setAcceptedMouseButtons(Qt::LeftButton);
    // The animation drives this item's own opacity; its state changes feed fadingChanged, which
    // isFading reports.
    m_fade.setDuration(kFadeMilliseconds);
    m_fade.setStartValue(kFadeStartOpacity);
    m_fade.setEndValue(1.0);
    connect(&m_fade, &QAbstractAnimation::stateChanged, this, &VELImageView::fadingChanged);
}

void VELImageView::setImageUrl(const QString &url)
{
    // Setting the same URL keeps the current picture and any lookup still pending.
    if (url == m_imageUrl)
        return;
    // A new picture, or none, starts from the placeholder: a reused row never shows the picture
    // of the row it showed before.
    showPlaceholder();
    m_imageUrl = url;
    emit imageUrlChanged();
    if (url.isEmpty())
        return;
    // A memory hit is shown at once, without a fade and without going through the loader.
    const QImage cached = VELImageCache::sharedInstance().image(url);
    if (!cached.isNull()) {
        setImage(cached);
        return;
    }
    // The ticket is not kept; an answer for an earlier URL is filtered out in arrived, and the
    // QPointer covers a view destroyed in the meantime.
    QPointer<VELImageView> view(this);
    VELImageLoader::sharedInstance().load(
            url, [view, url](const QImage &image, VELImageLoader::Source source) {
                if (view)
                    view->arrived(url, image, source);
            });
}

void VELImageView::arrived(const QString &url, const QImage &image, VELImageLoader::Source source)
{
    if (url != m_imageUrl)
        return; // an answer for a picture this view no longer shows
    // A null image leaves the placeholder shown and m_loaded false.
    if (!image.isNull())
        setImage(image);
    // Only what came over the network fades in; a cached picture is simply there.
    if (source == VELImageLoader::Source::Network)
        fadeIn();
}

void VELImageView::fadeIn()
{
    // Stopping first makes a fade already running restart from the start value instead of
    // continuing.
    m_fade.stop();
    setOpacity(kFadeStartOpacity);
    m_fade.start();
}

bool VELImageView::isFading() const
{
    return m_fade.state() == QAbstractAnimation::Running;
}

void VELImageView::setPlaceholder(const QUrl &source)
{
    if (source == m_placeholder)
        return;
    m_placeholder = source;
    // Cleared so placeholderImage loads the new source; it is shown only while no picture is
    // loaded.
    m_placeholderImage = QImage();
    emit placeholderChanged();
    if (!m_loaded)
        showPlaceholder();
}

QImage VELImageView::placeholderImage()
{
    // A loaded placeholder is reused; a null result, as before the engine is known, is not kept
    // and is tried again on the next call.
    if (!m_placeholderImage.isNull() || m_placeholder.isEmpty())
        return m_placeholderImage;
    if (m_placeholder.scheme() == QLatin1String("image")) {
        // A picture of one of the engine's image providers ("image://skin/<key>"); before the
        // engine is known there is none yet, and it is asked again later.
        QQmlEngine *engine = qmlEngine(this);
        auto *provider = engine
                ? dynamic_cast<QQuickImageProvider *>(engine->imageProvider(m_placeholder.host()))
                : nullptr;
        QSize size;
        if (provider)
            m_placeholderImage
                    = provider->requestImage(m_placeholder.path().mid(1), &size, QSize());
        return m_placeholderImage;
    }
    // "qrc:/a/b.png" becomes ":/a/b.png"; other URLs go through toLocalFile, which is empty for
    // anything but local files, leaving the image null.
    const QString path = m_placeholder.scheme() == QLatin1String("qrc")
            ? QLatin1Char(':') + m_placeholder.path()
            : m_placeholder.toLocalFile();
    if (!path.isEmpty())
        m_placeholderImage = QImage(path);
    return m_placeholderImage;
}

void VELImageView::showPlaceholder()
{
    // Back on the placeholder the highlight goes off and m_loaded turns false, so touches neither
    // highlight nor emit viewDidTouch.
    setShadowShown(false);
    if (m_loaded) {
        m_loaded = false;
        emit loadedChanged();
    }
    m_image = placeholderImage();
    m_textureDirty = true;
    emit imageChanged();
    update();
}

void VELImageView::componentComplete()
{
    QQuickItem::componentComplete();
    // The engine is known for certain only now.
    if (!m_loaded && m_image.isNull())
        showPlaceholder();
}

void VELImageView::setFillMode(FillMode mode)
{
    if (mode == m_fillMode)
        return;
    m_fillMode = mode;
    emit fillModeChanged();
    update();
}

void VELImageView::setCornerRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_cornerRadius))
        return;
    m_cornerRadius = radius;
    // The radius is baked into the texture, so a new one must be built.
    m_textureDirty = true;
    emit cornerRadiusChanged();
    update();
}

void VELImageView::setImage(const QImage &image)
{
    m_image = image;
    m_textureDirty = true;
    if (!m_loaded) {
        m_loaded = true;
        emit loadedChanged();
    }
    emit imageChanged();
    update();
}

void VELImageView::setHasShadowWhenTouch(bool on)
{
    if (on == m_hasShadowWhenTouch)
        return;
    m_hasShadowWhenTouch = on;
    // Turning the option off also hides a highlight already shown.
    if (!on)
        setShadowShown(false);
    emit hasShadowWhenTouchChanged();
}

void VELImageView::setHighlightColor(const QColor &color)
{
    if (color == m_highlightColor)
        return;
    m_highlightColor = color;
    emit highlightColorChanged();
    // The colour only affects drawing while the highlight is shown.
    if (m_shadowShown)
        update();
}

void VELImageView::setShadowShown(bool shown)
{
    if (shown == m_shadowShown)
        return;
    m_shadowShown = shown;
    emit shadowShownChanged();
    update();
}

void VELImageView::touchBegan()
{
    // No highlight appears over the placeholder.
    if (m_loaded && m_hasShadowWhenTouch)
        setShadowShown(true);
}

void VELImageView::touchCancelled()
{
    setShadowShown(false);
}

void VELImageView::touchEnded(int tapCount)
{
    setShadowShown(false);
    // A double tap reaches here with 2 and emits nothing, and neither does a tap before the
    // picture has loaded.
    if (tapCount == 1 && m_loaded)
        emit viewDidTouch();
}

bool VELImageView::wantsTouches() const
{
    // When neither applies, presses are ignored so they go on to the items beneath.
    return m_hasShadowWhenTouch
            || isSignalConnected(QMetaMethod::fromSignal(&VELImageView::viewDidTouch));
}

void VELImageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !wantsTouches()) {
        event->ignore();
        return;
    }
    m_tapCount = 1;
    touchBegan();
}

void VELImageView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !wantsTouches()) {
        event->ignore();
        return;
    }
    // Comes with the second press of a double tap.
    m_tapCount = 2;
}

void VELImageView::mouseReleaseEvent(QMouseEvent *event)
{
    // A release with no accepted press before it is passed on.
    if (m_tapCount == 0) {
        event->ignore();
        return;
    }
    const int tapCount = std::exchange(m_tapCount, 0);
    touchEnded(tapCount);
}

void VELImageView::mouseUngrabEvent()
{
    // A list that starts dragging takes the touch away.
    if (std::exchange(m_tapCount, 0) != 0)
        touchCancelled();
}

namespace {

// The part of the picture that shows, with its corners cut round (transparent outside).
QImage roundedCorners(const QImage &image, const QRectF &shown, qreal radius)
{
    // The copy has the picture's full size; shown is in picture pixels, the same rect later used
    // as the node's source.
    QImage rounded(image.size(), QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(shown, radius, radius);
    painter.setClipPath(path);
    // Pixels outside the rounded rect stay transparent; the source rect crops most of them away
    // anyway.
    painter.drawImage(0, 0, image);
    return rounded;
}

// The picture and, while touched, the highlight laid over it.
struct PictureNode : QSGNode
{
    QSGImageNode *picture = nullptr;
    QSGRectangleNode *shadow = nullptr;
};

} // namespace

QSGNode *VELImageView::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<PictureNode *>(old);
    // With nothing to draw, or a zero size, the node and its children are deleted and the item
    // draws nothing.
    if ((m_image.isNull() && !m_shadowShown) || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (!node)
        node = new PictureNode;
    // A highlight without a picture keeps the node for the highlight alone.
    if (m_image.isNull()) {
        delete node->picture;
        node->picture = nullptr;
    } else {
        if (!node->picture) {
            node->picture = window()->createImageNode();
            // The node owns its texture, and a new node has none yet, hence the dirty mark below.
            node->picture->setOwnsTexture(true);
            node->prependChildNode(node->picture);
            m_textureDirty = true;
        }
        QSGImageNode *picture = node->picture;
        picture->setFiltering(QSGTexture::Linear);
        const QSizeF box = size();
        const QSizeF pictureSize = m_image.size();
        QRectF target(QPointF(0, 0), box);
        QRectF source(QPointF(0, 0), pictureSize);
        if (m_fillMode == PreserveAspectFit) {
            // Box 200×100 and picture 400×400: fitted is 100×100, placed at (50, 0).
            const QSizeF fitted = pictureSize.scaled(box, Qt::KeepAspectRatio);
            target = QRectF(QPointF((box.width() - fitted.width()) / 2,
                                    (box.height() - fitted.height()) / 2),
                            fitted);
        } else if (m_fillMode == PreserveAspectCrop) {
            // Box 200×100 and picture 400×400: the box scaled into the picture is 400×200, so the
            // source is the band from (0, 100). Stretch keeps both full rects.
            const QSizeF cropped = box.scaled(pictureSize, Qt::KeepAspectRatio);
            source = QRectF(QPointF((pictureSize.width() - cropped.width()) / 2,
                                    (pictureSize.height() - cropped.height()) / 2),
                            cropped);
        }
        if (m_textureDirty) {
            picture->setTexture(window()->createTextureFromImage(
                    m_cornerRadius > 0 ? roundedCorners(
                            m_image, source, m_cornerRadius * source.width() / target.width())
                                       : m_image));
            m_textureDirty = false;
        }
        picture->setRect(target);
        picture->setSourceRect(source);
    }
    if (!m_shadowShown) {
        delete node->shadow;
        node->shadow = nullptr;
    } else {
        if (!node->shadow) {
            node->shadow = window()->createRectangleNode();
            // Appended after the prepended picture, so the highlight draws over it.
            node->appendChildNode(node->shadow);
        }
        // The highlight covers the whole item, including the margins of a fitted picture.
        node->shadow->setRect(QRectF(QPointF(0, 0), size()));
        node->shadow->setColor(m_highlightColor);
    }
    return node;
}
