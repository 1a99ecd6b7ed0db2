// What a later start forwards to the running instance: URLs handed over by other applications
// (WeChat's answers among them) and push payloads.
#include "FuzzInput.h"

#include "api/VELService.h"
#include "platform/ForwardedMessage.h"
#include "platform/WeixinApi.h"

#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<ForwardedMessage> message = ForwardedMessage::read(fuzzBytes(data, size));
    if (!message)
        return 0;
    const std::optional<ForwardedMessage> again = ForwardedMessage::read(message->toJson());
    FUZZ_CHECK(again && again->isPush() == message->isPush() && again->url() == message->url()
               && again->source() == message->source());
    if (message->isPush()) {
        (void)message->pushPayload().value(QStringLiteral("eid")).toString();
        return 0;
    }
    const QUrl url(message->url());
    (void)VELService::parseQueryString(url.query(QUrl::FullyEncoded));
    (void)WeixinApi::sharedInstance().handleOpenURL(url, nullptr);
    return 0;
}
