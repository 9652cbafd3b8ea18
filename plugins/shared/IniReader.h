#pragma once

#include <cstddef>

#include "Text.h"

namespace brevix {

// Longest value ReadIniValue hands back, in bytes (a 10240-byte buffer with its terminator).
inline constexpr size_t kMaxIniValueBytes = 10239;

// How much of a file ReadIniValue reads, far above any real configuration file.
inline constexpr size_t kMaxIniFileBytes = size_t{1} << 20;

// The value of `key` in `section` of the INI file at `path`, as GBK text.
//
// All three arguments are GBK texts; leading bytes 1 to 32 are skipped in each, and an
// argument that is then empty reads nothing. Section and key names match without regard
// to ASCII letter case, blanks around names and values do not count, one pair of matching
// quotes around a value is removed, and lines starting with ";" are comments. The file may
// be GBK or UTF-8 (with or without a byte-order mark), with CR LF or LF line ends. A missing
// file, section or key gives an empty text; anything but a regular file (a folder, a FIFO,
// a device) counts as missing, and lines past the first kMaxIniFileBytes are not read.
Text ReadIniValue(const Text& path, const Text& section, const Text& key);

// The user's access key: key "key" in section "配置" of the configuration file.
Text ReadAccessKey(const Text& configPath);

// Where the plug-in's service lives, as the user set it: key "host" in section "配置".
Text ReadServiceHost(const Text& configPath);

}  // namespace brevix
