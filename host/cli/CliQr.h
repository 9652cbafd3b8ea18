#pragma once

// brevix-cli's QR codes: after each short address, in half blocks on standard output or as a
// PNG file in a folder.
#include <string>
#include <string_view>

namespace brevix::cli {

// The half-block picture of `shortAddress` (UTF-8), or empty when it makes no QR code.
std::string QrTextOf(std::string_view shortAddress);

// Writes the PNG of `shortAddress` into `folder` (made when missing) under PictureFileName(),
// or, when that name is taken by anything (a file, a folder, a symbolic link), under the first
// free one of its forms with -2, -3, … before ".png". Empty on success, else what went wrong
// (UTF-8).
std::string WriteQrPng(const std::string& folder, std::string_view shortAddress);

}  // namespace brevix::cli
