/*
 * Gives tests one screen controller wired to a paged event list: the table takes its rows and
 * delegate calls from an EventsDataSource, a model tester watches that source, and a
 * PagedListLoader fills it page by page from a location query. loadData and loadMorePage are
 * handed straight to the loader, and updateUI only counts its calls.
 */
#pragma once

#include "api/VELEventArray.h"
#include "api/VELHosts.h"
#include "api/VELService.h"
#include "api/VelariQueryEvent.h"
#include "discovery/EventsDataSource.h"
#include "discovery/PagedListLoader.h"

#include "ModelCheck.h"
#include "ServiceAt.h"

// A screen with one paged list of Beijing's events, 400 points high until a view reports its size.
class EventListScreen : public EVBaseViewController, public ScrollViewControllerProtocol
{
public:
    using EVBaseViewController::startLoading;
    using EVBaseViewController::stopLoading;

    EventListScreen()
    {
        table.setDataSource(&source);
        table.setTableDelegate(&source, &source);
        table.resized(320, 400);
    }
    VELScrollView *listView() override { return &table; }
    void loadData() override { loader->loadData(); }
    void loadMorePage() override { loader->loadMorePage(); }
    void updateUI() override { ++updates; }

    // A finger drag that leaves the list at offset y, its content `height` points tall.
    void drag(qreal height, qreal y)
    {
        table.contentResized(320, height);
        table.beginDragging();
        table.scrolled(0, y);
        table.endDragging();
    }

    QStringList titles() const
    {
        QStringList shown;
        for (int row = 0; row < source.rowCount(); ++row)
            shown << source.eventAt(row)->title();
        return shown;
    }

    VELTableView table;
    EventsDataSource source{ this };
    // Declared after source, so the tester is built once the source exists and destroyed before
    // it; the loader likewise comes after both table and source.
    const std::unique_ptr<QAbstractItemModelTester> checker = checkModel(&source);
    std::unique_ptr<PagedListLoader> loader
            = PagedListLoader::make<VELEventArray>(this, &source, [](std::optional<qint64> start) {
                  return VelariQueryEvent::queryForEventsByLocation(QStringLiteral("108288"),
                                                                    QString(), start);
              });
    int updates = 0;
};
