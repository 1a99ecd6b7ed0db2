#pragma once

#include <QString>

// An event's description as Qt's rich text draws it in its column: the service's HTML cleaned to
// what rich text may show, inside the description's style (its font, 180 % lines, line feeds as
// line breaks). Pictures from the service's picture hosts are named through the picture cache
// and fitted to the column; any other picture shows its alt text, so nothing in the text is ever
// fetched from elsewhere. Tables and pictures wider than the column lose their width.
class EventDescription
{
public:
    static constexpr int kColumnWidth = 280;
    // The description's font was sized for a page laid out this wide and scaled to its column.
    static constexpr int kPageLayoutWidth = 980;
    static constexpr int kPageFontSize = 38;
    // The font size drawn in the column, in pixels.
    static constexpr int kFontPixelSize
            = (kPageFontSize * kColumnWidth + kPageLayoutWidth / 2) / kPageLayoutWidth;
    // The height of a line of text, 180 % of the font's size.
    static constexpr qreal kLineHeight = kFontPixelSize * 1.8;

    static QString html(const QString &content);
};
