#pragma once

#include <QQuickItem>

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
