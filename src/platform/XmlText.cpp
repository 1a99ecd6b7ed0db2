/*
 * Keeps only the code points XML 1.0 allows and returns them as UTF-8. A surrogate is kept only
 * when its pair follows, so lone halves are dropped.
 */
#include "XmlText.h"

namespace {

bool isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
            || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

QByteArray XmlText::characters(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Every valid pair lies in U+10000 to U+10FFFF, so it needs no range check.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            kept.append(c).append(text.at(++i));
            continue;
        }
        if (!c.isSurrogate() && isXmlCharacter(c.unicode()))
            kept.append(c);
    }
    return kept.toUtf8();
}
