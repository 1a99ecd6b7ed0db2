#include "MapTiles.h"

#include "VELFileCache.h"

#include "api/VELHosts.h"
#include "platform/SharedInstances.h"

#include <QUrl>

#include <cstdlib>

MapTiles &MapTiles::sharedInstance()
{
    return SharedInstance<MapTiles>::get();
}

MapTiles::MapTiles()
    : m_cache(kMemoryKilobytes, kDiskLimit, VELFileCache::mapTilesPath(),
              VELImageDecoder::kTileBound),
      m_loader(m_cache, true)
{ }

void MapTiles::holdOutsideCache(qsizetype kilobytes)
{
    m_held = std::max<qsizetype>(0, m_held + kilobytes);
    m_cache.setMemoryHeldElsewhere(m_held);
}

QString MapTiles::urlTemplate() const
{
    if (!m_urlTemplate.isEmpty())
        return m_urlTemplate;
    return VELHosts::apiBaseUrlString(false) + QStringLiteral("/tiles/{z}/{x}/{y}.png");
}

bool MapTiles::setUrlTemplate(const QString &urlTemplate)
{
    // Tiles come from tile servers, never from local files or other schemes.
    // (Read from the text: a template's braces make it no valid URL yet.)
    if (!urlTemplate.isEmpty() && !urlTemplate.startsWith(u"http://", Qt::CaseInsensitive)
        && !urlTemplate.startsWith(u"https://", Qt::CaseInsensitive)) {
        m_urlTemplate.clear();
        return false;
    }
    m_urlTemplate = urlTemplate;
    return true;
}

QString MapTiles::attribution() const
{
    if (!m_attribution.isEmpty())
        return m_attribution;
    if (m_urlTemplate.isEmpty())
        return QStringLiteral("© Velari");
    // OpenStreetMap's servers and its national mirrors ask for the same credit.
    const QString host = QUrl(tileUrl(0, 0, 0)).host();
    if (host.contains(QLatin1String("openstreetmap.")))
        return QStringLiteral("© OpenStreetMap contributors");
    // Unknown terms: at least name whose tiles these are.
    return QStringLiteral("Tiles: %1").arg(host);
}

QString MapTiles::tileUrl(int zoom, int x, int y) const
{
    QString url = urlTemplate();
    url.replace(QLatin1String("{z}"), QString::number(zoom));
    url.replace(QLatin1String("{x}"), QString::number(x));
    url.replace(QLatin1String("{y}"), QString::number(y));
    // Servers spread over a, b and c: a tile keeps its server, so it is cached once.
    url.replace(QLatin1String("{s}"), QString(QChar(u'a' + (std::abs(x) + std::abs(y)) % 3)));
    // Standard resolution only.
    url.replace(QLatin1String("{r}"), QString());
    return url;
}
