/*
 * Fills the three filter wheels with fixed keys and localized names, and puts a city's districts
 * after the two fixed district rows. It keeps each wheel's selected row inside that wheel's list
 * and signals only when a selection actually moves.
 */
#include "PickerDataSource.h"

#include "platform/LocalizedStrings.h"

#include <algorithm>

namespace {

QStringList localized(std::initializer_list<const char *> keys)
{
    QStringList texts;
    for (const char *key : keys)
        texts << LocalizedStrings::text(key);
    return texts;
}

} // namespace

PickerDataSource::PickerDataSource(QObject *parent) : QObject(parent)
{
    reset();
}

void PickerDataSource::reset()
{
    // Keys and names are filled in the same order, and one row index reads both lists, so each
    // pair must stay the same length.
    m_dayTypes = { "future", "weekend", "today", "tomorrow", "week" };
    m_dayTypeNames = localized({ "lsAllTime", "lsWeekend", "lsToday", "lsTomorrow", "lsThisWeek" });
    m_types = { "all",        "music", "film",   "drama",  "commonweal", "salon",
                "exhibition", "party", "sports", "travel", "others" };
    m_typeNames = localized({ "lsAllCategory", "lsMusicCategory", "lsFilmCategory",
                              "lsDramaCategory", "lsCommonwealCategory", "lsSalonCategory",
                              "lsExhibitionCategory", "lsPartyCategory", "lsSportCategory",
                              "lsTravelCategory", "lsOtherCategory" });
    m_dayTypeRow = 0;
    m_typeRow = 0;
    resetDistricts();
    emit rowsChanged();
}

void PickerDataSource::resetDistricts()
{
    m_districtUids = { "all", "nearby" };
    m_districtNames = localized({ "lsAllDistrict", "lsNearby" });
    m_districtRow = 0;
    emit districtsChanged();
}

void PickerDataSource::updateDistrictArray(const QList<VELLocPtr> &districts)
{
    // Starts again from the two fixed rows at row 0, so districts from an earlier city are dropped
    // rather than added to.
    resetDistricts();
    for (const VELLocPtr &district : districts) {
        m_districtUids << district->uid();
        m_districtNames << district->name();
    }
    emit districtsChanged();
    emit rowsChanged();
}

int PickerDataSource::numberOfRowsInComponent(int wheel) const
{
    switch (wheel) {
    case DistrictWheel: return int(m_districtUids.size());
    case DayTypeWheel: return int(m_dayTypes.size());
    case TypeWheel: return int(m_types.size());
    default: return 0;
    }
}

void PickerDataSource::selectRow(int wheel, int row)
{
    // An unknown wheel has no rows and stops here, so the pointer choice below only ever sees the
    // three real wheels.
    const int count = numberOfRowsInComponent(wheel);
    if (count == 0)
        return;
    // A row past either end goes to the nearest end: with four district rows, row 7 becomes 3 and
    // row -2 becomes 0.
    const int kept = std::clamp(row, 0, count - 1);
    int *selected = wheel == DistrictWheel ? &m_districtRow
            : wheel == DayTypeWheel        ? &m_dayTypeRow
                                           : &m_typeRow;
    if (*selected == kept)
        return;
    *selected = kept;
    emit rowsChanged();
}
