#include "WebEngineSetup.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QQuickWindow>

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
    // Our pages are small and mostly our own (the service's pages): one renderer
    // process holds them all, where one each cost some 10 MB a page. A limit already given wins.
    // The zygotes stay, sandbox or not: without them an event screen opened after the last one
    // closed waits some 35 ms more for its renderer, for some 20 MB less.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--renderer-process-limit"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                flags.append(flags.isEmpty() ? "" : " ").append("--renderer-process-limit=1"));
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
