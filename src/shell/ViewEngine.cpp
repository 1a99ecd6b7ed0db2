#include "ViewEngine.h"

#include "LocalOnlyNetworkAccess.h"
#include "SkinImageProvider.h"

#include <QQmlEngine>

void ViewEngine::prepare(QQmlEngine &engine)
{
    static LocalOnlyNetworkAccess localOnly; // outlives every engine
    engine.setNetworkAccessManagerFactory(&localOnly);
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.addImageProvider(QStringLiteral("skin"), new SkinImageProvider);
}
