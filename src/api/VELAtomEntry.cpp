/*
 * Builds an Atom XML document with libxml2 from an entry's content and its ordered name/value
 * extension attributes, and checks whether bytes parse as XML with a root element. An entry is
 * filled through setContent() and addAttribute() before toXml() reads both.
 */
#include "VELAtomEntry.h"

#include "platform/XmlText.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace {

const xmlChar *xml(const char *text)
{
    // libxml2 takes unsigned character strings, so the same bytes are passed under that type.
    return reinterpret_cast<const xmlChar *>(text);
}

} // namespace

void VELAtomEntry::addAttribute(const QString &name, const QString &value)
{
    // Order and duplicate names are kept, and each pair becomes its own element in toXml().
    m_attributes.append({ name, value });
}

QByteArray VELAtomEntry::toXml() const
{
    xmlDocPtr doc = xmlNewDoc(xml("1.0"));
    xmlNodePtr entry = xmlNewNode(nullptr, xml("entry"));
    xmlDocSetRootElement(doc, entry);
    // Both namespaces are declared on the root, so every child element refers to them by prefix
    // without redeclaring them.
    xmlNsPtr atom = xmlNewNs(entry, xml(kAtomNamespace), xml("ns0"));
    xmlNsPtr velari = xmlNewNs(entry, xml(kVelariNamespace), xml(kVelariPrefix));
    xmlSetNs(entry, atom);

    const QByteArray content = XmlText::characters(m_content);
    xmlNewTextChild(entry, atom, xml("content"), xml(content.constData()));
    for (const auto &[name, value] : m_attributes) {
        const QByteArray text = XmlText::characters(value);
        xmlNodePtr attribute
                = xmlNewTextChild(entry, velari, xml("attribute"), xml(text.constData()));
        xmlNewProp(attribute, xml("name"), xml(XmlText::characters(name).constData()));
    }

    xmlChar *buffer = nullptr;
    int size = 0;
    // The buffer belongs to libxml2 and must be released with xmlFree once the result has copied
    // it.
    xmlDocDumpMemoryEnc(doc, &buffer, &size, "UTF-8");
    const QByteArray result(reinterpret_cast<const char *>(buffer), size);
    xmlFree(buffer);
    xmlFreeDoc(doc);
    return result;
}

bool VELAtomEntry::isXmlElement(const QByteArray &bytes)
{
    if (bytes.trimmed().isEmpty())
        return false;
    // Network access is off and diagnostics are silenced, and blank input was already refused
    // before the parser runs.
    xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, "UTF-8",
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    const bool element = doc && xmlDocGetRootElement(doc);
    xmlFreeDoc(doc);
    return element;
}
