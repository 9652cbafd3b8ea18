#pragma once

// Owning handles for libcurl's URL API, shared by every reader of addresses.
#include <curl/curl.h>

#include <memory>
#include <string>
#include <string_view>

namespace brevix::webkit {

struct CurlUrlFree {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlPartFree {
    void operator()(char* part) const { curl_free(part); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlFree>;
using CurlUrlPart = std::unique_ptr<char, CurlPartFree>;

// `text` with every byte that `escaped` picks written as "%XX".
template <typename Picks>
std::string PercentEscaped(std::string_view text, Picks escaped) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (escaped(byte)) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// The URL parser wants ASCII: bytes of 0x80 and above (a UTF-8 or GBK path) are written as
// "%XX", as a browser sends them.
inline std::string AsciiAddressForm(std::string_view text) {
    return PercentEscaped(text, [](unsigned char byte) { return byte >= 0x80; });
}

// `address` read by libcurl with `flags`; null when it cannot be read (or holds a NUL byte,
// which would cut it short there).
inline CurlUrl ParseCurlUrl(std::string_view address, unsigned int flags) {
    if (address.find('\0') != std::string_view::npos) {
        return nullptr;
    }
    CurlUrl url(curl_url());
    if (!url ||
        curl_url_set(url.get(), CURLUPART_URL, std::string(address).c_str(), flags) != CURLUE_OK) {
        return nullptr;
    }
    return url;
}

// The part as libcurl writes it; null when the address has none.
inline CurlUrlPart GetCurlUrlPart(CURLU* url, CURLUPart which, unsigned int flags = 0) {
    char* part = nullptr;
    if (curl_url_get(url, which, &part, flags) != CURLUE_OK) {
        return nullptr;
    }
    return CurlUrlPart(part);
}

}  // namespace brevix::webkit
