#pragma once

// Where one UTF-8 character ends: the rule shared by the charset conversion, the address
// conversion and the configuration reader, each with the strictness it needs.
#include <cstddef>
#include <string>
#include <string_view>

namespace brevix {

enum class Utf8Check {
    // The shape only: a lead byte from 0xC0 up, by its top bits, and as many continuation bytes.
    // Enough to tell how many bytes a character that iconv refused takes up.
    Shape,
    // Well-formed as Unicode defines it: no overlong form, no surrogate, nothing above U+10FFFF.
    WellFormed,
};

// Bytes of the UTF-8 character that starts at `at` of `text` (1 for ASCII); 0 when none
// starts there under `check`: a stray continuation byte, a bad lead byte, or continuation
// bytes that are missing or wrong.
size_t Utf8SequenceLength(std::string_view text, size_t at, Utf8Check check);

// Whether all of `text` is well-formed UTF-8.
bool IsWellFormedUtf8(std::string_view text);

// `text` as well-formed UTF-8: each bad sequence becomes one U+FFFD, a bad sequence being the
// longest start of a character that cannot be finished, or else one byte (the way Unicode
// recommends, so that every reader of the text sees as many replacement characters).
std::string WithReplacementCharacters(std::string_view text);

}  // namespace brevix
