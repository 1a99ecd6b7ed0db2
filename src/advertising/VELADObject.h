#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

// A record of the advertising library: one JSON dictionary. Typed access gives a value only when
// it is present, not null and of the asked kind; anything else reads as absent.
class VELADObject
{
public:
    VELADObject() = default;
    explicit VELADObject(const QJsonObject &dictionary) : m_dictionary(dictionary) { }
    virtual ~VELADObject() = default;

    // None for empty text or text that is not a JSON object.
    static std::optional<QJsonObject> parse(const QByteArray &data);

    QJsonObject dictionary() const { return m_dictionary; }
    QString string() const;
    // Replaces the dictionary when the text parses.
    void setString(const QString &text);

    // Archived form: the dictionary under "dictionary".
    QJsonObject archived() const { return { { QStringLiteral("dictionary"), m_dictionary } }; }
    static std::optional<QJsonObject> unarchived(const QJsonValue &value);

    std::optional<QString> text(const QString &key) const;
    std::optional<double> number(const QString &key) const;
    std::optional<QJsonObject> object(const QString &key) const;
    std::optional<QJsonArray> list(const QString &key) const;

    // A number as a whole one of type T: truncated, and held to T's range (a reply may say 1e300).
    template<typename T>
    static T whole(double value)
    {
        if (std::isnan(value))
            return 0;
        if (value <= double(std::numeric_limits<T>::min()))
            return std::numeric_limits<T>::min();
        if (value >= double(std::numeric_limits<T>::max()))
            return std::numeric_limits<T>::max();
        return T(value);
    }

protected:
    QJsonObject m_dictionary;
};
