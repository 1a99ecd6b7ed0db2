#pragma once

#include "VELObject.h"

#include <QJsonDocument>
#include <QString>

#include <optional>
#include <typeinfo>

// What the friend lists show of an account, whichever network it comes from.
class UserProtocol
{
public:
    virtual ~UserProtocol() = default;
    virtual QString identifier() const = 0;
    virtual QString avatar() const = 0;
    virtual QString screenName() const = 0;
    virtual QString desc() const = 0;
    virtual bool isFollowing() const = 0;

    // The record's account, or none when the record is not an account.
    static const UserProtocol *of(const VELObjectPtr &record)
    {
        return dynamic_cast<const UserProtocol *>(record.get());
    }
    // The same account: the same kind of record with the same identifier (a reloaded list
    // brings new record objects for the same people).
    static bool isSame(const VELObjectPtr &a, const VELObjectPtr &b)
    {
        const UserProtocol *left = of(a);
        const UserProtocol *right = of(b);
        if (!left || !right)
            return false;
        const VELObject &leftRecord = *a;
        const VELObject &rightRecord = *b;
        return typeid(leftRecord) == typeid(rightRecord)
                && left->identifier() == right->identifier();
    }
};

// A list reply that is a bare JSON array of records.
template<typename Item>
class VELRecordArray
{
public:
    using ItemPtr = std::shared_ptr<Item>;

    // None for an empty text or one that is not a JSON array.
    static std::optional<VELRecordArray> arrayWithString(const QString &text)
    {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isArray())
            return std::nullopt;
        return VELRecordArray(document.array());
    }

    QJsonArray array() const { return m_array; }
    QString string() const
    {
        return QString::fromUtf8(QJsonDocument(m_array).toJson(QJsonDocument::Compact));
    }
    // One record per object element, in order; other elements are skipped.
    QList<ItemPtr> objectArray() const
    {
        QList<ItemPtr> records;
        for (const QJsonValue &element : m_array) {
            if (element.isObject())
                records.append(std::make_shared<Item>(element.toObject()));
        }
        return records;
    }

private:
    explicit VELRecordArray(const QJsonArray &array) : m_array(array) { }
    QJsonArray m_array;
};
