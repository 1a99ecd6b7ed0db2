/*
 * Loads the camera plugin on the first availability question and asks it whether a video input
 * exists.
 */
#include "CameraDevices.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPluginLoader>

Q_LOGGING_CATEGORY(lcCamera, "velari.camera")

bool CameraDevices::available()
{
    // The function-local static runs this lambda on the first call only. A failed load stays null,
    // so the warning is logged once and every later call returns false.
    static CameraDevices *const devices = [] {
        // Beside the programs' directory, as installed and in the build tree alike.
        QPluginLoader loader(QCoreApplication::applicationDirPath()
                             + QStringLiteral("/" VELARI_PLUGINS_FROM_BINARIES "/velari_camera"));
        auto *found = qobject_cast<CameraDevices *>(loader.instance());
        if (!found)
            qCWarning(lcCamera) << "No camera plugin:" << loader.errorString();
        return found;
    }();
    return devices && devices->hasVideoInput();
}
