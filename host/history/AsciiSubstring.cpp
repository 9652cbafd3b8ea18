#include "AsciiSubstring.h"

#include <cstring>

namespace brevix::history {
namespace {

char Lower(char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

char Upper(char byte) {
    return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte;
}

// Where `byte` next occurs in [from, to), or nullptr.
const char* Next(const char* from, const char* to, char byte) {
    return from < to
               ? static_cast<const char*>(std::memchr(from, byte, static_cast<size_t>(to - from)))
               : nullptr;
}

}  // namespace

std::optional<AsciiSubstring> AsciiSubstring::For(std::string_view text) {
    std::string lowered;
    lowered.reserve(text.size());
    for (const char byte : text) {
        const auto code = static_cast<unsigned char>(byte);
        if (code == 0 || code > 127) {
            return std::nullopt;
        }
        lowered += Lower(byte);
    }
    if (lowered.empty()) {
        return std::nullopt;
    }
    return AsciiSubstring(std::move(lowered));
}

bool AsciiSubstring::FoundIn(std::string_view field) const {
    const size_t length = lowered_.size();
    if (field.size() < length) {
        return false;
    }
    const char* const begin = field.data();
    // One past the last place a match can start.
    const char* const starts = begin + (field.size() - length + 1);
    const char lower = lowered_.front();
    const char upper = Upper(lower);
    // The next place of the first character in each case, memchr's speed for both.
    const char* nextLower = Next(begin, starts, lower);
    const char* nextUpper = upper == lower ? nullptr : Next(begin, starts, upper);
    while (nextLower != nullptr || nextUpper != nullptr) {
        const bool lowerFirst =
            nextUpper == nullptr || (nextLower != nullptr && nextLower < nextUpper);
        const char* const at = lowerFirst ? nextLower : nextUpper;
        size_t matched = 1;
        while (matched < length && Lower(at[matched]) == lowered_[matched]) {
            ++matched;
        }
        if (matched == length) {
            // The first match; LIKE stops reading at a NUL, so one behind a NUL is none.
            return std::memchr(begin, '\0', static_cast<size_t>(at - begin) + length) == nullptr;
        }
        if (lowerFirst) {
            nextLower = Next(at + 1, starts, lower);
        } else {
            nextUpper = Next(at + 1, starts, upper);
        }
    }
    return false;
}

}  // namespace brevix::history
