/*
 * Tests that the tile model, given a zoom, an origin tile and the visible tiles through show(),
 * keeps a row for as long as its tile stays in view. On a pan, the rows of leaving tiles are
 * reused in place for arriving tiles. The row count grows and shrinks with the view, and a change
 * of zoom resets the model. The helpers build rectangular blocks of tile positions and render the
 * model's wrapped tiles as server paths, and each test keeps a checkModel checker alive on the
 * model.
 */
#include "ModelCheck.h"
#include "discovery/MapTileModel.h"
#include "platform/WebMercator.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Rows run outside and columns inside, so block(10, 10, 3, 3) gives (10,10), (11,10), (12,10),
// (10,11) and so on, nine points in all; a zero count gives an empty list.
QList<QPoint> block(int left, int top, int columns, int rows)
{
    QList<QPoint> tiles;
    for (int y = top; y < top + rows; ++y)
        for (int x = left; x < left + columns; ++x)
            tiles << QPoint(x, y);
    return tiles;
}

// The tiles as the server numbers them, "z/x/y".
QSet<QString> shown(const MapTileModel &model)
{
    QSet<QString> numbered;
    // Each tile is wrapped before it is numbered, so a column west of the date line shows the
    // column the server uses; being a set, two tiles that wrap to the same path count once.
    for (QPoint tile : model.tiles()) {
        const QPoint wrapped = model.wrapped(tile);
        numbered << QStringLiteral("%1/%2/%3").arg(model.zoom()).arg(wrapped.x()).arg(wrapped.y());
    }
    return numbered;
}

} // namespace

// The map's tile rows: kept while their tile stays, handed over when it leaves.
class tst_MapTileModel : public QObject
{
    Q_OBJECT

private slots:
    void panHandsLeavingRowsToComingTiles();
    void growingAndShrinkingViews();
    void anotherZoomPlacesEveryTileAnew();
};

void tst_MapTileModel::panHandsLeavingRowsToComingTiles()
{
    MapTileModel model;
    const auto checker = checkModel(&model);
    model.show(5, QPoint(10, 10), block(10, 10, 3, 3));
    QCOMPARE(model.rowCount(), 9);
    const QList<QPoint> before = model.tiles();
    QSignalSpy changed(&model, &MapTileModel::dataChanged);
    QSignalSpy inserted(&model, &MapTileModel::rowsInserted);
    QSignalSpy removed(&model, &MapTileModel::rowsRemoved);

    // One column east: the west column's rows take the new east column.
    model.show(5, QPoint(10, 10), block(11, 10, 3, 3));
    QCOMPARE(model.rowCount(), 9);
    QCOMPARE(changed.size(), 3);
    QVERIFY(inserted.isEmpty() && removed.isEmpty());
    for (int row = 0; row < 9; ++row) {
        const QPoint tile = model.tiles().at(row);
        // A row holds column 13 now exactly when it held column 10 before, so only the leaving
        // tiles' rows changed.
        QCOMPARE(tile.x() == 13, before.at(row).x() == 10);
        if (before.at(row).x() != 10)
            QCOMPARE(tile, before.at(row));
        // Places stay counted from the origin tile.
        const QModelIndex index = model.index(row);
        // With origin (10,10), tile (13,11) sits at 768, 256: offsets count whole tiles of 256
        // points from the origin, not from the row's old tile.
        QCOMPARE(index.data(MapTileModel::XRole).toInt(), (tile.x() - 10) * 256);
        QCOMPARE(index.data(MapTileModel::YRole).toInt(), (tile.y() - 10) * 256);
    }
    QCOMPARE(shown(model).size(), 9);
    QVERIFY(shown(model).contains("5/13/11"));
}

void tst_MapTileModel::growingAndShrinkingViews()
{
    MapTileModel model;
    const auto checker = checkModel(&model);
    model.show(4, QPoint(0, 0), block(0, 0, 2, 2));
    model.show(4, QPoint(0, 0), block(0, 0, 3, 3));
    QCOMPARE(model.rowCount(), 9);
    // Shrinking to a 2 × 1 block away from the corner leaves only those two rows, whatever rows
    // held them before.
    model.show(4, QPoint(0, 0), block(1, 1, 2, 1));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(shown(model), (QSet<QString>{ "4/1/1", "4/2/1" }));
    model.show(4, QPoint(0, 0), {});
    QCOMPARE(model.rowCount(), 0);
}

void tst_MapTileModel::anotherZoomPlacesEveryTileAnew()
{
    MapTileModel model;
    const auto checker = checkModel(&model);
    // Zoom 2 has four columns, so columns -2 and -1 wrap to 2 and 3.
    model.show(2, QPoint(-2, 0), block(-2, 0, 2, 1));
    // West of the date line is the world's east end.
    QCOMPARE(shown(model), (QSet<QString>{ "2/2/0", "2/3/0" }));
    QSignalSpy reset(&model, &MapTileModel::modelReset);
    // A new zoom gives one modelReset rather than row moves, and the origin tile itself sits at
    // offset 0.
    model.show(3, QPoint(4, 4), block(4, 4, 1, 1));
    QCOMPARE(reset.size(), 1);
    QCOMPARE(model.index(0).data(MapTileModel::XRole).toInt(), 0);
    QCOMPARE(shown(model), QSet<QString>{ "3/4/4" });
}

QTEST_MAIN(tst_MapTileModel)
#include "tst_maptilemodel.moc"
