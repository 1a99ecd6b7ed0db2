#include "EventDescription.h"

#include "platform/HtmlCleaner.h"
#include "storage/CachedPictureProvider.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

namespace {

// The cleaner writes every attribute once, lower case, double-quoted and escaped, so its own
// output can be read back tag by tag.
const QRegularExpression &sizedTag()
{
    static const QRegularExpression tag(
            QStringLiteral("<(img|table|td|th)((?: [a-z]+=\"[^\"]*\")*)>"));
    return tag;
}

QHash<QString, QString> attributesOf(const QString &text)
{
    static const QRegularExpression attribute(QStringLiteral(" ([a-z]+)=\"([^\"]*)\""));
    QHash<QString, QString> attributes;
    for (const QRegularExpressionMatch &match : attribute.globalMatch(text))
        attributes.insert(match.captured(1), match.captured(2));
    return attributes;
}

QString unescaped(QString value)
{
    return value.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

// A width attribute in pixels of the column: plain, or a share of the column; 0 for none.
int pixelsOf(const QString &width)
{
    if (width.endsWith(QLatin1Char('%')))
        return width.chopped(1).toInt() * EventDescription::kColumnWidth / 100;
    return width.toInt();
}

QString picture(const QHash<QString, QString> &attributes)
{
    const int given = pixelsOf(attributes.value(QStringLiteral("width")));
    const int width = given > 0 ? std::min(given, int(EventDescription::kColumnWidth))
                                : EventDescription::kColumnWidth;
    const QUrl source = CachedPictureProvider::source(
            QUrl(unescaped(attributes.value(QStringLiteral("src"))), QUrl::StrictMode), width);
    if (source.isEmpty())
        return attributes.value(QStringLiteral("alt")); // still escaped
    QString tag = QStringLiteral("<img src=\"%1\"").arg(source.toString(QUrl::FullyEncoded));
    // Both sides given keep their proportions at the width shown; one alone waits for the
    // picture, which arrives at most that wide.
    const int height = attributes.value(QStringLiteral("height")).toInt();
    if (given > 0 && height > 0)
        tag += QStringLiteral(" width=\"%1\" height=\"%2\"")
                       .arg(width)
                       .arg(std::max(1, int(qint64(height) * width / given)));
    return tag + QStringLiteral(" alt=\"%1\">").arg(attributes.value(QStringLiteral("alt")));
}

QString fitted(const QString &cleaned)
{
    QString out;
    qsizetype from = 0;
    for (const QRegularExpressionMatch &match : sizedTag().globalMatch(cleaned)) {
        out += QStringView(cleaned).mid(from, match.capturedStart() - from);
        from = match.capturedEnd();
        const QString name = match.captured(1);
        if (name == QLatin1String("img")) {
            out += picture(attributesOf(match.captured(2)));
            continue;
        }
        // A table or cell wider than the column takes the column's width instead.
        static const QRegularExpression tooWide(QStringLiteral(" width=\"(\\d+)\""));
        QString tag = match.captured(0);
        const QRegularExpressionMatch width = tooWide.match(tag);
        if (width.hasMatch() && width.captured(1).toInt() > EventDescription::kColumnWidth)
            tag.remove(width.capturedStart(), width.capturedLength());
        out += tag;
    }
    out += QStringView(cleaned).mid(from);
    return out;
}

} // namespace

QString EventDescription::html(const QString &content)
{
    // The cleaner keeps no more than this: the line feeds of the rest are not worth expanding.
    QString body = content.left(HtmlCleaner::kMaxInputBytes);
    body.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    // Lines of text are 180 % of the font size high, as a browser draws them; a line with a
    // picture is as high as the picture, where Qt's own proportional height would add 80 % of
    // the picture above it.
    return QStringLiteral("<html><head><style type=\"text/css\">body {font-family: \"%1\"; "
                          "font-size: %2px; line-height: %3px; -qt-line-height-type: minimum;}"
                          "</style></head><body>%4</body></html>")
            .arg(QStringLiteral("helvetica"), QString::number(kFontPixelSize),
                 QString::number(kLineHeight), fitted(HtmlCleaner::clean(body)));
}
