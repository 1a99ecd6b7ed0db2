#include "VELQuery.h"

namespace {

// Characters that may stand in a URL as they are; everything else is escaped as UTF-8.
const QByteArray kUrlCharacters = "!#$%&'()*+,/:;=?@[]~";

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Escaped once: an escape already in the text (an identifier made a path segment) stays as it is.
QString escapedForUrl(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray escaped;
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) != '%' || i + 2 >= bytes.size() || !isHexDigit(bytes.at(i + 1))
            || !isHexDigit(bytes.at(i + 2)))
            continue;
        escaped += bytes.mid(plainFrom, i - plainFrom).toPercentEncoding(kUrlCharacters);
        escaped += bytes.mid(i, 3);
        plainFrom = i + 3;
        i += 2;
    }
    escaped += bytes.mid(plainFrom).toPercentEncoding(kUrlCharacters);
    return QString::fromLatin1(escaped);
}

QString escapedComponent(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

VELQuery::VELQuery(const QString &subPath, const QVariantMap &parameters)
    : m_subPath(subPath), m_parameters(parameters)
{ }

QString VELQuery::plainText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

QString VELQuery::path(const QString &pathTemplate, const QString &identifier)
{
    // "." and ".." would name another path however they are escaped: no query can be made.
    if (identifier == u"." || identifier == u"..")
        return QString();
    return pathTemplate.arg(escapedComponent(identifier));
}

QString VELQuery::parametersUrlString() const
{
    QString query;
    for (auto it = m_parameters.cbegin(); it != m_parameters.cend(); ++it) {
        query += query.isEmpty() ? u'?' : u'&';
        query += escapedComponent(it.key()) + u'=' + escapedComponent(plainText(it.value()));
    }
    return query;
}

QString VELQuery::requestURLString() const
{
    if (m_subPath.isNull())
        return QString(); // sending it fails as a request that cannot be made
    return escapedForUrl(m_apiBaseUrlString + m_subPath) + parametersUrlString();
}

QUrl VELQuery::requestURL() const
{
    return QUrl::fromEncoded(requestURLString().toLatin1());
}
