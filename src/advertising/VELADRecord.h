/*
 * Declares the advertisement event record and the four actions it stores.
 */
#pragma once

#include "VELADObject.h"

#include <QDateTime>

// What happened to an advertisement, and when.
class VELADRecord : public VELADObject
{
public:
    // These numbers are what gets written as action_type and uploaded.
    enum Action { Impression = 0, Clicked = 1, Closed = 2, AutoClosed = 3 };

    using VELADObject::VELADObject;
    VELADRecord(const QString &adId, const QDateTime &moment, int action);

    QString adId() const { return text(QStringLiteral("id")).value_or(QString()); }
    QDateTime happendedTime() const;
    int actionType() const;
};
