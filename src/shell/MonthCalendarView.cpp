#include "MonthCalendarView.h"

#include "platform/Clock.h"

#include <QPointer>

namespace {

QDate today()
{
    return Clock::now().toTimeZone(Clock::timeZone()).date();
}

QDate firstOfMonth(QDate date)
{
    return QDate(date.year(), date.month(), 1);
}

} // namespace

MonthCalendarView::MonthCalendarView(QObject *parent)
    : QAbstractListModel(parent), m_month(firstOfMonth(today()))
{ }

QString MonthCalendarView::monthTitle() const
{
    return m_locale.toString(m_month, QStringLiteral("MMMM yyyy"));
}

QStringList MonthCalendarView::weekdayNames() const
{
    QStringList names;
    const int first = m_locale.firstDayOfWeek();
    for (int i = 0; i < 7; ++i)
        names << m_locale.standaloneDayName((first - 1 + i) % 7 + 1, QLocale::NarrowFormat);
    return names;
}

QDate MonthCalendarView::firstShownDate() const
{
    const int lead = (m_month.dayOfWeek() - m_locale.firstDayOfWeek() + 7) % 7;
    return m_month.addDays(-lead);
}

void MonthCalendarView::setSelectedDate(QDate date)
{
    if (date.isValid())
        showMonth(date);
    if (date == m_selected)
        return;
    m_selected = date;
    emit dataChanged(index(0), index(kDaysShown - 1), { SelectedRole });
    emit selectedDateChanged();
}

bool MonthCalendarView::selectDate(QDate date)
{
    if (!isMarked(date))
        return false;
    setSelectedDate(date);
    return true;
}

void MonthCalendarView::showMonth(QDate date)
{
    const QDate month = firstOfMonth(date);
    if (!month.isValid() || month == m_month)
        return;
    beginResetModel();
    m_month = month;
    m_marked.clear();
    endResetModel();
    emit visibleMonthChanged();
    reloadData();
}

void MonthCalendarView::reloadData()
{
    const int generation = ++m_generation;
    const QDate from = firstShownDate();
    const QDate to = lastShownDate();
    if (!m_dataSource) {
        m_marked.clear();
        emit dataChanged(index(0), index(kDaysShown - 1), { MarkedRole });
        return;
    }
    QPointer<MonthCalendarView> self(this);
    m_dataSource->loadDatesFromDate(from, to, [self, generation, from, to] {
        if (self && self->m_generation == generation)
            self->marksLoaded(from, to);
    });
}

void MonthCalendarView::marksLoaded(QDate from, QDate to)
{
    m_marked.clear();
    const QTimeZone zone = Clock::timeZone();
    for (const QDateTime &day : m_dataSource->markedDatesFromDate(from, to))
        m_marked.insert(day.toTimeZone(zone).date());
    emit dataChanged(index(0), index(kDaysShown - 1), { MarkedRole });
}

int MonthCalendarView::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kDaysShown;
}

QVariant MonthCalendarView::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QDate date = firstShownDate().addDays(index.row());
    switch (role) {
    case DateRole: return date;
    case Qt::DisplayRole:
    case DayRole: return date.day();
    case InMonthRole: return date.month() == m_month.month();
    case MarkedRole: return m_marked.contains(date);
    case TodayRole: return date == today();
    case SelectedRole: return date == m_selected;
    default: return {};
    }
}

QHash<int, QByteArray> MonthCalendarView::roleNames() const
{
    return { { DateRole, "date" },     { DayRole, "day" },     { InMonthRole, "inMonth" },
             { MarkedRole, "marked" }, { TodayRole, "today" }, { SelectedRole, "selected" } };
}
