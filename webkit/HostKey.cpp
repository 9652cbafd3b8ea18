#include "HostKey.h"

#include "AsciiText.h"
#include "CurlUrl.h"
#include "GbkBytes.h"

namespace brevix::webkit {

Text HostKey(std::string_view address) {
    const CurlUrl url = ParseCurlUrl(address, CURLU_DEFAULT_SCHEME | CURLU_NON_SUPPORT_SCHEME);
    if (!url) {
        return {};
    }
    const CurlUrlPart host = GetCurlUrlPart(url.get(), CURLUPART_HOST);
    if (!host) {
        return {};
    }
    Text key(host.get());
    for (size_t pos = 0; pos < key.size(); pos += gbk::CharWidth(key, pos)) {
        key[pos] = AsciiLowerCase(key[pos]);
    }
    // Without CURLU_DEFAULT_PORT libcurl gives a port only when the address writes one.
    if (const CurlUrlPart port = GetCurlUrlPart(url.get(), CURLUPART_PORT)) {
        key += ':';
        key += port.get();
    }
    return key;
}

}  // namespace brevix::webkit
