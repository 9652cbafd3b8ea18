#include "SameAddress.h"

#include <cctype>

#include "AsciiText.h"
#include "CurlUrl.h"

namespace brevix::webkit {
namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char HexUpper(char c) {
    return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
}

void EscapesInCapitals(std::string& text) {
    for (size_t at = 0; at + 2 < text.size(); ++at) {
        if (text[at] == '%' && IsHexDigit(text[at + 1]) && IsHexDigit(text[at + 2])) {
            text[at + 1] = HexUpper(text[at + 1]);
            text[at + 2] = HexUpper(text[at + 2]);
            at += 2;
        }
    }
}

std::string LowerAscii(std::string text) {
    for (char& c : text) {
        c = AsciiLowerCase(c);
    }
    return text;
}

// libcurl gives the host with its percent-escapes decoded: a byte that has no place in a host
// name ("%", "/", a blank) is escaped again, so that the written form reads back as itself.
std::string HostForm(std::string_view host) {
    constexpr std::string_view kHostBytes = "-._~!$&'()*+,;=[]:";
    constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string form;
    for (const char c : host) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 && byte < 0x80) {
            form += AsciiLowerCase(c);
        } else if (kHostBytes.find(c) != std::string_view::npos) {
            form += c;
        } else {
            form += '%';
            form += kHex[byte >> 4];
            form += kHex[byte & 0x0F];
        }
    }
    return form;
}

// The address written the one way after a single reading by libcurl.
std::optional<std::string> OnceWritten(std::string_view address) {
    // A blank has one written form in an address: "%20".
    std::string ascii = AsciiAddressForm(address);
    for (size_t at = 0; (at = ascii.find(' ', at)) != std::string::npos;) {
        ascii.replace(at, 1, "%20");
    }
    const CurlUrl url = ParseCurlUrl(ascii, 0);
    if (!url) {
        return std::nullopt;
    }
    const CurlUrlPart scheme = GetCurlUrlPart(url.get(), CURLUPART_SCHEME);
    const CurlUrlPart host = GetCurlUrlPart(url.get(), CURLUPART_HOST);
    if (!scheme || !host) {
        return std::nullopt;
    }
    std::string form = LowerAscii(scheme.get()) + "://";
    if (const CurlUrlPart user = GetCurlUrlPart(url.get(), CURLUPART_USER)) {
        form += user.get();
        if (const CurlUrlPart password = GetCurlUrlPart(url.get(), CURLUPART_PASSWORD)) {
            form += ':';
            form += password.get();
        }
        form += '@';
    }
    form += HostForm(host.get());
    // With CURLU_NO_DEFAULT_PORT a port that is the scheme's own is no port.
    if (const CurlUrlPart port = GetCurlUrlPart(url.get(), CURLUPART_PORT, CURLU_NO_DEFAULT_PORT)) {
        form += ':';
        form += port.get();
    }
    const CurlUrlPart path = GetCurlUrlPart(url.get(), CURLUPART_PATH);
    form += path && *path != '\0' ? path.get() : "/";
    if (const CurlUrlPart query = GetCurlUrlPart(url.get(), CURLUPART_QUERY)) {
        form += '?';
        form += query.get();
    }
    if (const CurlUrlPart fragment = GetCurlUrlPart(url.get(), CURLUPART_FRAGMENT)) {
        form += '#';
        form += fragment.get();
    }
    EscapesInCapitals(form);
    return form;
}

}  // namespace

std::optional<std::string> ComparableAddress(std::string_view address) {
    // libcurl reads a host's escapes only after it has put a host into its usual form: an
    // escaped host ("%38") comes out in a form that a second reading changes again ("8" becomes
    // "0.0.0.8"). Written twice, the form holds.
    const std::optional<std::string> once = OnceWritten(address);
    if (!once) {
        return std::nullopt;
    }
    std::optional<std::string> twice = OnceWritten(*once);
    return twice ? twice : once;
}

bool SameAddress(std::string_view a, std::string_view b) {
    const std::optional<std::string> first = ComparableAddress(a);
    const std::optional<std::string> second = ComparableAddress(b);
    if (!first || !second) {
        return !first && !second && a == b;
    }
    return *first == *second;
}

bool IsWebAddress(std::string_view address) {
    return StartsWithIgnoringAsciiCase(address, "http://") ||
           StartsWithIgnoringAsciiCase(address, "https://");
}

}  // namespace brevix::webkit
