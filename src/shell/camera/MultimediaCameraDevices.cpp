/*
 * Reports whether Qt Multimedia currently lists any video input.
 */
#include "MultimediaCameraDevices.h"

#include <QCameraDevice>
#include <QMediaDevices>

bool MultimediaCameraDevices::hasVideoInput() const
{
    return !QMediaDevices::videoInputs().isEmpty();
}
