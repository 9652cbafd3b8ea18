#pragma once

#include <string>
#include <string_view>

#include "QrCode.h"

namespace brevix::qr {

// Pixels per module in a saved picture: large enough for any reader, small on disk.
inline constexpr int kPngModulePixels = 8;

// The code as a PNG file's bytes: 1-bit grey, black modules on white, `modulePixels` square
// pixels a module, the quiet zone included. Empty when the picture cannot be made.
std::string PngBytes(const QrMatrix& code, int modulePixels = kPngModulePixels);

// The file name that a short address's picture gets: the address without its scheme, every
// character but ASCII letters, digits, "-" and "." turned into "_", and ".png". The name never
// leaves its folder, however the service chose its address.
std::string PictureFileName(std::string_view shortAddress);

}  // namespace brevix::qr
