#pragma once

class QQmlEngine;

namespace ViewEngine {

// Readies an engine for the views: our modules at the root of the resources, the skin's pictures,
// and no network access of its own.
void prepare(QQmlEngine &engine);

} // namespace ViewEngine
