#pragma once

// Readies Qt WebEngine for the views that show web pages. Call it once, before the
// QGuiApplication is made; programs that call it link velari_webengine.
namespace WebEngineSetup {

void initialize();

} // namespace WebEngineSetup
