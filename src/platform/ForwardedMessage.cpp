/*
 * Turns a forwarded message into compact JSON and back: the two factories fill either the URL and
 * source or the push payload, toJson writes whichever is set, and read accepts only those two
 * shapes.
 */
#include "ForwardedMessage.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kPushKey = QStringLiteral("push");
const QString kUrlKey = QStringLiteral("url");
const QString kSourceKey = QStringLiteral("source");

} // namespace

ForwardedMessage ForwardedMessage::openUrl(const QString &url, const QString &source)
{
    ForwardedMessage message;
    message.m_url = url;
    message.m_source = source;
    return message;
}

ForwardedMessage ForwardedMessage::push(const QVariantMap &payload)
{
    ForwardedMessage message;
    message.m_push = payload;
    return message;
}

std::optional<ForwardedMessage> ForwardedMessage::read(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue push = object.value(kPushKey);
    if (push.isObject())
        return ForwardedMessage::push(push.toObject().toVariantMap());
    const QJsonValue url = object.value(kUrlKey);
    // A "push" key that is present but not an object rejects the message even with a valid "url",
    // so {"push": 1, "url": "x"} gives none.
    if (push.isUndefined() && url.isString())
        return openUrl(url.toString(), object.value(kSourceKey).toString());
    return std::nullopt;
}

QByteArray ForwardedMessage::toJson() const
{
    QJsonObject object;
    if (m_push) {
        object.insert(kPushKey, QJsonObject::fromVariantMap(*m_push));
    } else {
        object.insert(kUrlKey, m_url);
        // An empty source is left out, and read turns a missing one back into an empty string.
        if (!m_source.isEmpty())
            object.insert(kSourceKey, m_source);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
