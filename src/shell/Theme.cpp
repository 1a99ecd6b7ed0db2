/*
 * Looks up colours, fonts and picture sizes in the current skin. When there is no skin or no
 * entry, it falls back to black, the default font or an empty size.
 */
#include "Theme.h"

#include "EVBaseViewController.h"
#include "theme/VELSkin.h"

QColor Theme::color(const QString &key) const
{
    VELSkin *skin = EVBaseViewController::skin();
    return skin ? skin->colorWithKey(key).value_or(QColor(Qt::black)) : QColor(Qt::black);
}

QFont Theme::font(const QString &key) const
{
    VELSkin *skin = EVBaseViewController::skin();
    return skin ? skin->fontWithKey(key).value_or(QFont()) : QFont();
}

QSizeF Theme::pictureSize(const QString &key)
{
    VELSkin *skin = EVBaseViewController::skin();
    const QImage image = skin ? skin->imageWithKey(key) : QImage();
    return image.deviceIndependentSize();
}
