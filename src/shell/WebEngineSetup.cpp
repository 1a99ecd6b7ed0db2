#include "WebEngineSetup.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QQuickWindow>

#include <algorithm>

#include <unistd.h>

void WebEngineSetup::initialize()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Chromium's sandbox will not start for root (containers, CI); everyone else keeps it.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", QByteArrayLiteral("1"));
    QByteArrayList flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").split(' ');
    flags.removeAll(QByteArray());
    const auto given = [&flags](QByteArrayView name) {
        return std::any_of(flags.cbegin(), flags.cend(), [name](const QByteArray &flag) {
            return flag == name || flag.startsWith(name.toByteArray() + '=');
        });
    };
    // Our pages are small and all our own (descriptions, the service's pages): one renderer
    // process holds them all, where one each cost some 10 MB a page. A limit already given wins.
    if (!given("--renderer-process-limit"))
        flags << QByteArrayLiteral("--renderer-process-limit=1");
    // The zygotes are there to start sandboxed renderers; without a sandbox they only hold some
    // 40 MB for as long as the application runs, and the one renderer starts as fast without.
    if ((qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") || given("--no-sandbox"))
        && !given("--no-zygote"))
        flags << QByteArrayLiteral("--no-zygote");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.join(' '));
    // What the engine's own initialize() does, without linking the engine into every program:
    // its library is large enough to cost a start tens of milliseconds of loading. Its views
    // draw through OpenGL unless another hardware interface was chosen.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    switch (QQuickWindow::graphicsApi()) {
    case QSGRendererInterface::OpenGL:
    case QSGRendererInterface::Vulkan:
    case QSGRendererInterface::Metal:
    case QSGRendererInterface::Direct3D11: break;
    default: QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    }
}
