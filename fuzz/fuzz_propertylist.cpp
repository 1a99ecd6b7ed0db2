// Property lists as the expiring store and the statistics files hold them.
#include "FuzzInput.h"

#include "platform/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Any text, as a key and as a value, writes a list that reads back.
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    const std::optional<QByteArray> holding = PropertyList::toXml(
            QVariantMap{ { text.isEmpty() ? QStringLiteral("k") : text, text } });
    FUZZ_CHECK(!holding || PropertyList::fromXml(*holding).has_value());

    const std::optional<QVariant> value = PropertyList::fromXml(fuzzBytes(data, size));
    if (!value)
        return 0;
    // What was read writes, and reads back as itself.
    const std::optional<QByteArray> written = PropertyList::toXml(*value);
    if (!written)
        return 0;
    const std::optional<QVariant> again = PropertyList::fromXml(*written);
    FUZZ_CHECK(again.has_value());
    const std::optional<QByteArray> rewritten = PropertyList::toXml(*again);
    FUZZ_CHECK(rewritten && *rewritten == *written);
    return 0;
}
