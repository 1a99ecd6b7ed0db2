#include "MapTiles.h"

#include "VELFileCache.h"

#include "api/VELHosts.h"
#include "platform/SharedInstances.h"

#include <QUrl>

MapTiles &MapTiles::sharedInstance()
{
    return SharedInstance<MapTiles>::get();
}

MapTiles::MapTiles()
    : m_urlTemplate(qEnvironmentVariable("VELARI_MAP_TILES")),
      m_attribution(qEnvironmentVariable("VELARI_MAP_ATTRIBUTION")),
      m_cache(kMemoryKilobytes, kDiskLimit, VELFileCache::mapTilesPath()), m_loader(m_cache, true)
{ }

QString MapTiles::urlTemplate() const
{
    if (!m_urlTemplate.isEmpty())
        return m_urlTemplate;
    return VELHosts::apiBaseUrlString(false) + QStringLiteral("/tiles/{z}/{x}/{y}.png");
}

void MapTiles::setUrlTemplate(const QString &urlTemplate)
{
    m_urlTemplate = urlTemplate;
}

QString MapTiles::attribution() const
{
    if (!m_attribution.isEmpty())
        return m_attribution;
    if (QUrl(urlTemplate()).host().endsWith(QLatin1String("openstreetmap.org")))
        return QStringLiteral("© OpenStreetMap contributors");
    return m_urlTemplate.isEmpty() ? QStringLiteral("© Velari") : QString();
}

QString MapTiles::tileUrl(int zoom, int x, int y) const
{
    QString url = urlTemplate();
    url.replace(QLatin1String("{z}"), QString::number(zoom));
    url.replace(QLatin1String("{x}"), QString::number(x));
    url.replace(QLatin1String("{y}"), QString::number(y));
    return url;
}
