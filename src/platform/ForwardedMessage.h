#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

// What a later start hands to the running instance over the single-instance channel: a URL with
// the application that opened it, or a push payload. Compact JSON: {"url": ..., "source": ...}
// or {"push": {...}}.
class ForwardedMessage
{
public:
    static ForwardedMessage openUrl(const QString &url, const QString &source = {});
    static ForwardedMessage push(const QVariantMap &payload);

    // None for bytes that are not one of the two forms.
    static std::optional<ForwardedMessage> read(const QByteArray &bytes);
    QByteArray toJson() const;

    bool isPush() const { return m_push.has_value(); }
    QVariantMap pushPayload() const { return m_push.value_or(QVariantMap()); }
    QString url() const { return m_url; }
    QString source() const { return m_source; }

private:
    QString m_url;
    QString m_source;
    std::optional<QVariantMap> m_push;
};
