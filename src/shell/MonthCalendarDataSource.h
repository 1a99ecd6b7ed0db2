#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>

#include <functional>

// What a month calendar asks of whoever fills it.
class MonthCalendarDataSource
{
public:
    virtual ~MonthCalendarDataSource() = default;
    // The calendar is about to show the days from `from` to `to`; `loaded` runs once their marks
    // can be read.
    virtual void loadDatesFromDate(QDate from, QDate to, const std::function<void()> &loaded) = 0;
    // The marked days among them, each as the start of its day.
    virtual QList<QDateTime> markedDatesFromDate(QDate from, QDate to) const = 0;
};
