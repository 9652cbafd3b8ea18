#pragma once

// Blanks and letter case of the ASCII range, the same for GBK and UTF-8 texts: neither
// encoding uses a byte below 0x80 inside a multi-byte character.

#include <algorithm>
#include <string_view>

namespace brevix {

// The six ASCII white-space characters: space, tab, line feed, vertical tab, form feed and
// carriage return.
constexpr bool IsAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// `text` without ASCII white space at either end.
constexpr std::string_view TrimAsciiSpace(std::string_view text) {
    while (!text.empty() && IsAsciiSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsAsciiSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

constexpr char AsciiLowerCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `a` and `b` are the same text when ASCII letters are compared in any case.
constexpr bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLowerCase(x) == AsciiLowerCase(y);
           });
}

// Whether `text` begins with `prefix`, ASCII letters compared in any case.
constexpr bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           EqualIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace brevix
