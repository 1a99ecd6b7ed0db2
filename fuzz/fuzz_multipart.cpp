// Uploads as the stand-in receives them: the first line is the content type, the rest the body.
#include "FuzzInput.h"

#include "server/MultipartBody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const qsizetype end = bytes.indexOf('\n');
    const QByteArray contentType = end < 0 ? bytes : bytes.left(end);
    const QByteArray body = end < 0 ? QByteArray() : bytes.mid(end + 1);
    const auto parts = MultipartBody::parse(contentType, body);
    if (!parts)
        return 0;
    for (const MultipartBody::Part &part : *parts) {
        // A part lies within the body it came from.
        FUZZ_CHECK(part.body.size() <= body.size());
        (void)part.dispositionParameter("name");
        (void)part.dispositionParameter("filename");
        (void)part.header("Content-Type");
    }
    return 0;
}
