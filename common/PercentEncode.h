#pragma once

// Percent-encoding of a text for a URL query, byte by byte.
#include <string_view>

#include "Text.h"

namespace brevix {

// Every byte becomes "%" and two upper-case hex digits, except, when `keepSafe`
// is true, "-", ".", digits and ASCII letters, which stay. "_", "~", "/" and the
// space are always encoded; a space never becomes "+". With `utf8First` the
// GBK text is converted to UTF-8 before encoding.
Text PercentEncode(std::string_view text, bool keepSafe = false, bool utf8First = false);

// Appends "%" and the byte's two upper-case hex digits.
void AppendPercentEncodedByte(Text& out, unsigned char byte);

}  // namespace brevix
