#pragma once

#include <QQuickAsyncImageProvider>

// "image://maptile/Z/X/Y": the tile from the map's cache, its disk or its server, delivered when
// it is there (a failed tile comes back empty and is asked for again when shown again).
class MapTileImageProvider : public QQuickAsyncImageProvider
{
public:
    QQuickImageResponse *requestImageResponse(const QString &id,
                                              const QSize &requestedSize) override;
};
