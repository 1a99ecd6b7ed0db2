/*
 * Tests MonthCalendarView as a list model of a 42-cell, six-week grid, and then as
 * MonthCalendar.qml in a real window. The clock is pinned so that today is 13 December 2026 in
 * Shanghai, and the default locale decides which weekday starts the grid. Marks answers the view's
 * load requests either at once or later on demand, so tests can page, select and reorder replies.
 * cellDate and cellFlag read a cell's roles by date, with each cell index counted from
 * firstShownDate.
 */
#include "../discovery/ViewTestSupport.h"
#include "ModelCheck.h"
#include "QuickItems.h"
#include "TestHome.h"
#include "platform/Clock.h"
#include "shell/EVBaseViewController.h"
#include "shell/MonthCalendarView.h"
#include "theme/VELSkin.h"

#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// Registers the statically linked QML plugins so MonthCalendar.qml can be loaded in
// tappedInAWindow.
Q_IMPORT_QML_PLUGIN(Velari_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velari_StoragePlugin)

namespace {

// Marks the days it is given; answers at once or when told to.
class Marks : public MonthCalendarDataSource
{
public:
    // Read on every markedDatesFromDate call, so a test may change it between a request and its
    // answer.
    QList<QDate> days;
    bool deferred = false;
    // Load callbacks held back while deferred, in request order, for the test to call by index.
    QList<std::function<void()>> pending;
    // Every from–to range requested, in order, including deferred ones.
    QList<std::pair<QDate, QDate>> asked;

    void loadDatesFromDate(QDate from, QDate to, const std::function<void()> &loaded) override
    {
        // Recorded before answering, so a test sees the range even when the answer is held back.
        asked.append({ from, to });
        if (deferred)
            pending.append(loaded);
        else
            loaded();
    }
    QList<QDateTime> markedDatesFromDate(QDate from, QDate to) const override
    {
        QList<QDateTime> marked;
        for (QDate day : days)
            if (day >= from && day <= to)
                marked << day.startOfDay(Clock::timeZone());
        return marked;
    }
};

QDate cellDate(const MonthCalendarView &view, int cell)
{
    return view.data(view.index(cell), MonthCalendarView::DateRole).toDate();
}

bool cellFlag(const MonthCalendarView &view, QDate day, MonthCalendarView::Role role)
{
    // The index is the day's distance from the first cell: for example, in a Monday-first grid
    // starting 30 Nov 2026, 1 Dec is cell 1.
    return view.data(view.index(int(view.firstShownDate().daysTo(day))), role).toBool();
}

} // namespace

class tst_MonthCalendar : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void gridStartsOnTheLocalesFirstDay_data();
    void gridStartsOnTheLocalesFirstDay();
    void pagingAcrossTheYear();
    void onlyMarkedDaysAreChosen();
    void marksOfAMonthNoLongerShownAreDropped();
    void tappedInAWindow();

private:
    std::unique_ptr<TestHome> m_home;
};

void tst_MonthCalendar::init()
{
    m_home = std::make_unique<TestHome>();
    // Fixes the zone and the current time so that today is 13 Dec 2026 and the view opens on
    // December 2026 in every test.
    Clock::setTimeZone(QTimeZone("Asia/Shanghai"));
    Clock::setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 0), QTimeZone("Asia/Shanghai")));
}

void tst_MonthCalendar::cleanup()
{
    // Restores the C locale that rows change through setDefault, and the real clock.
    QLocale::setDefault(QLocale::c());
    Clock::reset();
    m_home.reset();
}

void tst_MonthCalendar::gridStartsOnTheLocalesFirstDay_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("firstCell");
    QTest::addColumn<QString>("firstName");
    // December 2026 begins on a Tuesday.
    QTest::newRow("United States: Sunday") << "en_US" << QDate(2026, 11, 29) << "S";
    QTest::newRow("Germany: Monday") << "de_DE" << QDate(2026, 11, 30) << "M";
    // The expected name comes from the locale itself: day 6 is Saturday in QLocale's numbering,
    // which starts at 1 for Monday.
    QTest::newRow("Egypt: Saturday")
            << "ar_EG" << QDate(2026, 11, 28)
            << QLocale(QStringLiteral("ar_EG")).standaloneDayName(6, QLocale::NarrowFormat);
}

void tst_MonthCalendar::gridStartsOnTheLocalesFirstDay()
{
    QFETCH(QString, locale);
    QFETCH(QDate, firstCell);
    QFETCH(QString, firstName);
    QLocale::setDefault(QLocale(locale));
    MonthCalendarView view;
    checkModel(&view);
    QCOMPARE(view.visibleMonth(), QDate(2026, 12, 1));
    // Forty-two cells: for example, the Sunday-first December 2026 grid runs from 29 Nov to 9 Jan,
    // which is 29 Nov plus 41 days.
    QCOMPARE(view.rowCount(), 42);
    QCOMPARE(cellDate(view, 0), firstCell);
    QCOMPARE(cellDate(view, 41), firstCell.addDays(41));
    QCOMPARE(view.weekdayNames().size(), 7);
    QCOMPARE(view.weekdayNames().first(), firstName);
    // Days of the months around are in the grid but not of the month.
    QVERIFY(!view.data(view.index(0), MonthCalendarView::InMonthRole).toBool());
    QVERIFY(cellFlag(view, QDate(2026, 12, 1), MonthCalendarView::InMonthRole));
    QVERIFY(cellFlag(view, QDate(2026, 12, 13), MonthCalendarView::TodayRole));
    // The Today flag is on the 13th alone, not on the following day.
    QVERIFY(!cellFlag(view, QDate(2026, 12, 14), MonthCalendarView::TodayRole));
}

// Paging asks the data source for the new grid's days, across the end of the year and back.
void tst_MonthCalendar::pagingAcrossTheYear()
{
    // de_DE gives a Monday-first grid.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    Marks marks;
    marks.days = { QDate(2027, 1, 4) };
    MonthCalendarView view;
    view.setDataSource(&marks);
    QSignalSpy months(&view, &MonthCalendarView::visibleMonthChanged);
    // Paging to January asks for its whole grid: Monday-first, that runs from Monday 28 Dec 2026
    // to 7 Feb 2027, and 28 Dec plus 41 days is 7 Feb.
    view.showNextMonth();
    QCOMPARE(view.visibleMonth(), QDate(2027, 1, 1));
    QCOMPARE(months.count(), 1);
    QCOMPARE(marks.asked.constLast(), std::make_pair(QDate(2026, 12, 28), QDate(2027, 2, 7)));
    QVERIFY(cellFlag(view, QDate(2027, 1, 4), MonthCalendarView::MarkedRole));
    QVERIFY(view.monthTitle().contains(QStringLiteral("2027")));
    view.showPreviousMonth();
    // Two steps back reach November, whose Monday-first grid runs 26 Oct to 6 Dec, so 4 Jan is
    // outside it and no longer reported marked.
    view.showPreviousMonth();
    QCOMPARE(view.visibleMonth(), QDate(2026, 11, 1));
    QVERIFY(!view.isMarked(QDate(2027, 1, 4)));
}

// A tap takes only a marked day; the owner may select any day, and its month shows.
void tst_MonthCalendar::onlyMarkedDaysAreChosen()
{
    Marks marks;
    marks.days = { QDate(2026, 12, 14), QDate(2026, 12, 15) };
    MonthCalendarView view;
    view.setDataSource(&marks);
    // Loads the marks for the December grid before any selection is tried.
    view.reloadData();
    QSignalSpy selections(&view, &MonthCalendarView::selectedDateChanged);
    const int cell15 = int(view.firstShownDate().daysTo(QDate(2026, 12, 15)));
    // selectCell is the tap path and takes the marked 15th.
    QVERIFY(view.selectCell(cell15));
    QCOMPARE(view.selectedDate(), QDate(2026, 12, 15));
    QVERIFY(cellFlag(view, QDate(2026, 12, 15), MonthCalendarView::SelectedRole));
    // selectCell refuses the unmarked 16th and selectDate refuses the unmarked 13th, and neither
    // moves the selection or emits.
    QVERIFY(!view.selectCell(cell15 + 1));
    QVERIFY(!view.selectDate(QDate(2026, 12, 13)));
    QCOMPARE(view.selectedDate(), QDate(2026, 12, 15));
    QCOMPARE(selections.count(), 1);

    // setSelectedDate is the owner's path: it takes an unmarked date in another month and moves
    // the view to that month.
    view.setSelectedDate(QDate(2027, 3, 2));
    QCOMPARE(view.selectedDate(), QDate(2027, 3, 2));
    QCOMPARE(view.visibleMonth(), QDate(2027, 3, 1));
}

// Marks answered late for a month the user paged away from do not land on the new month.
void tst_MonthCalendar::marksOfAMonthNoLongerShownAreDropped()
{
    Marks marks;
    marks.deferred = true;
    marks.days = { QDate(2026, 12, 31), QDate(2027, 1, 1) };
    MonthCalendarView view;
    view.setDataSource(&marks);
    view.reloadData();
    view.showNextMonth();
    // Both loads are held back: one from reloadData for December and one from paging to January.
    QCOMPARE(marks.pending.size(), 2);
    // January's answer comes first and now marks only the 2nd.
    marks.days = { QDate(2027, 1, 2) };
    marks.pending.at(1)();
    // December's days are put back before its late answer, which would mark 1 Jan if it were
    // applied to January's grid.
    marks.days = { QDate(2026, 12, 31), QDate(2027, 1, 1) };
    marks.pending.at(0)(); // December's answer, late
    QVERIFY(view.isMarked(QDate(2027, 1, 2)));
    QVERIFY(!view.isMarked(QDate(2027, 1, 1)));
}

// In a real window: the arrow pages, a tap on a marked day selects it, one on a dimmed day does
// nothing.
void tst_MonthCalendar::tappedInAWindow()
{
    // Static because the skin is handed over by address; it is unset at the end since this test
    // alone sets it.
    static VELDefaultSkin skin;
    EVBaseViewController::setSkin(&skin);
    // en_US gives a Sunday-first grid for the cell positions below.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    Marks marks;
    marks.days = { QDate(2027, 1, 20) };
    MonthCalendarView view;
    view.setDataSource(&marks);
    view.reloadData();
    QQuickView window;
    QList<QQmlError> warnings;
    // The view is handed to QML by pointer, in a window of 290 by 250.
    QQuickItem *calendar = showView(
            window, QUrl(QStringLiteral("qrc:/Velari/Shell/MonthCalendar.qml")),
            { { QStringLiteral("view"), QVariant::fromValue(&view) } }, warnings, QSize(290, 250));
    QVERIFY(calendar);
    QQuickItem *next = findItemNamed(calendar, QStringLiteral("nextMonth"));
    QVERIFY(next);
    // Clicks the centre of the nextMonth arrow in scene coordinates.
    QTest::mouseClick(&window, Qt::LeftButton, {},
                      next->mapToScene(QPointF(next->width() / 2, next->height() / 2)).toPoint());
    QCOMPARE(view.visibleMonth(), QDate(2027, 1, 1));

    // The grid is 7 × 6 under the month and the day names.
    QQuickItem *days = findItemNamed(calendar, QStringLiteral("days"));
    QVERIFY(days);
    // Cell centre from grid position: Sunday-first January 2027 starts 27 Dec 2026, so 20 Jan is
    // cell 24, column 3, row 3, clicked at (3.5 w, 3.5 h) inside days.
    const auto centreOf = [&](QDate day) {
        const int cell = int(view.firstShownDate().daysTo(day));
        const qreal w = days->width() / 7;
        const qreal h = days->height() / 6;
        return days->mapToScene(QPointF((cell % 7 + 0.5) * w, (cell / 7 + 0.5) * h)).toPoint();
    };
    // 21 Jan is shown but not marked, so the tap selects nothing.
    QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf(QDate(2027, 1, 21)));
    QVERIFY(!view.selectedDate().isValid());
    QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf(QDate(2027, 1, 20)));
    QCOMPARE(view.selectedDate(), QDate(2027, 1, 20));
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.value(0).toString()));
    EVBaseViewController::setSkin(nullptr);
}

QTEST_MAIN(tst_MonthCalendar)
#include "tst_monthcalendar.moc"
