#pragma once

#include "shell/ViewEngine.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

// One QML view made with its initial properties and shown in a window of the given size, in an
// engine readied as the application's; the engine's warnings are collected. None when the view
// cannot be made or the window is not exposed.
inline QQuickItem *showView(QQuickView &window, const QUrl &source, const QVariantMap &properties,
                            QList<QQmlError> &warnings, QSize size = QSize(320, 480))
{
    ViewEngine::prepare(*window.engine());
    QObject::connect(window.engine(), &QQmlEngine::warnings, window.engine(),
                     [&warnings](const QList<QQmlError> &list) { warnings << list; });
    window.resize(size);
    QQmlComponent component(window.engine(), source);
    if (!component.isReady()) {
        qWarning("%s", qPrintable(component.errorString()));
        return nullptr;
    }
    auto *item = qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties));
    if (!item) {
        qWarning("%s", qPrintable(component.errorString()));
        return nullptr;
    }
    item->setParent(&window);
    item->setParentItem(window.contentItem());
    item->setSize(size);
    window.show();
    return QTest::qWaitForWindowExposed(&window) ? item : nullptr;
}
