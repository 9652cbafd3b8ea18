#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Text.h"

namespace brevix {

inline constexpr const char* kDefaultFromCharset = "UTF-8";
inline constexpr const char* kDefaultToCharset = "GBK";

// Re-encodes `data` from `fromCharset` into `toCharset` (iconv names).
// Empty charset names become "UTF-8" and "GBK" and are written back to the caller.
// `startOffset`, when given, is the 0-based byte position in the re-encoded bytes
// at which the result begins.
// Defined result for bad input: a byte sequence that is not valid in the source
// charset and a character the target cannot hold each become one "?" (written in
// the target charset) and the conversion goes on; a bad two-byte GBK character,
// UTF-16 unit or surrogate pair is skipped whole. An unknown charset name gives
// an empty result.
ByteString ConvertCharset(std::string_view data, std::string& fromCharset, std::string& toCharset,
                          std::optional<int32_t> startOffset = std::nullopt);

// UTF-8 reply bytes to local GBK text, the plug-ins' everyday case.
ByteString ConvertCharset(std::string_view data);

// GBK text to UTF-8 and back, with the replacement rule of ConvertCharset.
std::string LocalToUtf8(std::string_view gbk);
Text Utf8ToLocal(std::string_view utf8);

// Exact conversions for the edges where nothing may be replaced (file names):
// nothing when a byte is invalid or a character cannot be held.
[[nodiscard]] std::optional<std::string> ExactLocalToUtf8(std::string_view gbk);
[[nodiscard]] std::optional<Text> ExactUtf8ToLocal(std::string_view utf8);

}  // namespace brevix
