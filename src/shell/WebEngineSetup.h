#pragma once

#include <QByteArray>

// Readies Qt WebEngine for the views that show web pages. Call it once, before the
// QGuiApplication is made; programs that call it link velari_webengine. The engine itself is
// loaded with the first web view.
namespace WebEngineSetup {

void initialize();

// Chromium's flags as `given` (QTWEBENGINE_CHROMIUM_FLAGS) with ours after them: one renderer
// process, and, when the sandbox is off, no zygotes. A flag of ours already given is left as
// given. Setting the variable makes Qt ignore --webEngineArgs on the command line.
QByteArray chromiumFlags(const QByteArray &given, bool sandboxOff);

} // namespace WebEngineSetup
