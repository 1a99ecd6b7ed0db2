#pragma once

// Readies Qt WebEngine for the views that show web pages. Call it once, before the
// QGuiApplication is made; programs that call it link velari_webengine. The engine itself is
// loaded with the first web view.
namespace WebEngineSetup {

void initialize();

} // namespace WebEngineSetup
