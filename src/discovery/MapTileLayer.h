#pragma once

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QtQml/qqmlregistration.h>

class MapTileModel;

// The tiles of a map's model drawn straight into the scene graph, each where its row places it.
// A tile the tile cache holds in memory shows in the frame that needs it; others are fetched and
// drawn as they arrive. A tile's picture and texture stay while the tile is in the model, so a pan
// only moves the layer; a tile that failed is asked for again once it has left and come back, and
// one that leaves before it arrives is no longer fetched. After a change of zoom the last zoom's
// tiles stay, scaled, beneath the new ones until all of these are there. Tiles at their size are
// drawn sharp unless `smooth` is set. What the layer keeps counts against the tile cache's memory
// budget; the earlier zoom's tiles are given up rather than go past it.
class MapTileLayer : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MapTileModel *model READ model WRITE setModel NOTIFY modelChanged)
    // Tiles of the model not drawn yet (on their way, or failed).
    Q_PROPERTY(int missingCount READ missingCount NOTIFY missingCountChanged)

public:
    explicit MapTileLayer(QQuickItem *parent = nullptr);
    ~MapTileLayer() override;

    MapTileModel *model() const { return m_model; }
    void setModel(MapTileModel *model);
    int missingCount() const { return m_missing; }
    // Whether the tile (x unwrapped, at the model's zoom) has its picture.
    bool holds(QPoint tile) const;
    // The earlier zoom's tiles still shown beneath.
    int previousZoom() const { return m_previous.zoom; }
    qsizetype previousCount() const { return m_previous.images.size(); }
    // Kilobytes of pictures the layer keeps for drawing: counted against the tiles' memory
    // budget, so that the tile cache holds that much less.
    qsizetype heldKilobytes() const { return m_held; }

signals:
    void modelChanged();
    void missingCountChanged();

protected:
    void updatePolish() override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    struct Tiles
    {
        int zoom = -1;
        QHash<QPoint, QImage> images;
    };

    // The tiles on their way are no longer wanted.
    void giveUpAsked();
    void changeZoom(int zoom);
    void arrived(int zoom, QPoint tile, const QImage &image);
    void countMissing();
    void accountHeld();

    QPointer<MapTileModel> m_model;
    int m_zoom = -1;
    QHash<QPoint, QImage> m_images;
    Tiles m_previous;
    QHash<QPoint, quint64> m_asked; // the loader's tickets
    QSet<QPoint> m_failed;
    int m_missing = 0;
    qsizetype m_held = 0;
};
