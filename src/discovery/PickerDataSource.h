#pragma once

#include "api/VELLoc.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The three wheels of the browse filter: district (all, nearby, then the city's districts), time
// range and category. Each wheel has the keys sent to the service and the names shown; the
// selected rows are the ones being edited.
class PickerDataSource : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the browse screen")
    Q_PROPERTY(QStringList districtNameArray READ districtNameArray NOTIFY districtsChanged)
    Q_PROPERTY(QStringList dayTypeNameArray READ dayTypeNameArray CONSTANT)
    Q_PROPERTY(QStringList typeNameArray READ typeNameArray CONSTANT)
    Q_PROPERTY(int districtRow READ districtRow NOTIFY rowsChanged)
    Q_PROPERTY(int dayTypeRow READ dayTypeRow NOTIFY rowsChanged)
    Q_PROPERTY(int typeRow READ typeRow NOTIFY rowsChanged)

public:
    enum Wheel { DistrictWheel = 0, DayTypeWheel = 1, TypeWheel = 2 };
    Q_ENUM(Wheel)
    static constexpr int kNearbyRow = 1;

    explicit PickerDataSource(QObject *parent = nullptr);

    // Back to the fixed rows, every wheel at row 0, no districts.
    void reset();
    // The district wheel for a city: all, nearby, then its districts; back to row 0.
    void updateDistrictArray(const QList<VELLocPtr> &districts);

    QStringList districtUidArray() const { return m_districtUids; }
    QStringList districtNameArray() const { return m_districtNames; }
    QStringList dayTypeArray() const { return m_dayTypes; }
    QStringList dayTypeNameArray() const { return m_dayTypeNames; }
    QStringList typeArray() const { return m_types; }
    QStringList typeNameArray() const { return m_typeNames; }

    int numberOfRowsInComponent(int wheel) const;
    int districtRow() const { return m_districtRow; }
    int dayTypeRow() const { return m_dayTypeRow; }
    int typeRow() const { return m_typeRow; }
    // A row the user turned a wheel to (or the screen set); rows past a wheel's end are kept
    // out of it.
    Q_INVOKABLE void selectRow(int wheel, int row);

    QString districtUid() const { return m_districtUids.value(m_districtRow); }
    QString districtName() const { return m_districtNames.value(m_districtRow); }
    QString dayType() const { return m_dayTypes.value(m_dayTypeRow); }
    QString dayTypeName() const { return m_dayTypeNames.value(m_dayTypeRow); }
    QString type() const { return m_types.value(m_typeRow); }
    QString typeName() const { return m_typeNames.value(m_typeRow); }

signals:
    void districtsChanged();
    void rowsChanged();

private:
    void resetDistricts();

    QStringList m_districtUids;
    QStringList m_districtNames;
    QStringList m_dayTypes;
    QStringList m_dayTypeNames;
    QStringList m_types;
    QStringList m_typeNames;
    int m_districtRow = 0;
    int m_dayTypeRow = 0;
    int m_typeRow = 0;
};
