/*
 * Keeps the tiles as list-model rows and turns a change of tiles into row edits the layer can
 * follow. A new zoom or origin resets the model. A pan at the same zoom and origin first rewrites
 * the rows of departing tiles with arriving ones, then appends any extra tiles and removes
 * leftover rows from the back. Each row reports its pixel offset from the origin tile, and
 * `wrapped` maps an unwrapped x back into the world.
 */
#include "MapTileModel.h"

#include "platform/WebMercator.h"

#include <QSet>

#include <algorithm>

namespace {

qint64 keyOf(QPoint tile)
{
    // x fills the high half and y the low half; y goes through an unsigned cast so a negative y
    // cannot spill its sign bits into x's half.
    return (qint64(tile.x()) << 32) | quint32(tile.y());
}

} // namespace

MapTileModel::MapTileModel(QObject *parent) : QAbstractListModel(parent) { }

void MapTileModel::show(int zoom, QPoint origin, const QList<QPoint> &tiles)
{
    // Every row's pixel place depends on the origin, so a new zoom or origin resets the model
    // instead of editing rows.
    if (zoom != m_zoom || origin != m_origin) {
        beginResetModel();
        m_zoom = zoom;
        m_origin = origin;
        m_tiles = tiles;
        endResetModel();
        return;
    }
    if (tiles == m_tiles) // most moves stay within the same tiles
        return;
    QSet<qint64> wanted;
    for (QPoint tile : tiles)
        wanted.insert(keyOf(tile));
    QSet<qint64> held;
    QList<int> freed;
    for (int row = 0; row < m_tiles.size(); ++row) {
        if (wanted.contains(keyOf(m_tiles.at(row))))
            held.insert(keyOf(m_tiles.at(row)));
        else
            freed.append(row);
    }
    QList<QPoint> coming;
    for (QPoint tile : tiles)
        if (!held.contains(keyOf(tile)))
            coming.append(tile);
    // Rows of tiles gone take the tiles coming, then the rest are added or dropped.
    qsizetype reused = 0;
    for (; reused < coming.size() && reused < freed.size(); ++reused) {
        const int row = freed.at(reused);
        m_tiles[row] = coming.at(reused);
        emit dataChanged(index(row), index(row));
    }
    if (reused < coming.size()) {
        const int first = int(m_tiles.size());
        beginInsertRows({}, first, first + int(coming.size() - reused) - 1);
        m_tiles += coming.mid(reused);
        endInsertRows();
    }
    // freed is ascending, so removing from its end keeps the indices still to be removed valid.
    for (qsizetype i = freed.size() - 1; i >= reused; --i) {
        const int row = freed.at(i);
        beginRemoveRows({}, row, row);
        m_tiles.removeAt(row);
        endRemoveRows();
    }
}

QPoint MapTileModel::wrapped(QPoint tile) const
{
    const int count = 1 << std::max(m_zoom, 0);
    // The second modulo brings negative x into range: at zoom 2 count is 4, and x = -1 gives (-1 +
    // 4) % 4 = 3.
    return { ((tile.x() % count) + count) % count, tile.y() };
}

int MapTileModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_tiles.size());
}

QVariant MapTileModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QPoint tile = m_tiles.at(index.row());
    switch (role) {
    // Example: tile x 5 with origin x 3 gives 2 * kTileSize.
    case XRole: return (tile.x() - m_origin.x()) * WebMercator::kTileSize;
    case YRole: return (tile.y() - m_origin.y()) * WebMercator::kTileSize;
    default: return {};
    }
}

QHash<int, QByteArray> MapTileModel::roleNames() const
{
    return { { XRole, "tileX" }, { YRole, "tileY" } };
}
