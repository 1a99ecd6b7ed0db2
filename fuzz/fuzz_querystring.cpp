// Query strings and redirect URLs as sign-on call-backs and the service hand them back.
#include "FuzzInput.h"

#include "api/VELService.h"
#include "sharing/SharingUtilities.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    (void)VELService::parseQueryString(text);
    const Sharing::DecodedParameters parameters = Sharing::decodedUrlencodedParameters(text);
    (void)Sharing::errorByCheckingOAuthv2RedirectURIParameters(parameters);
    (void)Sharing::queryParameters(text);
    (void)Sharing::hostOfURLString(text);
    (void)Sharing::dateFromExpiresin(text);
    // Encoding then decoding gives the text back.
    FUZZ_CHECK(Sharing::urldecodedString(Sharing::urlencodedString(text)) == text);
    const Sharing::DecodedParameters again = Sharing::decodedUrlencodedParameters(
            Sharing::queryString({ { QStringLiteral("key"), text } }));
    FUZZ_CHECK(again.value(QStringLiteral("key")) == text);
    return 0;
}
