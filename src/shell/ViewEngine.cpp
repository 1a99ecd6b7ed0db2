#include "ViewEngine.h"

#include "LocalOnlyNetworkAccess.h"
#include "QrCodeImageProvider.h"
#include "SkinImageProvider.h"

#include "storage/CachedPictureProvider.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

#include <algorithm>

void ViewEngine::prepare(QQmlEngine &engine)
{
    // The views import the Basic style; controls made by Qt itself, such as the file dialog's,
    // take it too instead of whichever style the desktop would choose. The style is the
    // process's and fixed from the first import of the Controls, so it is set once.
    static const bool styled = [] {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        return true;
    }();
    Q_UNUSED(styled);
    static LocalOnlyNetworkAccess localOnly; // outlives every engine
    engine.setNetworkAccessManagerFactory(&localOnly);
    engine.addImportPath(QStringLiteral("qrc:/"));
    // The modules loaded at run time: beside the program in the build tree (the engine looks
    // there by itself), under the library directory once installed.
    engine.addImportPath(QCoreApplication::applicationDirPath()
                         + QStringLiteral("/" VELARI_QML_FROM_BINARIES));
    engine.addImageProvider(QStringLiteral("skin"), new SkinImageProvider);
    engine.addImageProvider(QStringLiteral("qrcode"), new QrCodeImageProvider);
    engine.addImageProvider(CachedPictureProvider::kName, new CachedPictureProvider);
}

namespace {

void stopWebViews(QQuickItem *item)
{
    if (item->inherits("QQuickWebEngineView"))
        QMetaObject::invokeMethod(item, "stop");
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        stopWebViews(child);
}

bool anyWebViewLoading(const QQuickItem *item)
{
    if (item->inherits("QQuickWebEngineView") && item->property("loading").toBool())
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.begin(), children.end(),
                       [](const QQuickItem *child) { return anyWebViewLoading(child); });
}

bool anyWebViewLoading(const QQmlApplicationEngine &engine)
{
    const QList<QObject *> roots = engine.rootObjects();
    return std::any_of(roots.begin(), roots.end(), [](QObject *root) {
        auto *window = qobject_cast<QQuickWindow *>(root);
        return window && anyWebViewLoading(window->contentItem());
    });
}

} // namespace

void ViewEngine::settleWebViews(QQmlApplicationEngine &engine)
{
    // Pages that have not started yet are called off; those under way may finish.
    for (QObject *root : engine.rootObjects())
        if (auto *window = qobject_cast<QQuickWindow *>(root))
            stopWebViews(window->contentItem());
    const QDeadlineTimer deadline(2000);
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    while (anyWebViewLoading(engine) && !deadline.hasExpired());
    qDeleteAll(engine.rootObjects());
}
