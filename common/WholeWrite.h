#pragma once

// Writing a whole text to a file descriptor, as write() may take it in parts.
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace brevix {

// False when a write failed before every byte was taken (a full disk, a closed descriptor).
inline bool WriteWhole(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

}  // namespace brevix
