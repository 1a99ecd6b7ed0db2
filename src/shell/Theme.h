#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QQmlEngine>
#include <QSizeF>

// The theme's colours and fonts for the QML views, by skin key (pictures go through
// "image://skin/<key>"). A key without an entry gives black or the default font.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QColor color(const QString &key) const;
    Q_INVOKABLE QFont font(const QString &key) const;
    // A picture's size in points (its pixels are the screen's); empty without a picture.
    Q_INVOKABLE QSizeF imageSize(const QString &key) const { return pictureSize(key); }
    static QSizeF pictureSize(const QString &key);
};
