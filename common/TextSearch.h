#pragma once

// Searching and cutting GBK texts. Positions are 1-based byte positions and -1
// means that a search found nothing. A byte of 0x80 or more begins a two-byte
// character, and a match never starts on its second byte. Ignoring case
// affects ASCII letters only. Every routine takes any bytes, including NUL.
#include <cstdint>
#include <string_view>

#include "MultiReplace.h"
#include "Text.h"
#include "TextSplit.h"

namespace brevix {

// Position of the first `what` at or after `start` (1 or less: from the first
// byte); -1 when it is absent, when `what` is empty or `start` lies past the end.
int32_t FindText(std::string_view text, std::string_view what, int32_t start = 1,
                 bool ignoreCase = false);

// The text between the first `left` at or after `start` and the next `right`
// behind it; empty when either marker is absent. In both markers the word
// "#引号" stands for one double quote.
Text TextBetween(std::string_view text, std::string_view left, std::string_view right,
                 int32_t start = 1, bool ignoreCase = false);

// Everything in front of the first `marker` at or after `start`, from the very
// beginning of the text; empty when the marker is absent.
Text TextBefore(std::string_view text, std::string_view marker, int32_t start = 1,
                bool ignoreCase = false);

// The part behind the last occurrence of `marker`; empty when it does not occur.
Text TextAfterLast(std::string_view text, std::string_view marker);

// Removes blanks at both ends: the ASCII space and the full-width space
// (0xA1 0xA1). Tabs and line breaks stay.
Text TrimBlanks(std::string_view text);

}  // namespace brevix
