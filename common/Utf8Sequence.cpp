#include "Utf8Sequence.h"

namespace brevix {
namespace {

unsigned ByteAt(std::string_view text, size_t at) {
    return static_cast<unsigned char>(text[at]);
}

size_t LengthFromLead(unsigned lead, Utf8Check check) {
    if (check == Utf8Check::Shape) {
        return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    }
    return lead >= 0xC2 && lead <= 0xDF   ? 2
           : lead >= 0xE0 && lead <= 0xEF ? 3
           : lead >= 0xF0 && lead <= 0xF4 ? 4
                                          : 0;
}

// The second byte's narrower range after the leads that could otherwise spell an overlong
// form, a surrogate or a code point above U+10FFFF.
bool SecondByteFits(unsigned lead, unsigned second) {
    return !((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
             (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F));
}

}  // namespace

size_t Utf8SequenceLength(std::string_view text, size_t at, Utf8Check check) {
    if (at >= text.size()) {
        return 0;
    }
    const unsigned lead = ByteAt(text, at);
    if (lead < 0x80) {
        return 1;
    }
    const size_t length = LengthFromLead(lead, check);
    if (length == 0 || length > text.size() - at) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((ByteAt(text, at + i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    if (check == Utf8Check::WellFormed && !SecondByteFits(lead, ByteAt(text, at + 1))) {
        return 0;
    }
    return length;
}

bool IsWellFormedUtf8(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
        const size_t length = Utf8SequenceLength(text, at, Utf8Check::WellFormed);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

}  // namespace brevix
