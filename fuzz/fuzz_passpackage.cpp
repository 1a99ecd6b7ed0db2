// Ticket passes as downloaded: a zip with its manifest and signature, checked under a pass CA.
#include "FuzzInput.h"

#include "platform/PassPackage.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The pass CA the seed packages are signed under.
    PassPackage::setTrustedCertificatePath(QStringLiteral(VELARI_FUZZ_PASS_CA));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const std::optional<PassPackage> pass = PassPackage::read(fuzzBytes(data, size), &error);
    // A refusal always says why.
    FUZZ_CHECK(pass || !error.isEmpty());
    if (pass) {
        (void)pass->serialNumber();
        (void)pass->description();
    }
    return 0;
}
