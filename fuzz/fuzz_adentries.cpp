// The advertisement list's entries, and an entry as its archive keeps it.
#include "FuzzInput.h"

#include "advertising/VELADRecord.h"
#include "advertising/VELAdvertisement.h"

#include <QJsonDocument>

namespace {

void touch(const VELAdvertisement &ad)
{
    (void)ad.type();
    (void)ad.position();
    (void)ad.displayCondition();
    (void)ad.backgroundColor();
    (void)ad.duration();
    (void)ad.maxPerDay();
    (void)ad.startTime();
    (void)ad.endTime();
    (void)ad.appRedirectButtonText();
    (void)ad.promoteAppStoreID();
    (void)ad.shouldForcePromote();
    for (int channel = 0; channel < 3; ++channel)
        (void)ad.canDisplayForChannel(channel);
    // Only a plain name may become a folder.
    if (ad.isValid()) {
        const QString id = ad.aId();
        FUZZ_CHECK(!id.isEmpty() && id.size() <= 128 && !id.contains(u'/') && !id.contains(u'.'));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    // The list's reply.
    for (const QJsonValue &entry : document.object().value(QStringLiteral("ads")).toArray()) {
        const VELAdvertisement ad(entry.toObject());
        touch(ad);
        const auto unarchived = VELADObject::unarchived(ad.archived());
        FUZZ_CHECK(unarchived && *unarchived == ad.dictionary());
    }
    // The archives kept on disk: advertisements, and the records of their showing.
    for (const QJsonValue &entry : document.array()) {
        if (const auto dictionary = VELADObject::unarchived(entry)) {
            touch(VELAdvertisement(*dictionary));
            const VELADRecord record(*dictionary);
            (void)record.happendedTime();
            (void)record.actionType();
        }
    }
    (void)VELAdvertisement::colorFromHexString(QString::fromUtf8(bytes));
    return 0;
}
