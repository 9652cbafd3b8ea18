#pragma once

// The lock that makes reading, editing and replacing the settings file one step for every
// program that changes it: an flock on a lock file beside it (the settings file itself is
// replaced by rename, so a lock on it would lock a file that is gone).
#include <chrono>
#include <optional>
#include <string>

#include "UniqueFd.h"

namespace brevix::settings {

class SettingsLock {
  public:
    // How long a change waits for another program's change before it is said failed, so a
    // holder that is stuck never hangs the window.
    static constexpr std::chrono::milliseconds kLongestWait{3000};

    // Takes the lock for the settings file at `path` (its lock file is `path` + ".lock"),
    // making the folder when it is missing; nothing when it cannot be had within `wait`.
    static std::optional<SettingsLock> Take(const std::string& path,
                                            std::chrono::milliseconds wait = kLongestWait);

    // The lock is let go when the file is closed.
    SettingsLock(SettingsLock&&) noexcept = default;
    SettingsLock& operator=(SettingsLock&&) noexcept = default;

  private:
    explicit SettingsLock(UniqueFd fd) : fd_(std::move(fd)) {}
    UniqueFd fd_;
};

}  // namespace brevix::settings
