#include "WebEngineSetup.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QQuickWindow>

#include <unistd.h>

namespace {

// The switches' names in a command line as Qt reads it from the environment: split at spaces
// outside double quotes, quotes removed; one dash or two, a value after "=" dropped.
QByteArrayList switchNames(const QByteArray &line)
{
    QByteArrayList words{ QByteArray() };
    bool quoted = false;
    for (const char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ' ' && !quoted)
            words << QByteArray();
        else
            words.last() += c;
    }
    QByteArrayList names;
    for (const QByteArray &word : std::as_const(words))
        if (word.startsWith('-'))
            names << word.mid(word.startsWith("--") ? 2 : 1).split('=').constFirst();
    return names;
}

} // namespace

QByteArray WebEngineSetup::chromiumFlags(const QByteArray &given, bool sandboxOff)
{
    const QByteArrayList names = switchNames(given);
    QByteArray flags = given;
    const auto add = [&](const QByteArray &name, const QByteArray &value) {
        if (!names.contains(name))
            flags.append(flags.isEmpty() ? "" : " ").append("--" + name + value);
    };
    // Our pages are small and all our own (descriptions, the service's pages): one renderer
    // process holds them all, where one each cost some 10 MB a page.
    add("renderer-process-limit", "=1");
    // The zygotes are there to start sandboxed renderers; without a sandbox they only hold some
    // 20 MB for the rest of the run. Chromium takes --no-zygote only with --no-sandbox.
    if (sandboxOff || names.contains("no-sandbox"))
        add("no-zygote", {});
    return flags;
}

void WebEngineSetup::initialize()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Chromium's sandbox will not start for root (containers, CI); everyone else keeps it.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", QByteArrayLiteral("1"));
    // Qt turns the sandbox off for this variable, whatever its value.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            chromiumFlags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"),
                          qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")));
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
