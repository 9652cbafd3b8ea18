#pragma once

// Reading a file that the program expects to be small (a description, a configuration, the
// settings), or opening one it reads as a stream, without ever waiting on what stands in its
// place: a FIFO would wait for a writer forever, a terminal would be taken as the controlling
// one, and a device such as /dev/zero never ends.
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

#include "UniqueFd.h"

namespace brevix {

enum class SmallFileProblem {
    Missing,         // nothing at the path
    NotRegularFile,  // a folder, a FIFO, a device, a socket
    TooLarge,        // more bytes than the caller allows
    Unreadable,      // it could not be opened or read for another reason (see `error`)
};

struct OpenedFile {
    UniqueFd fd;  // valid only without a problem
    std::optional<SmallFileProblem> problem;
    int error = 0;  // errno of a failed open, read or fstat
};

// Opens `fsPath` with `flags` (O_RDONLY, or O_RDWR | O_APPEND | O_CREAT and the like) plus
// O_NONBLOCK | O_NOCTTY | O_CLOEXEC, with `mode` for a file it makes, and makes sure it is a
// regular file. O_NONBLOCK changes nothing for reading a regular file.
[[nodiscard]] OpenedFile OpenRegularFile(const std::string& fsPath, int flags, mode_t mode = 0);

// What to do with a file larger than the caller allows.
enum class OverLargest {
    Refuse,          // TooLarge and no bytes
    KeepFirstBytes,  // TooLarge, with its first `largest` bytes in `bytes`
};

struct SmallFile {
    std::string bytes;
    std::optional<SmallFileProblem> problem;
    int error = 0;  // errno of a failed open, read or fstat

    bool Read() const { return !problem; }
};

// The whole of the regular file at `fsPath`, when it holds at most `largest` bytes; a file that
// grows while it is read counts by what was read.
[[nodiscard]] SmallFile ReadSmallFile(const std::string& fsPath, size_t largest,
                                      OverLargest over = OverLargest::Refuse);

}  // namespace brevix
