#include "ShortUrl.h"

#include "AsciiText.h"
#include "CurlUrl.h"
#include "TextSearch.h"

namespace brevix::webkit {
namespace {

// Characters no address a service hands out contains: what they show is a text in which a
// value was missing or a template was left around the answer (JSON, HTML).
bool IsForeign(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F || c == '"' || c == '\'' || c == '{' || c == '}' ||
           c == '<' || c == '>';
}

bool ParsesAsWebUrl(std::string_view text) {
    const CurlUrl url = ParseCurlUrl(AsciiAddressForm(text), 0);
    if (!url) {
        return false;
    }
    const CurlUrlPart scheme = GetCurlUrlPart(url.get(), CURLUPART_SCHEME);
    const CurlUrlPart host = GetCurlUrlPart(url.get(), CURLUPART_HOST);
    if (!scheme || !host || *host == '\0') {
        return false;
    }
    const std::string_view name(scheme.get());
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
