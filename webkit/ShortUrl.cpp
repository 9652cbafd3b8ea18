#include "ShortUrl.h"

#include <curl/curl.h>

#include <memory>

#include "AsciiText.h"
#include "TextSearch.h"

namespace brevix::webkit {
namespace {

struct UrlFree {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct PartFree {
    void operator()(char* part) const { curl_free(part); }
};
using UrlPart = std::unique_ptr<char, PartFree>;

// Characters no address a service hands out contains: what they show is a text in which a
// value was missing or a template was left around the answer (JSON, HTML).
bool IsForeign(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F || c == '"' || c == '\'' || c == '{' || c == '}' ||
           c == '<' || c == '>';
}

// The URL parser wants ASCII: bytes of 0x80 and above are written as "%XX" for the check.
std::string AsciiForm(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

bool ParsesAsWebUrl(std::string_view text) {
    const std::unique_ptr<CURLU, UrlFree> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, AsciiForm(text).c_str(), 0) != CURLUE_OK) {
        return false;
    }
    char* scheme = nullptr;
    char* host = nullptr;
    const bool gotScheme = curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK;
    const UrlPart schemePart(scheme);
    const bool gotHost = curl_url_get(url.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK;
    const UrlPart hostPart(host);
    if (!gotScheme || !gotHost || host == nullptr || *host == '\0') {
        return false;
    }
    const std::string_view name(scheme);
    return name == "http" || name == "https";
}

}  // namespace

std::optional<std::string_view> ShortUrlIn(std::string_view text) {
    text = TrimAsciiSpace(text);
    size_t afterScheme = 0;
    if (StartsWithIgnoringAsciiCase(text, "https://")) {
        afterScheme = 8;
    } else if (StartsWithIgnoringAsciiCase(text, "http://")) {
        afterScheme = 7;
    } else {
        return std::nullopt;
    }
    // libcurl reads "http:///x" as the host "x": the host must follow the scheme at once.
    if (text.size() == afterScheme || text.find_first_of("/?#", afterScheme) == afterScheme) {
        return std::nullopt;
    }
    for (char c : text) {
        if (IsForeign(c)) {
            return std::nullopt;
        }
    }
    if (!ParsesAsWebUrl(text)) {
        return std::nullopt;
    }
    return text;
}

}  // namespace brevix::webkit
