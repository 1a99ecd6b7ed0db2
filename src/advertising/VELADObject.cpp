/*
 * Implements the text form, the archived form and the typed lookups of a JSON dictionary record.
 * Each lookup returns empty when the key is missing or holds a different JSON kind.
 */
#include "VELADObject.h"

#include <QJsonDocument>

std::optional<QJsonObject> VELADObject::parse(const QByteArray &data)
{
    if (data.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Valid JSON that is an array or a scalar is rejected, just like malformed text.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QString VELADObject::string() const
{
    return QString::fromUtf8(QJsonDocument(m_dictionary).toJson(QJsonDocument::Compact));
}

void VELADObject::setString(const QString &text)
{
    // Text that does not parse leaves the current dictionary unchanged.
    if (const std::optional<QJsonObject> parsed = parse(text.toUtf8()))
        m_dictionary = *parsed;
}

std::optional<QJsonObject> VELADObject::unarchived(const QJsonValue &value)
{
    const QJsonValue dictionary = value.toObject().value(QStringLiteral("dictionary"));
    return dictionary.isObject() ? std::optional(dictionary.toObject()) : std::nullopt;
}

std::optional<QString> VELADObject::text(const QString &key) const
{
    const QJsonValue value = m_dictionary.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<double> VELADObject::number(const QString &key) const
{
    const QJsonValue value = m_dictionary.value(key);
    // JSON has a single number kind, so integers and fractions both read as double here.
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

std::optional<QJsonObject> VELADObject::object(const QString &key) const
{
    const QJsonValue value = m_dictionary.value(key);
    return value.isObject() ? std::optional(value.toObject()) : std::nullopt;
}

std::optional<QJsonArray> VELADObject::list(const QString &key) const
{
    const QJsonValue value = m_dictionary.value(key);
    return value.isArray() ? std::optional(value.toArray()) : std::nullopt;
}
