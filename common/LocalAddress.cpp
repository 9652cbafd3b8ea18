#include "LocalAddress.h"

#include "Charset.h"

namespace brevix {

namespace {

// Bytes of the UTF-8 sequence that starts at `at`; 1 for a byte that starts none.
size_t SequenceLength(std::string_view utf8, size_t at) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    size_t length = 1;
    if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    } else if (lead >= 0xE0) {
        length = lead <= 0xEF ? 3 : 1;
    } else if (lead >= 0xC2) {
        length = 2;
    }
    if (at + length > utf8.size()) {
        return 1;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(utf8[at + i]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return length;
}

void AppendPercentEncoded(std::string_view bytes, Text& out) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        out += '%';
        out += kHex[value >> 4];
        out += kHex[value & 0x0F];
    }
}

}  // namespace

Text ToLocalAddress(std::string_view utf8) {
    if (std::optional<Text> whole = ExactUtf8ToLocal(utf8)) {
        return *whole;
    }
    // Character by character; ASCII is the same in both and needs no conversion.
    Text local;
    local.reserve(utf8.size());
    size_t at = 0;
    while (at < utf8.size()) {
        if (static_cast<unsigned char>(utf8[at]) < 0x80) {
            local += utf8[at++];
            continue;
        }
        const std::string_view character = utf8.substr(at, SequenceLength(utf8, at));
        if (std::optional<Text> converted = ExactUtf8ToLocal(character)) {
            local += *converted;
        } else {
            AppendPercentEncoded(character, local);
        }
        at += character.size();
    }
    return local;
}

}  // namespace brevix
