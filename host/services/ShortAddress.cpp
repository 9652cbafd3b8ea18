/*
 * Judges by text alone whether an answer is one web address: it trims the ends, matches the
 * scheme, requires something where the host begins, and refuses blanks and control characters
 * inside.
 */
#include "ShortAddress.h"

#include <algorithm>

namespace brevix {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view lowerPrefix) {
    return text.size() >= lowerPrefix.size() &&
           std::equal(lowerPrefix.begin(), lowerPrefix.end(), text.begin(), [](char p, char c) {
               // Folds just the letters of `text`, so the prefix must be given in lower case.
               return p == (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
           });
}

}  // namespace

bool IsOneWebAddress(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    std::string_view rest;
    if (StartsWithIgnoringCase(text, "https://")) {
        rest = text.substr(8);
    } else if (StartsWithIgnoringCase(text, "http://")) {
        rest = text.substr(7);
    } else {
        return false;
    }
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') {
        return false;  // no host
    }
    return std::none_of(text.begin(), text.end(), [](char c) {
        // Compared as unsigned: where char is signed, the bytes of non-ASCII text are negative and
        // would pass for control characters.
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    });
}

}  // namespace brevix
