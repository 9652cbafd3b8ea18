/*
 * Converts between a code page's bytes and UTF-16LE by looking up a charset name and handing the
 * text to ConvertCharset.
 */
#include "WideText.h"

#include <optional>
#include <string>

#include "Charset.h"

namespace brevix {
namespace {

constexpr std::string_view kUtf16Le = "UTF-16LE";

std::optional<std::string> CharsetOfCodePage(int32_t codePage) {
    switch (codePage) {
        case kCodePageLocal:
        case kCodePageGbk:
            return "GBK";
        case kCodePageUtf8:
            return "UTF-8";
        default:
            return std::nullopt;
    }
}

}  // namespace

ByteString ToWide(std::string_view text, int32_t codePage) {
    std::optional<std::string> from = CharsetOfCodePage(codePage);
    // An unknown code page gives no bytes at all, not even the terminator.
    if (!from) {
        return {};
    }
    std::string to(kUtf16Le);
    ByteString wide = ConvertCharset(text, *from, to);
    wide.append(2, '\0');
    return wide;
}

Text FromWide(std::string_view utf16le, int32_t codePage) {
    std::optional<std::string> to = CharsetOfCodePage(codePage);
    if (!to) {
        return {};
    }
    size_t end = 0;
    // Compares whole two-byte units, since one zero byte is half of an ordinary character: 41 00
    // 00 00 stops at 2, not at 1.
    while (end + 1 < utf16le.size() && (utf16le[end] != '\0' || utf16le[end + 1] != '\0')) {
        end += 2;
    }
    if (end + 1 == utf16le.size()) {
        ++end;  // keep the lone last byte, which converts to "?"
    }
    std::string from(kUtf16Le);
    return ConvertCharset(utf16le.substr(0, end), from, *to);
}

}  // namespace brevix
