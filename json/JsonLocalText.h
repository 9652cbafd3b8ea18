#pragma once

// The GBK edge of the JSON value: keys, paths and texts arrive as local GBK text,
// the value holds UTF-8. ASCII reads the same in both, and most keys and replies
// are ASCII, so they skip the converter and are not copied.
#include <optional>
#include <string_view>

#include "JsonValue.h"
#include "Text.h"

namespace brevix {

bool IsAscii(std::string_view text);

// A UTF-8 text of the value as local text.
Text JsonTextToLocal(std::string_view utf8);

// ParseJson of a local text.
[[nodiscard]] std::optional<Json> ParseLocalJson(std::string_view local);

// The part of `root` that a local key or path names: null when it is missing,
// nothing when the text is no path.
std::optional<const Json*> LocateLocal(const Json& root, std::string_view local);

}  // namespace brevix
