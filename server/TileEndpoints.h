#pragma once

#include "ServiceReply.h"

#include <QImage>
#include <QString>

class Router;
class ServiceDatabase;
struct ServiceRequest;

// Map tiles of the sample cities for the standard XYZ scheme ("/tiles/Z/X/Y.png", 256 pixels):
// land, lakes and rivers, a street grid from zoom 12 and the districts' names from zoom 11, the
// same for the same tile on every run (they are drawn from the world coordinates alone, and kept
// under the data directory once drawn).
class TileEndpoints
{
public:
    static constexpr int kTileSize = 256;
    static constexpr int kMaximumZoom = 18;

    TileEndpoints(const ServiceDatabase &database, const QString &directory);
    void addRoutes(Router &router);

    // The tile's picture (no disk involved).
    QImage draw(int zoom, int x, int y) const;

private:
    ServiceReply tile(const ServiceRequest &request);

    const ServiceDatabase &m_database;
    QString m_directory;
};
