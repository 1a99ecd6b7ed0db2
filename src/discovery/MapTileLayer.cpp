#include "MapTileLayer.h"

#include "MapTileModel.h"
#include "platform/WebMercator.h"
#include "storage/MapTiles.h"
#include "storage/VELImageCache.h"
#include "storage/VELImageLoader.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

namespace {

// The scene's side: one image node per tile, kept while its tile stays.
class TileNodes : public QSGNode
{
public:
    int zoom = -1;
    QHash<QPoint, QSGImageNode *> nodes;
};

} // namespace

MapTileLayer::MapTileLayer(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void MapTileLayer::setModel(MapTileModel *model)
{
    if (model == m_model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        // Rows change one by one as a pan hands them over; the layer looks once per frame. It
        // is marked for drawing now: marked while the frame polishes, it would ask for another.
        const auto changed = [this] {
            polish();
            update();
        };
        connect(m_model, &QAbstractItemModel::modelReset, this, changed);
        connect(m_model, &QAbstractItemModel::rowsInserted, this, changed);
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, changed);
        connect(m_model, &QAbstractItemModel::dataChanged, this, changed);
    }
    polish();
    update();
    emit modelChanged();
}

bool MapTileLayer::holds(QPoint tile) const
{
    return m_model && m_model->zoom() == m_zoom && m_images.contains(tile);
}

void MapTileLayer::updatePolish()
{
    const int zoom = m_model ? m_model->zoom() : -1;
    const QList<QPoint> tiles = m_model ? m_model->tiles() : QList<QPoint>();
    if (zoom != m_zoom) {
        m_zoom = zoom;
        m_images.clear();
        m_asked.clear();
        m_failed.clear();
    }
    const QSet<QPoint> wanted(tiles.cbegin(), tiles.cend());
    m_images.removeIf([&](const auto &entry) { return !wanted.contains(entry.key()); });
    m_failed.removeIf([&](QPoint tile) { return !wanted.contains(tile); });
    MapTiles &source = MapTiles::sharedInstance();
    const int count = 1 << std::max(zoom, 0);
    for (QPoint tile : tiles) {
        if (m_images.contains(tile) || m_asked.contains(tile) || m_failed.contains(tile))
            continue;
        const QString url = source.tileUrl(zoom, ((tile.x() % count) + count) % count, tile.y());
        const QImage held = source.cache().image(url);
        if (!held.isNull()) {
            m_images.insert(tile, held);
            continue;
        }
        m_asked.insert(tile);
        source.loader().load(url,
                             [self = QPointer<MapTileLayer>(this), zoom,
                              tile](const QImage &image, VELImageLoader::Source) {
                                 if (self)
                                     self->arrived(zoom, tile, image);
                             });
    }
    countMissing();
}

void MapTileLayer::arrived(int zoom, QPoint tile, const QImage &image)
{
    if (zoom != m_zoom || !m_asked.remove(tile))
        return;
    const QList<QPoint> tiles = m_model ? m_model->tiles() : QList<QPoint>();
    if (!tiles.contains(tile))
        return;
    if (image.isNull())
        m_failed.insert(tile);
    else
        m_images.insert(tile, image);
    countMissing();
    update();
}

void MapTileLayer::countMissing()
{
    const int missing = m_model ? int(m_model->tiles().size() - m_images.size()) : 0;
    if (missing == m_missing)
        return;
    m_missing = missing;
    emit missingCountChanged();
}

QSGNode *MapTileLayer::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *root = static_cast<TileNodes *>(old);
    if (!root)
        root = new TileNodes;
    if (root->zoom != m_zoom) {
        qDeleteAll(root->nodes);
        root->nodes.clear();
        root->zoom = m_zoom;
    }
    for (auto it = root->nodes.begin(); it != root->nodes.end();) {
        if (m_images.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value();
        it = root->nodes.erase(it);
    }
    const QPoint origin = m_model ? m_model->origin() : QPoint();
    const int size = WebMercator::kTileSize;
    for (auto it = m_images.cbegin(); it != m_images.cend(); ++it) {
        QSGImageNode *&node = root->nodes[it.key()];
        if (!node) {
            node = window()->createImageNode();
            QSGTexture *texture = window()->createTextureFromImage(it.value());
            node->setTexture(texture);
            node->setSourceRect(QRectF(QPointF(0, 0), texture->textureSize()));
            node->setOwnsTexture(true);
            node->setFiltering(QSGTexture::Nearest);
            root->appendChildNode(node);
        }
        const QRectF rect(QPointF(it.key() - origin) * size, QSizeF(size, size));
        if (node->rect() != rect)
            node->setRect(rect);
    }
    return root;
}
