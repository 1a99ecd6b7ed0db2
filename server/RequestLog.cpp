/*
 * Appends one compact JSON line per request to a log file, opened in append mode and limited to
 * owner read and write. append does nothing until open has succeeded. Each line holds the UTC time
 * with milliseconds, method, path, the query as received, headers with repeats joined, and the
 * body, kept as text when it decodes as UTF-8 with no control characters other than tab, CR or LF,
 * and as base64 with "bodyEncoding" otherwise. Every line is flushed as soon as it is written.
 */
#include "RequestLog.h"

#include "ServiceRequest.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

// Permissions are set after opening, so an existing log file is tightened too.
bool RequestLog::open(const QString &path)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // Bodies hold passwords and tokens as sent.
    m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

namespace {

// A stateless decoder flags a cut-off trailing sequence as an error instead of holding it back; a
// NUL byte or escape character also makes the body binary, while an empty body counts as text.
bool isText(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\r')
            && c != QLatin1Char('\t'))
            return false;
    }
    return true;
}

} // namespace

void RequestLog::append(const ServiceRequest &request, const QByteArray &encodedQuery)
{
    if (!m_file.isOpen())
        return;
    QJsonObject headers;
    // Repeated headers are joined in arrival order, e.g. two Cookie headers give "a=1, b=2"; names
    // differing only in case stay separate keys.
    for (const auto &[name, value] : request.headers) {
        const QString key = QString::fromLatin1(name);
        const QString text = QString::fromLatin1(value);
        headers.insert(key,
                       headers.contains(key) ? headers.value(key).toString() + ", " + text : text);
    }
    QJsonObject line{ { "time", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) },
                      { "method", QString::fromLatin1(request.method) },
                      { "path", request.path },
                      { "query", QString::fromLatin1(encodedQuery) },
                      { "headers", headers } };
    if (isText(request.body)) {
        line.insert("body", QString::fromUtf8(request.body));
    } else {
        line.insert("body", QString::fromLatin1(request.body.toBase64()));
        line.insert("bodyEncoding", QStringLiteral("base64"));
    }
    // One newline-terminated object per request keeps the file readable line by line as JSON
    // Lines.
    m_file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    m_file.flush();
}
