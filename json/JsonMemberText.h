#pragma once

#include <initializer_list>
#include <string_view>

#include "Text.h"

namespace brevix {

// "JSON解析失败" in GBK: what JsonMemberText gives for a text that is not JSON.
inline constexpr std::string_view kJsonParseFailed = "JSON\xBD\xE2\xCE\xF6\xCA\xA7\xB0\xDC";

// One member of a JSON text, as text. Line breaks are removed from the text first,
// also inside strings. A string member gives its characters without quotes, true and
// false their names, a number its shortest form (2.5), null the text null, an object or
// an array its compact JSON and a missing member an empty text. Text that is not JSON,
// an empty text and the text null give kJsonParseFailed. Texts are GBK.
Text JsonMemberText(std::string_view text, std::string_view key);

// JsonMemberText for several keys of one text, which is parsed only once: item i
// is JsonMemberText(text, keys[i]).
TextList JsonMemberTexts(std::string_view text, std::initializer_list<std::string_view> keys);

}  // namespace brevix
