#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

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

protected:
    QJsonObject m_dictionary;
};
