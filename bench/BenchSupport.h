#pragma once

#include "StandIn.h"
#include "TestHome.h"

#include <QList>
#include <QQuickView>
#include <QSize>

#include <functional>

class NavigationController;

namespace Bench {

inline constexpr QSize kWindowSize(320, 568);

// Where no platform is named, windows draw offscreen. Before the application object.
void drawOffscreenUnlessTold();

// The client pointed at the stand-in as the application is: the default skin, Wi-Fi reachability.
void prepareClient(const StandIn &service);

// A fresh application home with the stand-in on it and the client prepared for it; fatal when
// the stand-in does not start.
class ServiceSession
{
public:
    ServiceSession();
    const StandIn &service() const { return m_service; }

private:
    TestHome m_home;
    StandIn m_service;
};

// Runs the event loop until `done` holds or `timeoutMs` pass; whether it held. Unlike QTest's
// waits it never sleeps between events, so work that goes back and forth through the event loop
// many times (the web engine's browser side lives on it) is not slowed by the waiting.
bool runUntil(const std::function<bool()> &done, int timeoutMs);
// Runs the event loop for `ms`.
void runFor(int ms);

double median(QList<double> values);
// The value below which `fraction` of the values lie.
double percentile(QList<double> values, double fraction);

// A phone-sized window showing a navigation stack as the tabs do. Fatal when it cannot show.
class StackWindow
{
public:
    explicit StackWindow(NavigationController *navigation);

    QQuickView &view() { return m_view; }
    QQuickItem *stack() const { return m_stack; }

private:
    QQuickView m_view;
    QQuickItem *m_stack = nullptr;
};

} // namespace Bench
