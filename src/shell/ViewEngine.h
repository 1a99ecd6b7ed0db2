#pragma once

class QQmlApplicationEngine;
class QQmlEngine;

namespace ViewEngine {

// Readies an engine for the views: our modules at the root of the resources, the skin's pictures,
// and no network access of its own.
void prepare(QQmlEngine &engine);

// Tears the engine's windows down once their web views are quiet: a web view destroyed while a
// load is pending takes the process with it. Pending loads are stopped, loads under way get a
// moment to finish.
void settleWebViews(QQmlApplicationEngine &engine);

} // namespace ViewEngine
