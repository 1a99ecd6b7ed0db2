#pragma once

#include <QtPlugin>

// Whether the machine has a camera. Qt Multimedia answers through a plugin loaded on the first
// question, so that a start that takes no pictures does not load it.
class CameraDevices
{
public:
    virtual ~CameraDevices() = default;
    virtual bool hasVideoInput() const = 0;

    // False when the plugin is missing (and says so once).
    static bool available();
};

#define VELARI_CAMERA_DEVICES_IID "com.velari.events.CameraDevices/1.0"
Q_DECLARE_INTERFACE(CameraDevices, VELARI_CAMERA_DEVICES_IID)
