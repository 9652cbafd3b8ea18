#pragma once

// A pseudo-terminal for a child's standard error: the test hands the child Side() and reads
// what the terminal was shown, while the child runs or after it has ended.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "UniqueFd.h"

namespace brevix::test {

class PseudoTerminal {
  public:
    PseudoTerminal() : reading_(posix_openpt(O_RDWR | O_NOCTTY)) {
        if (reading_.valid() && grantpt(reading_.get()) == 0 && unlockpt(reading_.get()) == 0) {
            side_ = ptsname(reading_.get());
            // Held open here too, so what the child wrote stays readable after it has ended.
            held_.Reset(open(side_.c_str(), O_RDWR | O_NOCTTY));
        }
    }
    // The terminal's device for the child; empty when none could be opened.
    const std::string& Side() const { return side_; }

    // Reads until `shown` holds for what the terminal has shown; false when `limit` passed
    // first.
    bool WaitUntil(const std::function<bool(const std::string&)>& shown,
                   std::chrono::milliseconds limit = std::chrono::minutes(2)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!shown(shown_)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) {
                return false;
            }
        }
        return true;
    }
    bool WaitFor(const std::string& text,
                 std::chrono::milliseconds limit = std::chrono::minutes(2)) {
        return WaitUntil(
            [&](const std::string& shown) { return shown.find(text) != std::string::npos; }, limit);
    }

    // Everything the terminal has shown, read up to what is there now.
    const std::string& ShownSoFar() {
        while (ReadSome(0)) {
        }
        return shown_;
    }
    const std::string& Shown() const { return shown_; }

  private:
    // Waits up to `limitMs` for output and appends it; false when none came.
    bool ReadSome(int limitMs) {
        pollfd watched = {reading_.get(), POLLIN, 0};
        if (poll(&watched, 1, limitMs) <= 0) {
            return false;
        }
        char buffer[4096];
        const ssize_t got = read(reading_.get(), buffer, sizeof buffer);
        if (got <= 0) {
            return false;
        }
        shown_.append(buffer, static_cast<size_t>(got));
        return true;
    }

    UniqueFd reading_;
    std::string side_;
    UniqueFd held_;
    std::string shown_;
};

}  // namespace brevix::test
