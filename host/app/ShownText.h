#pragma once

// What the window shows of a text a plug-in handed back: a few KiB at most, so
// a runaway answer cannot flood a cell.

#include <cstddef>

#include "Text.h"

namespace brevix {

// Bytes of an answer that are shown before it is cut.
inline constexpr size_t kShownTextLimit = 4096;

// `text` itself when it fits; otherwise its first kShownTextLimit bytes, cut
// before a two-byte character that would not fit whole, followed by the mark
// "…（已截断）".
Text ShownText(const Text& text);

}  // namespace brevix
