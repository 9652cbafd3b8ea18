#include "RedirectTarget.h"

#include "CurlUrl.h"

namespace brevix::webkit {
namespace {

bool IsHeaderBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view TrimHeaderBlanks(std::string_view text) {
    while (!text.empty() && IsHeaderBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsHeaderBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A blank becomes "%20" wherever it stands (libcurl would make one in a query a "+", which
// means a blank only to servers that decode forms); control bytes and bytes of 0x80 and above
// are escaped too, so none reaches a message.
std::string EscapedLocation(std::string_view location) {
    return PercentEscaped(location,
                          [](unsigned char byte) { return byte <= 0x20 || byte >= 0x7F; });
}

}  // namespace

std::optional<std::string> RedirectTarget(std::string_view asked, std::string_view location) {
    const std::string_view trimmed = TrimHeaderBlanks(location);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    const std::string escaped = EscapedLocation(trimmed);
    const CurlUrl url = ParseCurlUrl(AsciiAddressForm(asked), 0);
    // Setting an address on a handle that holds one resolves it against that one.
    if (!url || curl_url_set(url.get(), CURLUPART_URL, escaped.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
                    CURLUE_OK) {
        return escaped;
    }
    if (!GetCurlUrlPart(url.get(), CURLUPART_FRAGMENT)) {
        const CurlUrl askedUrl = ParseCurlUrl(AsciiAddressForm(asked), 0);
        const CurlUrlPart fragment =
            askedUrl ? GetCurlUrlPart(askedUrl.get(), CURLUPART_FRAGMENT) : nullptr;
        if (fragment) {
            curl_url_set(url.get(), CURLUPART_FRAGMENT, fragment.get(), 0);
        }
    }
    const CurlUrlPart target = GetCurlUrlPart(url.get(), CURLUPART_URL);
    return target ? std::string(target.get()) : escaped;
}

}  // namespace brevix::webkit
