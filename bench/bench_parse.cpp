// A page of events as the stand-in sends it (30 events, and 100) to list rows ready for the view:
// the reply's text decoded, read into event records, taken by the list's data source as its page,
// and the cells of the rows a screen shows filled (the list fills the others as they scroll in),
// beside QJsonDocument::fromJson of the same bytes alone. Prints the medians per page and their
// ratios (the goal is 1.5 or less), and for reference the time with every row's cell filled.
#include "BenchSupport.h"
#include "StandIn.h"
#include "api/VELEventArray.h"
#include "api/VELService.h"
#include "discovery/EventListCell.h"
#include "discovery/EventsDataSource.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kRounds = 300;
// Rows of 156 points on a 568-point screen, one cut at each edge.
constexpr int kShownRows = 5;

// The browse list's page of a city, with `count` events.
QByteArray eventPage(int count)
{
    const VELQuery query(QStringLiteral("/v2/event/list"),
                         { { QStringLiteral("loc"), QStringLiteral("108288") },
                           { QStringLiteral("count"), QString::number(count) },
                           { QStringLiteral("photo_cate"), QStringLiteral("image") },
                           { QStringLiteral("photo_count"), QStringLiteral("5") } });
    const VELHttpRequest::Ptr request = StandIn::get(query);
    const QByteArray body = request->responseData();
    const auto page = VELObject::objectWithString<VELEventArray>(QString::fromUtf8(body));
    if (!page || page->objectArray().size() != count)
        qFatal("the stand-in sent no page of %d events", count);
    return body;
}

// The reply to rows: what the list does with a page, then what its view asks of the first
// `shown` rows.
void toRows(const QByteArray &body, EventsDataSource &dataSource,
            const std::vector<std::unique_ptr<EventListCell>> &cells, int shown)
{
    const auto page = DataSource::PagedRecord::read<VELEventArray>(QString::fromUtf8(body));
    if (!page)
        qFatal("the page did not read");
    dataSource.applyPage(*page, false);
    for (int row = 0; row < std::min(shown, dataSource.rowCount()); ++row) {
        dataSource.heightForRow(nullptr, row);
        dataSource.prepareCell(nullptr, row, cells.at(size_t(row)).get());
    }
}

struct Figures
{
    double ours = 0;
    double everyRow = 0;
    double reference = 0;
};

Figures measure(const QByteArray &body, int count)
{
    EventsDataSource dataSource(nullptr);
    // The row views a list keeps, made once as a list makes them.
    std::vector<std::unique_ptr<EventListCell>> cells;
    for (int row = 0; row < count; ++row)
        cells.push_back(std::make_unique<EventListCell>());
    toRows(body, dataSource, cells, count);

    QList<double> ours;
    QList<double> everyRow;
    QList<double> reference;
    QElapsedTimer clock;
    for (int round = 0; round < kRounds; ++round) {
        clock.start();
        toRows(body, dataSource, cells, kShownRows);
        ours << double(clock.nsecsElapsed()) / 1e3;
        clock.start();
        toRows(body, dataSource, cells, count);
        everyRow << double(clock.nsecsElapsed()) / 1e3;
        clock.start();
        const QJsonDocument document = QJsonDocument::fromJson(body);
        reference << double(clock.nsecsElapsed()) / 1e3;
        if (!document.isObject())
            qFatal("the page is no JSON object");
    }
    return { Bench::median(ours), Bench::median(everyRow), Bench::median(reference) };
}

} // namespace

int main(int argc, char **argv)
{
    Bench::drawOffscreenUnlessTold();
    QGuiApplication app(argc, argv);
    const Bench::ServiceSession session;

    QTextStream out(stdout);
    bool met = true;
    for (const int count : { 30, 100 }) {
        const QByteArray body = eventPage(count);
        const Figures figures = measure(body, count);
        const double ratio = figures.ours / figures.reference;
        met = met && ratio <= 1.5;
        out << count << " events (" << body.size() / 1024
            << " KB) to list rows: " << QString::number(figures.ours, 'f', 0) << " us (median of "
            << kRounds << "; with every row's cell filled "
            << QString::number(figures.everyRow, 'f', 0) << " us)\n"
            << "QJsonDocument::fromJson of the same bytes: "
            << QString::number(figures.reference, 'f', 0) << " us\n"
            << "ours / reference / ratio: " << QString::number(figures.ours, 'f', 0) << " / "
            << QString::number(figures.reference, 'f', 0) << " / " << QString::number(ratio, 'f', 2)
            << " (goal <= 1.5)\n";
    }
    return met ? 0 : 1;
}
