#pragma once

#include <QQuickItem>
#include <QTest>

#include <functional>

// The first item under `root` (itself included) that matches, searched through the visual tree:
// the screens a stack view makes have no object parent to search through.
inline QQuickItem *findItem(QQuickItem *root, const std::function<bool(QQuickItem *)> &matches)
{
    if (!root || matches(root))
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, matches))
            return found;
    }
    return nullptr;
}

inline QQuickItem *findItemNamed(QQuickItem *root, const QString &objectName)
{
    return findItem(root,
                    [&objectName](QQuickItem *item) { return item->objectName() == objectName; });
}

// The frame (navigation bar and view) that draws the screen in a navigation stack.
inline QQuickItem *screenFrame(QQuickItem *root, const QObject *screen)
{
    return findItem(root, [screen](QQuickItem *item) {
        return item->property("canGoBack").isValid()
                && item->property("controller").value<QObject *>() == screen;
    });
}

// A visible button that reads `text`, or else a visible picture whose source ends with `image`
// (the buttons of a navigation bar).
inline QQuickItem *findBarItem(QQuickItem *root, const QString &text, const QString &image)
{
    const QList<QQuickItem *> items = root->findChildren<QQuickItem *>();
    for (QQuickItem *candidate : items) {
        if (!candidate->isVisible())
            continue;
        if (!text.isEmpty() && candidate->property("text").toString() == text
            && candidate->inherits("QQuickAbstractButton"))
            return candidate;
        if (!image.isEmpty() && candidate->property("source").toUrl().toString().endsWith(image))
            return candidate;
    }
    return nullptr;
}

// A real mouse click in the middle of the item.
inline void clickCentre(QWindow *window, const QQuickItem *item)
{
    const QPointF centre(item->width() / 2, item->height() / 2);
    QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(centre).toPoint());
}
