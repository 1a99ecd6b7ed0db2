// A statistics event file as a crash or another version may have left it, read for upload.
#include "FuzzInput.h"

#include "stat/VELMobileStatEventStorage.h"
#include "stat/VELStatUpload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QVariantList events = VELMobileStatEventStorage::eventsOfXml(fuzzBytes(data, size));
    if (events.isEmpty())
        return 0;
    const VELStatUpload::Identity who{
        QStringLiteral("app"), QStringLiteral("key"), QStringLiteral("AppStore"), {}, {}
    };
    const QString json = VELStatUpload::jsonText(VELStatUpload::events2Dictionary(events, who));
    FUZZ_CHECK(!json.isEmpty());
    return 0;
}
