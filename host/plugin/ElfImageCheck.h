#pragma once

// The dynamic loader trusts the sizes in an ELF file's headers and maps what they promise; a
// truncated library then faults inside dlopen instead of failing. Checking the promise first
// turns that into an ordinary load failure.
#include <optional>
#include <string>

namespace brevix {

// Why the ELF file at `fsPath` is cut short or no regular file (a FIFO, a device, a folder:
// dlopen could wait on one for ever), or nothing when its program headers and segments lie
// inside the file. Files that cannot be opened, or are no ELF file of this machine's word
// size, are left to dlopen, which refuses them cleanly.
std::optional<std::string> FindElfTruncation(const std::string& fsPath);

}  // namespace brevix
