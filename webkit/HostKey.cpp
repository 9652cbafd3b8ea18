#include "HostKey.h"

#include <curl/curl.h>

#include <memory>

#include "AsciiText.h"
#include "GbkBytes.h"

namespace brevix::webkit {
namespace {

struct UrlFree {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct PartFree {
    void operator()(char* part) const { curl_free(part); }
};
using UrlPart = std::unique_ptr<char, PartFree>;

// The part as libcurl writes it; null when the address has none.
UrlPart GetPart(CURLU* url, CURLUPart which) {
    char* part = nullptr;
    if (curl_url_get(url, which, &part, 0) != CURLUE_OK) {
        return nullptr;
    }
    return UrlPart(part);
}

}  // namespace

Text HostKey(std::string_view address) {
    if (address.find('\0') != std::string_view::npos) {
        return {};
    }
    const std::unique_ptr<CURLU, UrlFree> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, Text(address).c_str(),
                             CURLU_DEFAULT_SCHEME | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return {};
    }
    const UrlPart host = GetPart(url.get(), CURLUPART_HOST);
    if (!host) {
        return {};
    }
    Text key(host.get());
    for (size_t pos = 0; pos < key.size(); pos += gbk::CharWidth(key, pos)) {
        key[pos] = AsciiLowerCase(key[pos]);
    }
    // Without CURLU_DEFAULT_PORT libcurl gives a port only when the address writes one.
    if (const UrlPart port = GetPart(url.get(), CURLUPART_PORT)) {
        key += ':';
        key += port.get();
    }
    return key;
}

}  // namespace brevix::webkit
