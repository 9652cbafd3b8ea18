#include "PercentEncode.h"

#include <string>

#include "Charset.h"

namespace brevix {
namespace {

bool IsKeptSafe(unsigned char byte) {
    return byte == '-' || byte == '.' || (byte >= '0' && byte <= '9') ||
           (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

}  // namespace

void AppendPercentEncodedByte(Text& out, unsigned char byte) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    out.push_back('%');
    out.push_back(kHexDigits[byte >> 4]);
    out.push_back(kHexDigits[byte & 0x0F]);
}

Text PercentEncode(std::string_view text, bool keepSafe, bool utf8First) {
    std::string utf8;
    if (utf8First) {
        utf8 = LocalToUtf8(text);
        text = utf8;
    }
    Text out;
    out.reserve(text.size() * 3);
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (keepSafe && IsKeptSafe(byte)) {
            out.push_back(c);
        } else {
            AppendPercentEncodedByte(out, byte);
        }
    }
    return out;
}

}  // namespace brevix
