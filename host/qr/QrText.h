#pragma once

#include <string>

#include "QrCode.h"

namespace brevix::qr {

// The code in Unicode half blocks for a terminal (UTF-8, a line break after each line): one
// character holds two modules, one above the other. Light modules are drawn and dark ones
// left blank, as a terminal's text is light on a dark background; the quiet zone is drawn too.
std::string HalfBlockText(const QrMatrix& code);

}  // namespace brevix::qr
