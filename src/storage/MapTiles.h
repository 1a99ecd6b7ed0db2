#pragma once

#include "VELImageCache.h"
#include "VELImageLoader.h"

#include <QString>

// The map's tiles: the tile server's URL template ("{z}", "{x}", "{y}", and "{s}" for servers
// spread over a, b and c), the attribution its tiles must carry, and a cache and loader of their
// own. By default the service's own tiles; the launch options may name any standard tile server
// and its attribution. Main thread.
class MapTiles
{
public:
    static constexpr qsizetype kMemoryKilobytes = 24 * 1024;
    static constexpr qint64 kDiskLimit = 60 * 1024 * 1024;

    static MapTiles &sharedInstance();
    MapTiles();

    QString urlTemplate() const;
    // An empty template goes back to the default; one not on http or https is refused (false),
    // and the default stays.
    bool setUrlTemplate(const QString &urlTemplate);
    QString attribution() const;
    void setAttribution(const QString &attribution) { m_attribution = attribution; }
    QString tileUrl(int zoom, int x, int y) const;

    VELImageCache &cache() { return m_cache; }
    VELImageLoader &loader() { return m_loader; }

    // Tiles that maps keep for drawing count against the tiles' memory budget: `kilobytes` more
    // (or, negative, fewer) are held outside the cache.
    void holdOutsideCache(qsizetype kilobytes);
    qsizetype heldOutsideCache() const { return m_held; }

private:
    qsizetype m_held = 0;
    QString m_urlTemplate;
    QString m_attribution;
    VELImageCache m_cache;
    VELImageLoader m_loader;
};
