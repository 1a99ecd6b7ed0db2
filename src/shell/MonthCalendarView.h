#pragma once

#include "MonthCalendarDataSource.h"

#include <QAbstractListModel>
#include <QDate>
#include <QLocale>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// A month calendar: six weeks of days starting on the locale's first day of the week, paged a
// month at a time. Its data source marks days; only marked days can be chosen. The selection
// may be any day, set by the owner.
class MonthCalendarView : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Calendars are made by their controllers")
    Q_PROPERTY(QDate visibleMonth READ visibleMonth NOTIFY visibleMonthChanged)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY visibleMonthChanged)
    Q_PROPERTY(QStringList weekdayNames READ weekdayNames CONSTANT)
    Q_PROPERTY(QDate selectedDate READ selectedDate NOTIFY selectedDateChanged)

public:
    enum Role {
        DateRole = Qt::UserRole + 1,
        DayRole,
        InMonthRole,
        MarkedRole,
        TodayRole,
        SelectedRole,
    };
    Q_ENUM(Role)

    static constexpr int kDaysShown = 42;

    explicit MonthCalendarView(QObject *parent = nullptr);

    void setDataSource(MonthCalendarDataSource *dataSource) { m_dataSource = dataSource; }

    // The first day of the month shown.
    QDate visibleMonth() const { return m_month; }
    QString monthTitle() const;
    // Narrow day names from the locale's first day of the week on.
    QStringList weekdayNames() const;
    // The first and the last day of the grid.
    QDate firstShownDate() const;
    QDate lastShownDate() const { return firstShownDate().addDays(kDaysShown - 1); }

    QDate selectedDate() const { return m_selected; }
    // Selects the day, whatever it is, and shows its month.
    void setSelectedDate(QDate date);
    // A day picked by the user: taken only when it is marked.
    bool selectDate(QDate date);
    // The same for the day in that cell of the grid (QML passes cells, not dates, so that no
    // time zone comes between).
    Q_INVOKABLE bool selectCell(int cell) { return selectDate(firstShownDate().addDays(cell)); }
    bool isMarked(QDate date) const { return m_marked.contains(date); }

    Q_INVOKABLE void showPreviousMonth() { showMonth(m_month.addMonths(-1)); }
    Q_INVOKABLE void showNextMonth() { showMonth(m_month.addMonths(1)); }
    void showMonth(QDate date);
    // Asks the data source for the shown days again.
    void reloadData();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void visibleMonthChanged();
    void selectedDateChanged();

private:
    void marksLoaded(QDate from, QDate to);

    MonthCalendarDataSource *m_dataSource = nullptr;
    QLocale m_locale;
    QDate m_month;
    QDate m_selected;
    QSet<QDate> m_marked;
    // Marks that arrive for a month no longer shown are dropped.
    int m_generation = 0;
};
