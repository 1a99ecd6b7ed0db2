// Event descriptions cleaned for rich text.
#include "FuzzInput.h"

#include "platform/HtmlCleaner.h"

#include <QString>
#include <QUrl>

#include <libxml/HTMLparser.h>

#include <memory>
#include <vector>

namespace {

// Gives libxml's zero-terminated name or value as a view up to its first zero byte, without a
// copy, so the view holds only while the node or string it points into is alive.
QByteArrayView nameOf(const xmlChar *name)
{
    return QByteArrayView(reinterpret_cast<const char *>(name));
}

// Takes the scheme as QUrl parses the value; a relative link or text without a scheme has an empty
// scheme and so fails the test.
bool handedOut(const xmlChar *value)
{
    const QString scheme = QUrl(QString::fromUtf8(nameOf(value))).scheme();
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

// Every element and attribute that a parser reads in the text is one the cleaner allows, and
// every link and picture goes to a scheme that is handed out.
bool onlyAllowed(const QByteArray &html)
{
    // The leading "<body>" has the parser read the cleaned text as body content.
    const QByteArray source = "<body>" + html;
    // The context and document are owned with libxml's own free functions as deleters, so each
    // early return below releases both.
    const std::unique_ptr<htmlParserCtxt, void (*)(htmlParserCtxtPtr)> context(htmlNewParserCtxt(),
                                                                               htmlFreeParserCtxt);
    const std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> document(
            htmlCtxtReadMemory(
                    context.get(), source.constData(), int(source.size()), nullptr, "UTF-8",
                    HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR
                            | HTML_PARSE_NOWARNING | HTML_PARSE_NODEFDTD | HTML_PARSE_IGNORE_ENC),
            xmlFreeDoc);
    // Empty input can leave no document, and then there is nothing to refuse; any other failure to
    // parse counts as a refusal.
    if (!document)
        return html.isEmpty();
    // Walks the tree depth first with its own stack: each popped node pushes its next sibling, and
    // elements also push their first child. Null pointers are pushed freely and dropped when
    // popped.
    std::vector<xmlNodePtr> pending{ document->children };
    while (!pending.empty()) {
        xmlNodePtr node = pending.back();
        pending.pop_back();
        if (!node)
            continue;
        pending.push_back(node->next);
        if (node->type != XML_ELEMENT_NODE)
            continue;
        // The children are pushed before the name test, so the content of the skipped html and
        // body frame is still checked.
        pending.push_back(node->children);
        const QByteArrayView name = nameOf(node->name);
        if (name == "html" || name == "body") // the parser's own frame
            continue;
        if (!HtmlCleaner::allowsElement(name))
            return false;
        for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
            const QByteArrayView attributeName = nameOf(attribute->name);
            if (!HtmlCleaner::allowsAttribute(name, attributeName))
                return false;
            if (attributeName == "href" || attributeName == "src") {
                // The attribute's text comes back as a fresh string with entities resolved; it is
                // checked before being freed.
                xmlChar *value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attribute));
                const bool linked = handedOut(value);
                xmlFree(value);
                if (!linked)
                    return false;
            }
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The bytes are decoded as UTF-8 first, so invalid sequences reach the cleaner as replacement
    // characters.
    const QString cleaned = HtmlCleaner::clean(QString::fromUtf8(fuzzBytes(data, size)));
    // Clean text reads back as itself, and holds nothing outside the allow-list.
    FUZZ_CHECK(HtmlCleaner::clean(cleaned) == cleaned);
    FUZZ_CHECK(onlyAllowed(cleaned.toUtf8()));
    return 0;
}
