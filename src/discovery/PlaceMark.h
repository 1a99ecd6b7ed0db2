#pragma once

#include "platform/WebMercator.h"

#include <QString>

// One marker on a map: where, its title and its subtitle.
struct PlaceMark
{
    PlaceMark() = default;
    PlaceMark(double latitude, double longitude) : coordinate{ latitude, longitude } { }

    GeoCoordinate coordinate;
    QString name;
    QString address;
};
