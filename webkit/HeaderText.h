#pragma once

// Tidying request header lines ("Name: value", separated by CR LF).
#include <string_view>

#include "Text.h"

namespace brevix {

// Everything after the first ":", without blanks at either end; empty when
// there is no colon.
Text TextAfterColon(std::string_view text);

// The first byte upper-cased when it is an ASCII letter, the rest unchanged.
Text CapitalizeFirst(std::string_view text);

// Upper-cases the first byte of every header name and each byte behind a "-"
// in it; lines without a colon are dropped, the rest joined by CR LF.
Text NormalizeHeaderNames(std::string_view headerBlock);

}  // namespace brevix
