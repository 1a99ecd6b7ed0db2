/*
 * Holds a city row's title and check mark; each setter emits changed even when the value is the
 * same.
 */
#include "CityListCell.h"

CityListCell::CityListCell(QObject *parent) : QObject(parent) { }

CityListCell::CityListCell(const QString &reuseIdentifier, QObject *parent)
    : QObject(parent), m_reuseIdentifier(reuseIdentifier)
{ }

void CityListCell::setTitleText(const QString &text)
{
    m_titleText = text;
    emit changed();
}

void CityListCell::setHasCheckImage(bool has)
{
    m_hasCheckImage = has;
    emit changed();
}
