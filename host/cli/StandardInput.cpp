#include "StandardInput.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "AsciiText.h"

namespace brevix::cli {

StandardInputLines::StandardInputLines() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead_.Reset(ends[0]);
        wakeWrite_.Reset(ends[1]);
    }
}

void StandardInputLines::Interrupt() {
    const char wake = 1;
    // A full pipe already wakes the reader; the result is of no use.
    [[maybe_unused]] const ssize_t written = write(wakeWrite_.get(), &wake, 1);
}

namespace {

// What is shown of a line too long to keep.
constexpr size_t kShownOfLongLine = 64;

}  // namespace

std::optional<InputLine> StandardInputLines::Next() {
    for (;;) {
        const size_t lineEnd = pending_.find('\n', searched_);
        if (lineEnd == std::string::npos) {
            searched_ = pending_.size();
            if (pending_.size() > kMaxInputLine) {
                if (!skippedLine_) {
                    skippedLine_ = pending_.substr(0, kShownOfLongLine);
                }
                pending_.clear();
                searched_ = 0;
            }
            if (!ended_ && ReadMore()) {
                continue;
            }
        }
        // At the end, what follows the last line break is the last line.
        const size_t taken = lineEnd == std::string::npos ? pending_.size() : lineEnd + 1;
        if (skippedLine_ || taken > kMaxInputLine + 1) {
            InputLine line{skippedLine_.value_or(pending_.substr(0, kShownOfLongLine)), true};
            skippedLine_.reset();
            pending_.erase(0, taken);
            searched_ = 0;
            return line;
        }
        if (taken == 0) {
            return std::nullopt;
        }
        const std::string line = pending_.substr(0, taken);
        pending_.erase(0, taken);
        searched_ = 0;
        const std::string_view address = TrimAsciiSpace(line);
        if (!address.empty()) {
            return InputLine{std::string(address)};
        }
    }
}

bool StandardInputLines::ReadMore() {
    pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeRead_.get(), POLLIN, 0}};
    for (;;) {
        if (poll(watched, wakeRead_.valid() ? 2 : 1, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (watched[1].revents != 0) {
            // Interrupted: nothing more is handed out, not even what was read.
            pending_.clear();
            break;
        }
        char buffer[65536];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got > 0) {
            pending_.append(buffer, static_cast<size_t>(got));
            return true;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        break;
    }
    ended_ = true;
    return false;
}

}  // namespace brevix::cli
