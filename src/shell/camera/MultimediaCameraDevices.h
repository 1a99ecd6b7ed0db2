/*
 * A Qt plugin providing the CameraDevices interface from Qt Multimedia's device list.
 */
#pragma once

#include "shell/CameraDevices.h"

#include <QObject>

class MultimediaCameraDevices : public QObject, public CameraDevices
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VELARI_CAMERA_DEVICES_IID)
    Q_INTERFACES(CameraDevices)

public:
    bool hasVideoInput() const override;
};
