/*
 * Text helpers for the network clients: percent-encoding and decoding, query building from ordered
 * parameters, query and fragment parsing into a multimap, host extraction, OAuth 2 error mapping
 * and expiry conversions. Building goes through valueText, appendItem, queryString and then
 * URLStringByAddingParameters. Parsing goes through queryParameters, decodedUrlencodedParameters
 * and then urldecodedString. No state is shared, and only dateFromExpiresin reads the clock.
 */
#include "SharingUtilities.h"

#include "platform/Clock.h"

#include <QUrl>

namespace Sharing {

QString urlencodedString(const QString &text)
{
    // The call leaves spaces unescaped, and they are then turned into "+": "a b+c" gives
    // "a+b%2Bc".
    QByteArray encoded = QUrl::toPercentEncoding(text, " ");
    encoded.replace(' ', '+');
    return QString::fromLatin1(encoded);
}

QString urldecodedString(const QString &text)
{
    QString plus = text;
    // The "+" swap comes before decoding, so an encoded "%2B" survives as "+": "a+b%2B" gives "a
    // b+".
    plus.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(plus.toUtf8());
}

namespace {

QString valueText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    // Seventeen significant digits let a double round-trip, so 0.1 gives "0.10000000000000001". A
    // bool gives "1" or "0", and other types give their text.
    case QMetaType::Float: return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default: return value.toString();
    }
}

void appendItem(QStringList &items, const QString &key, const QVariant &value)
{
    const QString text = valueText(value);
    // A pair of "b" and an empty value gives just "b".
    items << (text.isEmpty() ? urlencodedString(key)
                             : urlencodedString(key) + QLatin1Char('=') + urlencodedString(text));
}

} // namespace

QString queryString(const Parameters &parameters)
{
    QStringList items;
    for (const auto &[key, value] : parameters) {
        // A list repeats the key: "tag" with ["x", "y"] gives "tag=x&tag=y", and an empty list
        // gives no item.
        if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
            for (const QVariant &element : value.toList())
                appendItem(items, key, element);
        } else {
            appendItem(items, key, value);
        }
    }
    return items.join(QLatin1Char('&'));
}

QString URLStringByAddingParameters(const QString &url, const Parameters &parameters)
{
    const QString query = queryString(parameters);
    if (query.isEmpty())
        return url;
    return url + (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + query;
}

DecodedParameters decodedUrlencodedParameters(const QString &text)
{
    DecodedParameters parameters;
    // An empty text still gives one piece, stored as an empty key with an empty value.
    for (const QString &piece : text.split(QLatin1Char('&'))) {
        const QStringList parts = piece.split(QLatin1Char('='));
        parameters.insert(urldecodedString(parts.value(0)), urldecodedString(parts.value(1)));
    }
    return parameters;
}

DecodedParameters queryParameters(const QString &url)
{
    const qsizetype question = url.indexOf(QLatin1Char('?'));
    if (question < 0)
        return {};
    const qsizetype hash = url.indexOf(QLatin1Char('#'), question);
    return decodedUrlencodedParameters(url.mid(question + 1, hash < 0 ? -1 : hash - question - 1));
}

QString hostOfURLString(const QString &url)
{
    const qsizetype scheme = url.indexOf(QLatin1String("://"));
    if (scheme < 0)
        return {};
    const qsizetype start = scheme + 3;
    qsizetype end = start;
    while (end < url.size() && !QStringView(u":/?#").contains(url.at(end)))
        ++end;
    return url.mid(start, end - start);
}

std::optional<VELError>
errorByCheckingOAuthv2RedirectURIParameters(const DecodedParameters &parameters)
{
    if (!parameters.contains(QStringLiteral("error")))
        return std::nullopt;
    // The OAuth 2 error names, in their order, and what they say to a user.
    static const std::pair<const char *, const char *> kErrors[] = {
        { "invalid_request", "The request to the network was not valid." },
        { "invalid_client", "The network does not know this application." },
        { "invalid_grant", "The authorization is no longer valid." },
        { "unauthorized_client", "This application may not ask for that." },
        { "access_denied", "The access was refused." },
        { "unsupported_response_type", "The network does not answer that way." },
        { "invalid_scope", "The permissions asked for are not valid." },
        { "server_error", "The network had an error." },
        { "temporarily_unavailable", "The network is not available now; try again later." },
    };
    const QString name = parameters.value(QStringLiteral("error"));
    int code = int(std::size(kErrors));
    QString description = QStringLiteral("Unknown");
    // Names match exactly: "access_denied" gives code 4, and an unknown name keeps code 9 with
    // "Unknown".
    for (int i = 0; i < int(std::size(kErrors)); ++i) {
        if (name == QLatin1String(kErrors[i].first)) {
            code = i;
            description = QLatin1String(kErrors[i].second);
        }
    }
    QVariantMap details;
    // A key given several times keeps only one value in the details, because the map insert
    // replaces. The description is inserted last and replaces any parameter of the same name.
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        details.insert(it.key(), it.value());
    details.insert(QStringLiteral("NSLocalizedDescription"), description);
    return VELError{ kOAuth2ErrorDomain, code, details };
}

QDateTime dateFromExpiresin(const QVariant &expiresIn)
{
    // A value of "3600" or 3600 gives now plus an hour; a text that is not a number converts to 0.
    return Clock::now().addSecs(expiresIn.isValid() ? expiresIn.toLongLong() : 0);
}

double expiresTimestamp(const QDateTime &date)
{
    // Dividing milliseconds by 1000.0 keeps the fraction: 1500 ms gives 1.5.
    return date.toMSecsSinceEpoch() / 1000.0;
}

QDateTime dateFromExpiresTimestamp(double seconds)
{
    // The cast truncates toward zero, and the date is in UTC.
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000), Qt::UTC);
}

} // namespace Sharing
