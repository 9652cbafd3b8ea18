#pragma once

// Byte-level rules of GBK text shared by the searching, cutting and splitting
// routines: a byte of 0x80 or more begins a two-byte character, and only ASCII
// letters have a letter case.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "AsciiText.h"

namespace brevix::gbk {

inline bool IsLeadByte(char byte) {
    return static_cast<unsigned char>(byte) >= 0x80;
}

// Width of the character that begins at `pos`; a lead byte as the very last
// byte of the text stands alone.
inline size_t CharWidth(std::string_view text, size_t pos) {
    return IsLeadByte(text[pos]) && pos + 1 < text.size() ? 2 : 1;
}

inline char AsciiUpper(char byte) {
    return byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte;
}

// The first character boundary at or after the 0-based byte offset `from`,
// counted from the beginning of the text so that a search never starts on the
// second byte of a character. Gives text.size() when there is none.
inline size_t BoundaryAtOrAfter(std::string_view text, size_t from) {
    size_t pos = 0;
    while (pos < from && pos < text.size()) {
        pos += CharWidth(text, pos);
    }
    return pos < text.size() ? pos : text.size();
}

// True when `what` is found at byte `pos` of `text`. Ignoring case folds ASCII
// letters only: the second byte of a two-byte character always compares
// exactly, even when it has the value of a letter.
inline bool MatchesAt(std::string_view text, size_t pos, std::string_view what, bool ignoreCase) {
    if (what.size() > text.size() - pos) {
        return false;
    }
    if (!ignoreCase) {
        return text.compare(pos, what.size(), what) == 0;
    }
    for (size_t i = 0; i < what.size(); ++i) {
        if (IsLeadByte(what[i]) && i + 1 < what.size()) {
            if (text[pos + i] != what[i] || text[pos + i + 1] != what[i + 1]) {
                return false;
            }
            ++i;
        } else if (AsciiLowerCase(text[pos + i]) != AsciiLowerCase(what[i])) {
            return false;
        }
    }
    return true;
}

// 0-based byte offset of the first `what` at or after the character boundary
// `pos`, stepping one character at a time; npos when absent or `what` is empty.
inline size_t FindFromBoundary(std::string_view text, std::string_view what, size_t pos,
                               bool ignoreCase) {
    if (what.empty()) {
        return std::string_view::npos;
    }
    while (pos < text.size() && what.size() <= text.size() - pos) {
        if (MatchesAt(text, pos, what, ignoreCase)) {
            return pos;
        }
        pos += CharWidth(text, pos);
    }
    return std::string_view::npos;
}

// A 1-based start position as a 0-based byte offset: 1 or less is the first byte.
inline size_t OffsetOfPosition(int32_t position) {
    return position <= 1 ? 0 : static_cast<size_t>(position) - 1;
}

}  // namespace brevix::gbk
