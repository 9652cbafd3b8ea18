#pragma once

// Splitting GBK texts at a separator and at CR LF.
#include <cstdint>
#include <string_view>

#include "Text.h"

namespace brevix {

// The items between separators, in order. An empty text gives no item, two
// adjacent separators enclose an empty item, and an empty rest after a final
// separator is dropped. A separator never matches inside a two-byte character;
// an empty separator gives the whole text as one item.
TextList SplitText(std::string_view text, std::string_view separator);

// The lines of a text that ends each line with CR LF; a lone CR or LF is no break.
TextList SplitLines(std::string_view text);

// Line `n` of the text, counting from 1; empty when n is less than 1 or the
// text has fewer lines.
Text LineOf(std::string_view text, int32_t n);

// The same two for UTF-8 text, by the same rules: a UTF-8 character never holds an ASCII
// byte, so a CR LF is a line break wherever it stands.
std::vector<Utf8Text> SplitUtf8Lines(std::string_view text);
Utf8Text Utf8LineOf(std::string_view text, int32_t n);

}  // namespace brevix
