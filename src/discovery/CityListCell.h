#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A row of the city chooser: the city's name and, for the chosen city, a check mark.
class CityListCell : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString titleText READ titleText NOTIFY changed)
    Q_PROPERTY(bool hasCheckImage READ hasCheckImage NOTIFY changed)

public:
    static constexpr qreal kRowHeight = 40;

    explicit CityListCell(QObject *parent = nullptr);
    explicit CityListCell(const QString &reuseIdentifier, QObject *parent = nullptr);

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    QString titleText() const { return m_titleText; }
    void setTitleText(const QString &text);
    bool hasCheckImage() const { return m_hasCheckImage; }
    void setHasCheckImage(bool has);

signals:
    void changed();

private:
    QString m_reuseIdentifier;
    QString m_titleText;
    bool m_hasCheckImage = false;
};
