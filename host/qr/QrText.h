#pragma once

#include <string>

#include "QrCode.h"

namespace brevix::qr {

// The code in Unicode half blocks for a terminal (UTF-8, a line break after each line): each
// character is an upper half block, its foreground the module above and its background the
// module below. The colours are set explicitly with ANSI escapes, dark modules black and light
// ones bright white, the quiet zone included, so that the code reads the same on a light
// terminal theme as on a dark one; each line ends by resetting the colours.
std::string HalfBlockText(const QrMatrix& code);

}  // namespace brevix::qr
