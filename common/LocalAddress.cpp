#include "LocalAddress.h"

#include "Charset.h"
#include "PercentEncode.h"
#include "Utf8Sequence.h"

namespace brevix {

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
        // A byte that starts no character is encoded on its own.
        const size_t length = Utf8SequenceLength(utf8, at, Utf8Check::WellFormed);
        const std::string_view character = utf8.substr(at, length == 0 ? 1 : length);
        if (std::optional<Text> converted = ExactUtf8ToLocal(character)) {
            local += *converted;
        } else {
            local += PercentEncode(character);
        }
        at += character.size();
    }
    return local;
}

}  // namespace brevix
