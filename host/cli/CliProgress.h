#pragma once

// brevix-cli's progress line on standard error: only when a person watches a terminal there,
// rewritten in place a few times a second, and out of the way of every other text.
#include <chrono>
#include <mutex>
#include <string>

#include "ProgressLine.h"

namespace brevix::cli {

class Progress {
  public:
    // Shown only when `wanted` and standard error is a terminal.
    explicit Progress(bool wanted);
    // The line is cleared: the terminal is left as it was found.
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Draws the line from these figures (the time is added here),
    // unless it was drawn less than a quarter of a second ago.
    void Update(ProgressFigures figures);
    // Before a result goes to standard output: when that is the same terminal, the line
    // makes room. Update draws it again.
    void BeforeOutput();
    // `text` on standard error, the line cleared first. Any thread may say something.
    void Say(const std::string& text);

  private:
    void ClearLocked();

    const bool shown_;
    const bool outputOnTerminal_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::mutex guard_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point lastDrawn_{};
};

}  // namespace brevix::cli
