#pragma once

// Replacing up to five pairs of sub-texts in a GBK text, one pair after another.
#include <cstdint>
#include <optional>
#include <string_view>

#include "Text.h"

namespace brevix {

// Applies pair 1 to `text`, pair 2 to that result, and so on. For each pair:
// - `count`: at most this many replacements; nothing means all, 0 or less none.
// - `start`: 1-based byte position where the search begins; 1 or less means 1,
//   past the end leaves the text unchanged. The bytes in front are kept.
// - `caseSensitive` false: ASCII letters match regardless of case.
// Replaced text is never scanned again, a match never starts inside a
// two-byte character, and a pair whose find text is empty changes nothing.
Text MultiReplace(std::string_view text, std::optional<int32_t> count, int32_t start,
                  bool caseSensitive, std::string_view find1, std::string_view replacement1,
                  std::string_view find2 = {}, std::string_view replacement2 = {},
                  std::string_view find3 = {}, std::string_view replacement3 = {},
                  std::string_view find4 = {}, std::string_view replacement4 = {},
                  std::string_view find5 = {}, std::string_view replacement5 = {});

// The same with count, start and case-sensitive omitted: every occurrence,
// from the first byte, ASCII letters in any case.
Text MultiReplace(std::string_view text, std::string_view find1, std::string_view replacement1,
                  std::string_view find2 = {}, std::string_view replacement2 = {},
                  std::string_view find3 = {}, std::string_view replacement3 = {},
                  std::string_view find4 = {}, std::string_view replacement4 = {},
                  std::string_view find5 = {}, std::string_view replacement5 = {});

}  // namespace brevix
