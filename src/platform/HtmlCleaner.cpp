#include "HtmlCleaner.h"

#include "XmlText.h"

#include <QUrl>

#include <libxml/HTMLparser.h>
#include <libxml/SAX2.h>
#include <libxml/tree.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Recover from broken markup, never touch the network, stay quiet, and read the bytes as the
// UTF-8 they are whatever a <meta charset> inside claims. Not XML_PARSE_HUGE: libxml2's own
// depth and size limits stay in force.
constexpr int kParseOptions = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR
        | HTML_PARSE_NOWARNING | HTML_PARSE_NODEFDTD | HTML_PARSE_IGNORE_ENC | HTML_PARSE_COMPACT;

// An element unwrapped from between two others can leave markup that reads back as another tree
// (a <p> inside a <font> inside a <b> closes the <b> once the <font> is gone): such a text is
// cleaned again until it reads back as itself, which one more pass almost always gives.
constexpr int kMaxPasses = 4;

// A hard stop for the walk, should a parser ever give a deeper tree than libxml2 does today.
constexpr size_t kMaxWalkDepth = 1024;

constexpr QByteArrayView kKeptElements[] = {
    "p",      "br",   "div", "span", "h1", "h2", "h3",    "h4",  "h5",    "h6",
    "strong", "b",    "em",  "i",    "u",  "s",  "small", "sub", "sup",   "blockquote",
    "pre",    "code", "ul",  "ol",   "li", "dl", "dt",    "dd",  "table", "thead",
    "tbody",  "tr",   "th",  "td",   "hr", "a",  "img",
};
constexpr QByteArrayView kVoidElements[] = { "br", "hr", "img" };
constexpr QByteArrayView kTableParts[] = { "thead", "tbody", "tr", "th", "td" };

// Elements whose content is no text for a reader: code, styles, embedded documents, the head,
// form controls, media and drawings. Not embed, source, track or wbr: the parser does not know
// them as empty, so what follows them would go with them.
constexpr QByteArrayView kDroppedElements[] = {
    "script", "style",    "iframe",   "frame",    "frameset", "noframes", "object", "applet",
    "param",  "noscript", "template", "head",     "title",    "meta",     "link",   "base",
    "select", "option",   "optgroup", "datalist", "textarea", "input",    "button", "svg",
    "math",   "audio",    "video",    "canvas",   "map",      "area",     "xml",
};

template<size_t N>
bool listed(const QByteArrayView (&list)[N], QByteArrayView name)
{
    return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

QByteArrayView nameOf(const xmlChar *name)
{
    return QByteArrayView(reinterpret_cast<const char *>(name));
}

enum class Kind { Kept, Void, Unwrapped, Dropped };

Kind kindOf(QByteArrayView name)
{
    if (listed(kVoidElements, name))
        return Kind::Void;
    if (listed(kKeptElements, name))
        return Kind::Kept;
    if (listed(kDroppedElements, name))
        return Kind::Dropped;
    return Kind::Unwrapped;
}

void appendEscaped(QByteArray &out, QByteArrayView text)
{
    qsizetype plain = 0; // start of the run of characters that need no escape
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char *escape = nullptr;
        switch (text[i]) {
        case '&': escape = "&amp;"; break;
        case '<': escape = "&lt;"; break;
        case '>': escape = "&gt;"; break;
        case '"': escape = "&quot;"; break;
        default: continue;
        }
        out.append(text.sliced(plain, i - plain)).append(escape);
        plain = i + 1;
    }
    out.append(text.sliced(plain));
}

// Only absolute web addresses, and mail addresses where a link may take one: anything else
// (script and data URLs, local files, relative or schemeless addresses) is nothing we hand out.
std::optional<QByteArray> address(const QByteArray &value, bool mailAllowed)
{
    const QUrl url(QString::fromUtf8(value).trimmed(), QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme();
    const bool web = (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
    const bool mail = mailAllowed && scheme == u"mailto" && !url.path().isEmpty();
    if (!web && !mail)
        return std::nullopt;
    return url.toEncoded(QUrl::FullyEncoded);
}

// A plain number from 1 to `limit`, written again without leading zeros.
std::optional<QByteArray> count(QByteArrayView text, int limit)
{
    if (text.isEmpty() || text.size() > 4
        || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int value = text.toInt();
    if (value < 1 || value > limit)
        return std::nullopt;
    return QByteArray::number(value);
}

// Sizes a layout can afford: a picture or table column no wider than a few screens, a cell that
// spans a table's worth of cells, not a hundred thousand of them.
std::optional<QByteArray> attributeValue(QByteArrayView name, const QByteArray &value)
{
    if (name == "href")
        return address(value, true);
    if (name == "src")
        return address(value, false);
    if (name == "alt")
        return value;
    const QByteArray trimmed = value.trimmed();
    if (name == "width" || name == "height") {
        if (trimmed.endsWith('%')) {
            const auto percent = count(QByteArrayView(trimmed).chopped(1), 100);
            return percent ? std::optional(*percent + '%') : std::nullopt;
        }
        return count(trimmed, 4096);
    }
    if (name == "colspan" || name == "rowspan")
        return count(trimmed, 100);
    if (name == "align") {
        const QByteArray side = trimmed.toLower();
        if (side == "left" || side == "right" || side == "center" || side == "justify")
            return side;
    }
    return std::nullopt;
}

QByteArray contentOf(xmlNodePtr node)
{
    xmlChar *content = xmlNodeGetContent(node);
    const QByteArray text(reinterpret_cast<const char *>(content));
    xmlFree(content);
    return text;
}

// Writes the allowed part of a parsed tree as HTML, escaping every text and attribute value
// itself. Walks with a stack of its own, so that a deep tree costs memory, not the call stack.
class Writer
{
public:
    QByteArray write(xmlNodePtr first)
    {
        m_restructured = false;
        struct Open
        {
            xmlNodePtr next;       // where to go on once this element is done
            QByteArrayView endTag; // empty when the element itself is not written
            bool table;
        };
        std::vector<Open> open;
        int depth = 0;  // elements written and still open
        int tables = 0; // tables open, written or not
        xmlNodePtr node = first;
        while (node || !open.empty()) {
            if (!node) {
                const Open done = open.back();
                open.pop_back();
                if (!done.endTag.isEmpty()) {
                    m_out += "</";
                    m_out += done.endTag;
                    m_out += '>';
                    --depth;
                }
                if (done.table)
                    --tables;
                node = done.next;
                continue;
            }
            if (node->type == XML_TEXT_NODE) {
                appendEscaped(m_out, nameOf(node->content));
                node = node->next;
                continue;
            }
            if (node->type != XML_ELEMENT_NODE) { // comments, processing instructions, DTDs
                node = node->next;
                continue;
            }
            const QByteArrayView name = nameOf(node->name);
            const Kind kind = open.size() < kMaxWalkDepth ? kindOf(name) : Kind::Dropped;
            const bool table = name == "table";
            const bool tooDeepATable = (table || listed(kTableParts, name))
                    && tables + int(table) > HtmlCleaner::kMaxTableDepth;
            // Too deep a table's rows and cells stay apart as blocks.
            const QByteArrayView tag = !tooDeepATable    ? name
                    : name == "thead" || name == "tbody" ? QByteArrayView()
                                                         : QByteArrayView("div");
            // A picture from nowhere would draw as a broken one.
            const bool written = (kind == Kind::Kept || kind == Kind::Void) && !tag.isEmpty()
                    && depth < HtmlCleaner::kMaxDepth && (name != "img" || hasPicture(node));
            if (written)
                startTag(node, tag);
            if (tooDeepATable
                || (!written
                    && (kind == Kind::Kept
                        || (kind == Kind::Unwrapped && name != "html" && name != "body"))))
                m_restructured = true;
            if (kind == Kind::Void || kind == Kind::Dropped) {
                node = node->next;
                continue;
            }
            open.push_back({ node->next, written ? tag : QByteArrayView(), table });
            if (written)
                ++depth;
            if (table)
                ++tables;
            node = node->children;
        }
        return m_out;
    }

    // Whether the last text written lost elements around text that stayed.
    bool restructured() const { return m_restructured; }

private:
    static bool hasPicture(xmlNodePtr image)
    {
        for (xmlAttrPtr attribute = image->properties; attribute; attribute = attribute->next) {
            if (nameOf(attribute->name) == "src")
                return address(contentOf(reinterpret_cast<xmlNodePtr>(attribute)), false)
                        .has_value();
        }
        return false;
    }

    void startTag(xmlNodePtr element, QByteArrayView name)
    {
        m_out += '<';
        m_out += name;
        std::vector<QByteArrayView> written;
        for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
            const QByteArrayView attributeName = nameOf(attribute->name);
            if (!HtmlCleaner::allowsAttribute(name, attributeName)
                || std::find(written.begin(), written.end(), attributeName) != written.end())
                continue;
            const auto value = attributeValue(attributeName,
                                              contentOf(reinterpret_cast<xmlNodePtr>(attribute)));
            if (!value)
                continue;
            written.push_back(attributeName);
            m_out += ' ';
            m_out += attributeName;
            m_out += "=\"";
            appendEscaped(m_out, *value);
            m_out += '"';
        }
        m_out += '>';
    }

    QByteArray m_out;
    bool m_restructured = false;
};

// The tree keeps only the local part of a prefixed name ("o:p" as "p"), and so would show an
// element that the parser did not treat as one (a <p> that closed nothing): such a name stays
// whole, as an unknown one.
void startElement(void *context, const xmlChar *name, const xmlChar **attributes)
{
    if (!xmlStrchr(name, ':')) {
        xmlSAX2StartElement(context, name, attributes);
        return;
    }
    const QByteArray unknown = QByteArray(reinterpret_cast<const char *>(name)).replace(':', '-');
    xmlSAX2StartElement(context, reinterpret_cast<const xmlChar *>(unknown.constData()),
                        attributes);
}

QByteArray cleanOnce(const QByteArray &utf8, bool *restructured)
{
    *restructured = false;
    // Opening the body first keeps the text exactly where it starts: no leading line feed goes
    // as blank space before the document, and no paragraph is implied around bare text.
    const QByteArray source = "<body>" + utf8;
    const std::unique_ptr<htmlParserCtxt, void (*)(htmlParserCtxtPtr)> context(htmlNewParserCtxt(),
                                                                               htmlFreeParserCtxt);
    if (!context)
        return {};
    context->sax->startElement = startElement;
    const std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> document(
            htmlCtxtReadMemory(context.get(), source.constData(), int(source.size()), nullptr,
                               "UTF-8", kParseOptions),
            xmlFreeDoc);
    if (!document)
        return {};
    Writer writer;
    QByteArray cleaned = writer.write(document->children);
    *restructured = writer.restructured();
    return cleaned;
}

// The description's first kMaxInputBytes as UTF-8, cut between characters, without the control
// characters that no text shows. Only a head of a huge text is converted at all: no character
// takes less than one byte.
QByteArray boundedText(const QString &html)
{
    QByteArray bytes = XmlText::characters(html.left(HtmlCleaner::kMaxInputBytes));
    if (bytes.size() > HtmlCleaner::kMaxInputBytes) {
        qsizetype end = HtmlCleaner::kMaxInputBytes;
        while (end > 0 && (uchar(bytes.at(end)) & 0xC0) == 0x80)
            --end;
        bytes.truncate(end);
    }
    return bytes;
}

} // namespace

QString HtmlCleaner::clean(const QString &html)
{
    bool restructured = false;
    QByteArray cleaned = cleanOnce(boundedText(html), &restructured);
    for (int pass = 1; restructured && pass < kMaxPasses; ++pass)
        cleaned = cleanOnce(cleaned, &restructured);
    return QString::fromUtf8(cleaned);
}

bool HtmlCleaner::allowsElement(QByteArrayView name)
{
    return listed(kKeptElements, name);
}

bool HtmlCleaner::allowsAttribute(QByteArrayView element, QByteArrayView attribute)
{
    if (!allowsElement(element))
        return false;
    if (attribute == "href")
        return element == "a";
    if (attribute == "src" || attribute == "alt")
        return element == "img";
    const bool sized = element == "img" || element == "table" || element == "td" || element == "th";
    if (attribute == "width" || attribute == "height")
        return sized;
    if (attribute == "colspan" || attribute == "rowspan")
        return element == "td" || element == "th";
    if (attribute == "align")
        return sized || element == "p" || element == "div" || element == "tr"
                || (element.size() == 2 && element.startsWith('h') && element.at(1) >= '1'
                    && element.at(1) <= '6');
    return false;
}
