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

// How many bytes from `at` start a well-formed character without finishing it: at least 1, so
// that a byte no character starts with is replaced on its own.
size_t BadSequenceLength(std::string_view text, size_t at) {
    const unsigned lead = ByteAt(text, at);
    const size_t length = LengthFromLead(lead, Utf8Check::WellFormed);
    size_t taken = 1;
    while (length != 0 && taken < length && at + taken < text.size()) {
        const unsigned next = ByteAt(text, at + taken);
        if ((next & 0xC0) != 0x80 || (taken == 1 && !SecondByteFits(lead, next))) {
            break;
        }
        ++taken;
    }
    return taken;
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

std::string WithReplacementCharacters(std::string_view text) {
    std::string replaced;
    replaced.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        if (const size_t length = Utf8SequenceLength(text, at, Utf8Check::WellFormed)) {
            replaced.append(text.substr(at, length));
            at += length;
        } else {
            replaced += "\xEF\xBF\xBD";
            at += BadSequenceLength(text, at);
        }
    }
    return replaced;
}

}  // namespace brevix
