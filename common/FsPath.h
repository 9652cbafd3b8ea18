#pragma once

// GBK texts at the file system's edge, which speaks UTF-8. A name on disk that is not UTF-8
// (written by a system whose code page is GBK, or Latin-1) travels as its own bytes, so that
// the file it names can still be opened; only the name shown to the user is read into text.
#include <optional>
#include <string>
#include <string_view>

#include "Text.h"

namespace brevix {

// The path to hand to open/opendir/dlopen/unlink: the text converted to UTF-8, save that a
// part of it which came from a name that is not UTF-8 (see FromFsPath) is that name's own
// bytes again. Nothing when the text is not valid GBK, names no such file, or holds a NUL
// byte (the system call would see a shorter path).
[[nodiscard]] std::optional<std::string> ToFsPath(const Text& gbkPath);

// A name from a directory listing as GBK text; a name that is not UTF-8 as its own bytes.
// Nothing when a UTF-8 name holds a character GBK cannot hold: callers report it.
[[nodiscard]] std::optional<Text> FromFsPath(std::string_view fsName);

// The name a file system name is shown as (UTF-8), the one reading for every list and line:
// a UTF-8 name as it is, another read as GBK where it is GBK, else each bad byte as U+FFFD.
Utf8Text ShownFsName(std::string_view fsName);

// The shown name (ShownFsName) of the last part of `gbkPath`, the file its text stands for.
Utf8Text ShownFileName(const Text& gbkPath);

}  // namespace brevix
