/*
 * Opens the application's software-centre page by handing an appstream URL to SystemHandoff.
 */
#include "StoreReview.h"

#include "SystemHandoff.h"

#include <QUrl>

QString StoreReview::appId()
{
    return QStringLiteral("com.velari.events");
}

bool StoreReview::open()
{
    return SystemHandoff::openUrl(QUrl(QStringLiteral("appstream://") + appId()));
}
