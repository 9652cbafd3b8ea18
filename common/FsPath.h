#pragma once

// GBK texts at the file system's edge, which speaks UTF-8.
#include <optional>
#include <string>
#include <string_view>

#include "Text.h"

namespace brevix {

// The UTF-8 path to hand to open/opendir/dlopen/unlink. Nothing when the text
// is not valid GBK or holds a NUL byte (the system call would see a shorter path).
[[nodiscard]] std::optional<std::string> ToFsPath(const Text& gbkPath);

// A name from a directory listing as GBK text. Nothing when the name is not
// valid UTF-8 or holds a character GBK cannot hold: callers report it.
[[nodiscard]] std::optional<Text> FromFsPath(std::string_view fsName);

}  // namespace brevix
