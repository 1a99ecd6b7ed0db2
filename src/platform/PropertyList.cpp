/*
 * Converts QVariant trees to and from XML property lists with libxml2. toXml builds a document
 * with the plist doctype and a versioned root, and append walks the value, turning maps, lists and
 * scalars into dict, array and leaf elements. fromXml parses the bytes, demands a plist root with
 * exactly one element child, and lets read rebuild the variant from it. Any unsupported type or
 * malformed element fails the whole call with an empty optional, never a partial result.
 */
#include "PropertyList.h"

#include "XmlText.h"

#include <QDateTime>
#include <QTimeZone>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace {

const xmlChar *x(const char *text)
{
    return reinterpret_cast<const xmlChar *>(text);
}

// Returns false when any nested value has an unsupported type; nodes already added stay in the
// tree, which toXml then frees.
bool append(xmlNodePtr parent, const QVariant &value)
{
    // xmlNewTextChild escapes markup characters in the text, so leaf contents need no further
    // quoting here.
    auto leaf = [parent](const char *name, const QByteArray &text) {
        xmlNewTextChild(parent, nullptr, x(name), x(text.constData()));
        return true;
    };
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        xmlNodePtr dict = xmlNewChild(parent, nullptr, x("dict"), nullptr);
        const QVariantMap map = value.toMap();
        // QVariantMap iterates in key order, so keys are written sorted, each followed directly by
        // its value.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            xmlNewTextChild(dict, nullptr, x("key"), x(XmlText::characters(it.key()).constData()));
            if (!append(dict, it.value()))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        xmlNodePtr array = xmlNewChild(parent, nullptr, x("array"), nullptr);
        for (const QVariant &item : value.toList()) {
            if (!append(array, item))
                return false;
        }
        return true;
    }
    case QMetaType::QString: return leaf("string", XmlText::characters(value.toString()));
    case QMetaType::Bool:
        xmlNewChild(parent, nullptr, x(value.toBool() ? "true" : "false"), nullptr);
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    // Every integer type is written as a signed 64-bit decimal.
    case QMetaType::ULongLong: return leaf("integer", QByteArray::number(value.toLongLong()));
    case QMetaType::Float:
    // Seventeen significant digits let a double read back to the same value, e.g. 0.1 is written
    // as 0.10000000000000001.
    case QMetaType::Double: return leaf("real", QByteArray::number(value.toDouble(), 'g', 17));
    case QMetaType::QDateTime:
        return leaf("date", value.toDateTime().toUTC().toString(Qt::ISODate).toUtf8());
    case QMetaType::QByteArray: return leaf("data", value.toByteArray().toBase64());
    default: return false;
    }
}

// Text of the node and all its descendants, freed once converted; a node with no text gives an
// empty string.
QString textOf(xmlNodePtr node)
{
    xmlChar *content = xmlNodeGetContent(node);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(content));
    xmlFree(content);
    return text;
}

bool named(xmlNodePtr node, const char *name)
{
    return xmlStrcmp(node->name, x(name)) == 0;
}

// Skips whitespace text, comments and other non-elements, so indented input reads like compact
// input.
xmlNodePtr nextElement(xmlNodePtr node)
{
    while (node && node->type != XML_ELEMENT_NODE)
        node = node->next;
    return node;
}

std::optional<QVariant> read(xmlNodePtr node)
{
    if (named(node, "dict")) {
        QVariantMap map;
        // Children alternate key and value elements, and key jumps to the value so the loop's step
        // reaches the next key. For example, <key>a</key><integer>1</integer> gives {a: 1}. A
        // later duplicate key wins, and a missing value or a non-key in a key's place fails the
        // dict.
        for (xmlNodePtr key = nextElement(node->children); key; key = nextElement(key->next)) {
            xmlNodePtr valueNode = nextElement(key->next);
            if (!named(key, "key") || !valueNode)
                return std::nullopt;
            const auto value = read(valueNode);
            if (!value)
                return std::nullopt;
            map.insert(textOf(key), *value);
            key = valueNode;
        }
        return map;
    }
    if (named(node, "array")) {
        QVariantList list;
        for (xmlNodePtr item = nextElement(node->children); item; item = nextElement(item->next)) {
            const auto value = read(item);
            if (!value)
                return std::nullopt;
            list.append(*value);
        }
        return list;
    }
    if (named(node, "string"))
        return textOf(node);
    if (named(node, "true"))
        return true;
    if (named(node, "false"))
        return false;
    // Numbers must parse whole after trimming: "12" gives a 64-bit 12, while "1.5" in an integer
    // fails.
    bool ok = false;
    if (named(node, "integer")) {
        const qint64 number = textOf(node).trimmed().toLongLong(&ok);
        return ok ? std::optional<QVariant>(number) : std::nullopt;
    }
    if (named(node, "real")) {
        const double number = textOf(node).trimmed().toDouble(&ok);
        return ok ? std::optional<QVariant>(number) : std::nullopt;
    }
    if (named(node, "date")) {
        QDateTime moment = QDateTime::fromString(textOf(node).trimmed(), Qt::ISODate);
        return moment.isValid() ? std::optional<QVariant>(moment.toUTC()) : std::nullopt;
    }
    if (named(node, "data"))
        return QByteArray::fromBase64(textOf(node).toLatin1());
    return std::nullopt;
}

// Frees the document on every return path, partial trees included.
struct DocumentDeleter
{
    void operator()(xmlDocPtr document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentDeleter>;

} // namespace

std::optional<QByteArray> PropertyList::toXml(const QVariant &value)
{
    Document document(xmlNewDoc(x("1.0")));
    xmlCreateIntSubset(document.get(), x("plist"), x("-//Apple//DTD PLIST 1.0//EN"),
                       x("http://www.apple.com/DTDs/PropertyList-1.0.dtd"));
    xmlNodePtr root = xmlNewNode(nullptr, x("plist"));
    xmlNewProp(root, x("version"), x("1.0"));
    xmlDocSetRootElement(document.get(), root);
    if (!append(root, value))
        return std::nullopt;
    xmlChar *bytes = nullptr;
    int size = 0;
    // Indented output (format 1) in UTF-8; on failure bytes stays null.
    xmlDocDumpFormatMemoryEnc(document.get(), &bytes, &size, "UTF-8", 1);
    if (!bytes)
        return std::nullopt;
    const QByteArray xml(reinterpret_cast<const char *>(bytes), size);
    xmlFree(bytes);
    return xml;
}

std::optional<QVariant> PropertyList::fromXml(const QByteArray &xml)
{
    // No network, no entity expansion: the files are ours, but a damaged one must not do harm.
    Document document(xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!document)
        return std::nullopt;
    xmlNodePtr root = xmlDocGetRootElement(document.get());
    if (!root || !named(root, "plist"))
        return std::nullopt;
    xmlNodePtr value = nextElement(root->children);
    // Exactly one element must sit inside plist; a second one fails the parse.
    if (!value || nextElement(value->next))
        return std::nullopt;
    return read(value);
}
