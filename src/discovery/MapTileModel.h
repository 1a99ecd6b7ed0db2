#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPoint>
#include <QtQml/qqmlregistration.h>

// The tiles over a map's viewport and a ring around it, as rows: what the map's tile layer draws.
// A pan only moves the layer the tiles sit on; a tile leaving hands its row to one coming in.
// Each row's place is in pixels from the layer's origin tile.
class MapTileModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Tiles come with their map")

public:
    enum Role { XRole = Qt::UserRole + 1, YRole };

    explicit MapTileModel(QObject *parent = nullptr);

    // The tiles (x unwrapped: the world repeats east and west) at the zoom, placed from the
    // origin tile. Another zoom or origin places every tile anew.
    void show(int zoom, QPoint origin, const QList<QPoint> &tiles);
    int zoom() const { return m_zoom; }
    QPoint origin() const { return m_origin; }
    // The tile of each row, in row order.
    QList<QPoint> tiles() const { return m_tiles; }
    // The tile as the tile server numbers it: x within the world.
    QPoint wrapped(QPoint tile) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    int m_zoom = -1;
    QPoint m_origin;
    QList<QPoint> m_tiles;
};
