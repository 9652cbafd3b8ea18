#include "UrlParts.h"

#include <limits>

#include "AsciiText.h"
#include "GbkBytes.h"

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
        out[pos] = AsciiLowerCase(out[pos]);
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

// Where the host (with its port) lies, and where the path begins.
struct AuthoritySpan {
    size_t hostStart = 0;
    size_t end = 0;  // the first "/", "?" or "#", or the end of the address
};

// Only characters count: a "/" or "@" that is the second byte of a character ends or
// splits nothing. A user name and password ("user:pw@") are no part of the host.
AuthoritySpan AuthorityOf(std::string_view address) {
    AuthoritySpan span{SchemeLength(address), SchemeLength(address)};
    while (span.end < address.size()) {
        const char c = address[span.end];
        if (c == '/' || c == '?' || c == '#') {
            break;
        }
        if (c == '@') {
            span.hostStart = span.end + 1;
        }
        span.end += gbk::CharWidth(address, span.end);
    }
    return span;
}

// The colon before the port, behind the brackets of an IPv6 address; npos when none.
size_t PortColon(std::string_view hostWithPort) {
    const size_t bracket = hostWithPort.starts_with('[') ? hostWithPort.find(']') : 0;
    return bracket == std::string_view::npos ? bracket : hostWithPort.find(':', bracket);
}

}  // namespace

Text UrlHost(std::string_view address, bool keepPort) {
    return SplitUrl(address, keepPort).host;
}

int32_t UrlPort(std::string_view address) {
    return SplitUrl(address).port;
}

Text UrlPath(std::string_view address) {
    return SplitUrl(address).path;
}

UrlTarget SplitUrl(std::string_view address, bool keepPort) {
    const AuthoritySpan span = AuthorityOf(address);
    Text host = LowerAsciiLetters(address.substr(span.hostStart, span.end - span.hostStart));
    const size_t colon = PortColon(host);
    int32_t port = StartsWithIgnoringAsciiCase(address, kHttps) ? 443 : 80;
    if (colon != std::string_view::npos) {
        port = LeadingNumber(std::string_view(host).substr(colon + 1));
        if (!keepPort) {
            host.resize(colon);
        }
    }
    // A query or fragment straight behind the host gets the "/" a request line needs.
    const std::string_view rest = address.substr(span.end);
    Text path = rest.starts_with('/') ? Text(rest) : "/" + Text(rest);
    return {std::move(host), port, std::move(path)};
}

}  // namespace brevix
