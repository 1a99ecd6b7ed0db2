// Replies checked for being an XML element before they count as an Atom entry.
#include "FuzzInput.h"

#include "api/VELAtomEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    (void)VELAtomEntry::isXmlElement(bytes);
    // An entry made of any text is an element.
    VELAtomEntry entry;
    entry.setContent(QString::fromUtf8(bytes));
    entry.addAttribute(QStringLiteral("title"), QString::fromUtf8(bytes));
    FUZZ_CHECK(VELAtomEntry::isXmlElement(entry.toXml()));
    return 0;
}
