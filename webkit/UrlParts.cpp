#include "UrlParts.h"

#include <limits>

#include "AsciiText.h"
#include "GbkBytes.h"
#include "TextSearch.h"

namespace brevix {
namespace {

constexpr std::string_view kHttp = "http://";
constexpr std::string_view kHttps = "https://";

// Length of the scheme the address begins with; 0 for a bare host.
size_t SchemeLength(std::string_view address) {
    if (StartsWithIgnoringAsciiCase(address, kHttps)) {
        return kHttps.size();
    }
    return StartsWithIgnoringAsciiCase(address, kHttp) ? kHttp.size() : 0;
}

// ASCII letters lowered; the second byte of a two-byte character is no letter.
Text LowerAsciiLetters(std::string_view text) {
    Text out(text);
    for (size_t pos = 0; pos < out.size(); pos += gbk::CharWidth(out, pos)) {
        out[pos] = gbk::AsciiLower(out[pos]);
    }
    return out;
}

// The value of the leading decimal digits; 0 without digits or beyond 32 bits.
int32_t LeadingNumber(std::string_view text) {
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<int32_t>::max()) {
            return 0;
        }
    }
    return static_cast<int32_t>(value);
}

}  // namespace

Text UrlHost(std::string_view address, bool keepPort) {
    // Only what comes before the first "/" behind the scheme can hold the host:
    // the path and query, often most of the address, are not looked at. The "/"
    // counts where a character starts, as the search below would see it.
    size_t hostEnd = SchemeLength(address);
    while (hostEnd < address.size() && address[hostEnd] != '/') {
        hostEnd += gbk::CharWidth(address, hostEnd);
    }
    Text lower = LowerAsciiLetters(address.substr(0, hostEnd));
    if (hostEnd < address.size() || lower.empty() || lower.back() != '/') {
        lower.push_back('/');
    }
    // Only a scheme at the very beginning counts: an address without one may
    // still carry "http://" in its query.
    std::string_view scheme = kHttp;
    if (lower.starts_with(kHttps)) {
        scheme = kHttps;
    } else if (!lower.starts_with(kHttp)) {
        lower.insert(0, kHttp);
    }
    // The text between the scheme and the next "/" where a character starts.
    const size_t content = scheme.size();
    const size_t end =
        content < lower.size()
            ? gbk::FindFromBoundary(lower, "/", gbk::BoundaryAtOrAfter(lower, content), false)
            : std::string_view::npos;
    Text host = end == std::string_view::npos ? Text() : lower.substr(content, end - content);
    int32_t colon = FindText(host, ":");
    if (!keepPort && colon != -1) {
        host.resize(static_cast<size_t>(colon) - 1);
    }
    return host;
}

namespace {

int32_t PortOf(std::string_view address, const Text& hostWithPort) {
    if (FindText(hostWithPort, ":") != -1) {
        return LeadingNumber(TextAfterLast(hostWithPort, ":"));
    }
    return StartsWithIgnoringAsciiCase(address, "https") ? 443 : 80;
}

Text PathOf(std::string_view address, const Text& host) {
    // The host is looked for behind the scheme, so that a host such as "t"
    // is not found inside "http://".
    auto behindScheme = static_cast<int32_t>(SchemeLength(address)) + 1;
    int32_t hostAt = FindText(address, host, behindScheme, true);
    int32_t slash = FindText(address, "/", hostAt == -1 ? behindScheme : hostAt);
    return slash == -1 ? Text("/") : Text(address.substr(static_cast<size_t>(slash) - 1));
}

}  // namespace

int32_t UrlPort(std::string_view address) {
    return PortOf(address, UrlHost(address, true));
}

Text UrlPath(std::string_view address) {
    return PathOf(address, UrlHost(address));
}

UrlTarget SplitUrl(std::string_view address) {
    const Text hostWithPort = UrlHost(address, true);
    const int32_t colon = FindText(hostWithPort, ":");
    Text host = colon == -1 ? hostWithPort : hostWithPort.substr(0, static_cast<size_t>(colon) - 1);
    const int32_t port = PortOf(address, hostWithPort);
    Text path = PathOf(address, host);
    return {std::move(host), port, std::move(path)};
}

}  // namespace brevix
