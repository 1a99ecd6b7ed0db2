#include "MapTileLayer.h"

#include "MapTileModel.h"
#include "platform/WebMercator.h"
#include "storage/MapTiles.h"
#include "storage/VELImageCache.h"
#include "storage/VELImageLoader.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <algorithm>

namespace {

// Zooms apart beyond which the earlier tiles are too coarse or too small to stand in.
constexpr int kPreviousReach = 3;

using Nodes = QHash<QPoint, QSGImageNode *>;

// The scene's side: one image node per tile, kept while its tile stays; the earlier zoom's
// beneath the current one's.
class TileNodes : public QSGNode
{
public:
    TileNodes()
    {
        appendChildNode(below);
        appendChildNode(above);
    }

    // Owned as children; so are the tiles' nodes under them.
    QSGNode *below = new QSGNode;
    QSGNode *above = new QSGNode;
    int zoom = -1;
    Nodes current;
    int previousZoom = -1;
    Nodes previous;
};

// The nodes follow the pictures: nodes of tiles gone are dropped, new tiles get one, each is
// placed where `rectOf` says.
template<typename RectOf>
void follow(QQuickWindow *window, QSGNode *parent, Nodes &nodes,
            const QHash<QPoint, QImage> &images, bool smooth, RectOf rectOf)
{
    for (auto it = nodes.begin(); it != nodes.end();) {
        if (images.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value(); // leaves its parent
        it = nodes.erase(it);
    }
    for (auto it = images.cbegin(); it != images.cend(); ++it) {
        QSGImageNode *&node = nodes[it.key()];
        if (!node) {
            node = window->createImageNode();
            QSGTexture *texture = window->createTextureFromImage(it.value());
            node->setTexture(texture);
            node->setSourceRect(QRectF(QPointF(0, 0), texture->textureSize()));
            node->setOwnsTexture(true);
            parent->appendChildNode(node);
        }
        const QRectF rect = rectOf(it.key());
        // Scaled tiles are smoothed; tiles at their size land on whole pixels.
        const QSGTexture::Filtering filtering = smooth || rect.width() != WebMercator::kTileSize
                ? QSGTexture::Linear
                : QSGTexture::Nearest;
        if (node->filtering() != filtering)
            node->setFiltering(filtering);
        if (node->rect() != rect)
            node->setRect(rect);
    }
}

qsizetype kilobytesOf(const QHash<QPoint, QImage> &images)
{
    qsizetype kilobytes = 0;
    for (const QImage &image : images)
        kilobytes += std::max<qsizetype>(1, image.sizeInBytes() / 1024);
    return kilobytes;
}

} // namespace

MapTileLayer::MapTileLayer(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    // Sharp unless told otherwise.
    setSmooth(false);
    connect(this, &QQuickItem::smoothChanged, this, &QQuickItem::update);
}

MapTileLayer::~MapTileLayer()
{
    giveUpAsked();
    MapTiles::sharedInstance().holdOutsideCache(-m_held);
}

void MapTileLayer::giveUpAsked()
{
    VELImageLoader &loader = MapTiles::sharedInstance().loader();
    for (const quint64 ticket : std::as_const(m_asked))
        loader.cancel(ticket);
    m_asked.clear();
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

void MapTileLayer::changeZoom(int zoom)
{
    giveUpAsked();
    m_failed.clear();
    // What was drawn stands in for the new zoom; with nothing drawn yet, what stood in before.
    if (!m_images.isEmpty())
        m_previous = { m_zoom, std::move(m_images) };
    if (zoom < 0 || std::abs(zoom - m_previous.zoom) > kPreviousReach)
        m_previous = {};
    m_images.clear();
    m_zoom = zoom;
}

void MapTileLayer::updatePolish()
{
    const int zoom = m_model ? m_model->zoom() : -1;
    const QList<QPoint> tiles = m_model ? m_model->tiles() : QList<QPoint>();
    if (zoom != m_zoom)
        changeZoom(zoom);
    const QSet<QPoint> wanted(tiles.cbegin(), tiles.cend());
    m_images.removeIf([&](const auto &entry) { return !wanted.contains(entry.key()); });
    m_failed.removeIf([&](QPoint tile) { return !wanted.contains(tile); });
    MapTiles &source = MapTiles::sharedInstance();
    // Tiles passed over before they came are not fetched for nothing.
    m_asked.removeIf([&](const auto &entry) {
        if (wanted.contains(entry.key()))
            return false;
        source.loader().cancel(entry.value());
        return true;
    });
    for (QPoint tile : tiles) {
        if (m_images.contains(tile) || m_asked.contains(tile) || m_failed.contains(tile))
            continue;
        const QPoint numbered = m_model->wrapped(tile);
        const QString url = source.tileUrl(zoom, numbered.x(), numbered.y());
        const QImage held = source.cache().image(url);
        if (!held.isNull()) {
            m_images.insert(tile, held);
            continue;
        }
        // Marked before it is asked: a refused tile answers at once.
        m_asked.insert(tile, 0);
        const quint64 ticket
                = source.loader().load(url,
                                       [self = QPointer<MapTileLayer>(this), zoom,
                                        tile](const QImage &image, VELImageLoader::Source) {
                                           if (self)
                                               self->arrived(zoom, tile, image);
                                       });
        if (const auto asked = m_asked.find(tile); asked != m_asked.end())
            *asked = ticket;
    }
    countMissing();
}

void MapTileLayer::arrived(int zoom, QPoint tile, const QImage &image)
{
    if (zoom != m_zoom || !m_asked.remove(tile))
        return;
    // Passed over since the last look: it is not drawn.
    if (!m_model || !m_model->tiles().contains(tile))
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
    const QList<QPoint> tiles = m_model ? m_model->tiles() : QList<QPoint>();
    const int missing = int(std::count_if(tiles.cbegin(), tiles.cend(), [this](QPoint tile) {
        return !m_images.contains(tile);
    }));
    // All there: nothing needs standing in for.
    if (missing == 0 && !m_previous.images.isEmpty()) {
        m_previous = {};
        update();
    }
    accountHeld();
    if (missing == m_missing)
        return;
    m_missing = missing;
    emit missingCountChanged();
}

void MapTileLayer::accountHeld()
{
    // Pictures shared with the cache are counted twice: the bound errs on the safe side.
    const qsizetype current = kilobytesOf(m_images);
    if (!m_previous.images.isEmpty()
        && current + kilobytesOf(m_previous.images) > MapTiles::kMemoryKilobytes) {
        m_previous = {};
        update();
    }
    const qsizetype held = current + kilobytesOf(m_previous.images);
    MapTiles::sharedInstance().holdOutsideCache(held - m_held);
    m_held = held;
}

QSGNode *MapTileLayer::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *root = static_cast<TileNodes *>(old);
    if (!root)
        root = new TileNodes;
    if (root->zoom != m_zoom) {
        // The drawn tiles go beneath with their textures when they stand in for the new zoom.
        if (root->zoom == m_previous.zoom && root->zoom >= 0) {
            std::swap(root->previous, root->current);
            root->previousZoom = root->zoom;
            for (QSGImageNode *node : std::as_const(root->previous)) {
                root->above->removeChildNode(node);
                root->below->appendChildNode(node);
            }
        }
        qDeleteAll(root->current);
        root->current.clear();
        root->zoom = m_zoom;
    }
    if (root->previousZoom != m_previous.zoom) {
        qDeleteAll(root->previous);
        root->previous.clear();
        root->previousZoom = m_previous.zoom;
    }
    const QPoint origin = m_model ? m_model->origin() : QPoint();
    const double size = WebMercator::kTileSize;
    // Smoothed while the layer is scaled from outside (`smooth`, as during an animation) or
    // on a screen whose pixels are not a whole number of points.
    const qreal ratio = window()->effectiveDevicePixelRatio();
    const bool smoothed = smooth() || ratio != std::floor(ratio);
    follow(window(), root->above, root->current, m_images, smoothed,
           [&](QPoint tile) { return QRectF(QPointF(tile - origin) * size, QSizeF(size, size)); });
    // An earlier tile's place at this zoom, in the copy of the world nearest the current tiles.
    const double scale = m_previous.zoom >= 0 ? std::ldexp(1.0, m_zoom - m_previous.zoom) : 1;
    const double world = WebMercator::worldSize(std::max(m_zoom, 0));
    const QList<QPoint> tiles = m_model ? m_model->tiles() : QList<QPoint>();
    // Rows come in any order once a pan has handed them over.
    const auto [west, east] = std::minmax_element(tiles.cbegin(), tiles.cend(),
                                                  [](QPoint a, QPoint b) { return a.x() < b.x(); });
    const double middle
            = tiles.isEmpty() ? 0 : (west->x() + east->x() + 1) * size / 2 - origin.x() * size;
    follow(window(), root->below, root->previous, m_previous.images, smoothed, [&](QPoint tile) {
        QRectF rect(QPointF(tile) * size * scale - QPointF(origin) * size,
                    QSizeF(size * scale, size * scale));
        rect.moveLeft(rect.left() + world * std::round((middle - rect.center().x()) / world));
        return rect;
    });
    return root;
}
