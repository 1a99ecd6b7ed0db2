#pragma once

#include <QByteArrayView>
#include <QString>

// An event description's HTML reduced to what Qt's rich text should draw: text, its structure
// (paragraphs, headings, lists, tables, emphasis), links to http(s) and mailto, and pictures from
// http(s). Read with libxml2's lenient HTML parser, so broken markup reads as a browser would
// mostly read it, and written back by our own serializer, so nothing the parser kept can break
// out of its element. Scripts, styles, frames, forms' controls, comments and event handlers go.
class HtmlCleaner
{
public:
    // A description longer than this is cut (at a character) before it is read: some twenty
    // pages of text, and broken markup of this size still reads in a few tens of milliseconds.
    static constexpr qsizetype kMaxInputBytes = 64 * 1024;
    // Elements nested deeper than this give only their text.
    static constexpr int kMaxDepth = 64;
    // Tables inside this many others give only their cells' content, a block for each: Qt's
    // layout of nested tables takes time that doubles with each level.
    static constexpr int kMaxTableDepth = 4;

    static QString clean(const QString &html);

    // What the output may hold; names in lower case, as the parser gives them.
    static bool allowsElement(QByteArrayView name);
    static bool allowsAttribute(QByteArrayView element, QByteArrayView attribute);
};
