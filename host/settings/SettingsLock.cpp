#include "SettingsLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <filesystem>
#include <thread>

namespace brevix::settings {

std::optional<SettingsLock> SettingsLock::Take(const std::string& path,
                                               std::chrono::milliseconds wait) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    UniqueFd fd(open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!fd.valid()) {
        return std::nullopt;
    }
    // flock has no time limit of its own: asked without blocking, again and again until the
    // wait is over.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    constexpr std::chrono::milliseconds kRetry{5};
    while (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) ||
            std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(kRetry);
    }
    return SettingsLock(std::move(fd));
}

}  // namespace brevix::settings
