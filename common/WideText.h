#pragma once

// Conversions between a code page's bytes and UTF-16LE. Code pages: 0 is the
// system's local code page (GBK), 936 is GBK, 65001 is UTF-8; any other gives
// an empty result. Bad input follows ConvertCharset: one "?" per bad character.
#include <cstdint>
#include <string_view>

#include "Text.h"

namespace brevix {

inline constexpr int32_t kCodePageLocal = 0;
inline constexpr int32_t kCodePageGbk = 936;
inline constexpr int32_t kCodePageUtf8 = 65001;

// The UTF-16LE form of the whole text read in `codePage`, followed by the
// terminating zero character (two zero bytes).
ByteString ToWide(std::string_view text, int32_t codePage = kCodePageUtf8);

// The UTF-16LE units up to the first zero character (or the end), converted to
// `codePage`. A lone byte at the end becomes "?".
Text FromWide(std::string_view utf16le, int32_t codePage = kCodePageLocal);

}  // namespace brevix
