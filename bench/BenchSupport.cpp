#include "BenchSupport.h"

#include "platform/Reachability.h"
#include "shell/EVBaseViewController.h"
#include "shell/NavigationController.h"
#include "shell/ViewEngine.h"
#include "theme/VELSkin.h"

#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace Bench {

void drawOffscreenUnlessTold()
{
    // Only when unset, so a platform named in the environment still wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

ServiceSession::ServiceSession()
{
    if (!m_service.start())
        qFatal("the stand-in did not start: %s", qPrintable(m_service.errorOutput()));
    prepareClient(m_service);
}

void prepareClient(const StandIn &service)
{
    service.configureClient();
    // Static so the pointer handed to setSkin stays valid for the whole process.
    static VELDefaultSkin skin;
    EVBaseViewController::setSkin(&skin);
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
}

bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    // An already-met condition returns without entering the loop.
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    // Polls every 5 ms, and the single shot ends the loop at the timeout. The last done() answers
    // either way.
    poll.start(5);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double median(QList<double> values)
{
    return percentile(std::move(values), 0.5);
}

double percentile(QList<double> values, double fraction)
{
    if (values.isEmpty())
        qFatal("no values to read");
    std::sort(values.begin(), values.end());
    // Takes index floor(size × fraction), capped at the last element. For 10 values, 0.5 gives
    // index 5, and 0.95 gives index 9.
    return values.at(std::min(values.size() - 1, qsizetype(double(values.size()) * fraction)));
}

StackWindow::StackWindow(NavigationController *navigation)
{
    ViewEngine::prepare(*m_view.engine());
    m_view.resize(kWindowSize);
    QQmlComponent component(m_view.engine(),
                            QUrl(QStringLiteral("qrc:/Velari/Shell/NavigationStack.qml")));
    m_stack = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            { { QStringLiteral("navigation"), QVariant::fromValue(navigation) } }));
    if (!m_stack)
        qFatal("%s", qPrintable(component.errorString()));
    // The QObject parent ties the stack's lifetime to the view, and the item parent places it in
    // the scene.
    m_stack->setParent(&m_view);
    m_stack->setParentItem(m_view.contentItem());
    m_stack->setSize(kWindowSize);
    m_view.show();
    if (!QTest::qWaitForWindowExposed(&m_view))
        qFatal("the window did not show");
}

} // namespace Bench
