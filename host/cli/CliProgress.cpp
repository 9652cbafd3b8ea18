#include "CliProgress.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

namespace brevix::cli {
namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(250);

void WriteError(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

Progress::Progress(bool wanted)
    : shown_(wanted && isatty(STDERR_FILENO) == 1), outputOnTerminal_(isatty(STDOUT_FILENO) == 1) {}

Progress::~Progress() {
    const std::lock_guard lock(guard_);
    ClearLocked();
}

void Progress::Update(ProgressFigures figures) {
    if (!shown_) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    {
        const std::lock_guard lock(guard_);
        // Also after BeforeOutput() cleared it: a fast batch would redraw at every line.
        if (now - lastDrawn_ < kRedrawEvery) {
            return;
        }
    }
    figures.seconds = std::chrono::duration<double>(now - start_).count();
    const std::lock_guard lock(guard_);
    WriteError("\r" + ProgressLine(figures) + "\033[K");
    drawn_ = true;
    lastDrawn_ = now;
}

void Progress::BeforeOutput() {
    if (outputOnTerminal_) {
        const std::lock_guard lock(guard_);
        ClearLocked();
    }
}

void Progress::Say(const std::string& text) {
    const std::lock_guard lock(guard_);
    ClearLocked();
    WriteError(text);
}

void Progress::ClearLocked() {
    if (drawn_) {
        WriteError("\r\033[K");
        drawn_ = false;
    }
}

}  // namespace brevix::cli
