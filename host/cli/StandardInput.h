#pragma once

// The addresses of standard input, one a line, read as they arrive: the first can be
// shortened while the rest is still being typed or piped. Another thread may interrupt the
// reading when the program stops.
#include <cstddef>
#include <optional>
#include <string>

#include "UniqueFd.h"

namespace brevix::cli {

// No address is this long: a longer line is skipped to its end without being kept, so
// endless input without a line break costs no more memory than this.
inline constexpr size_t kMaxInputLine = 1024 * 1024;

struct InputLine {
    std::string text;  // the line, or the first bytes of one that was too long
    bool tooLong = false;
};

class StandardInputLines {
  public:
    StandardInputLines();
    StandardInputLines(const StandardInputLines&) = delete;
    StandardInputLines& operator=(const StandardInputLines&) = delete;

    // The next line that holds more than blanks, without the blanks around it; waits for it.
    // Its bytes are as read, a NUL byte too: the caller judges the address. A line longer
    // than kMaxInputLine comes as its first bytes, marked too long. Nothing at the end of the
    // input, after a read error or once interrupted.
    std::optional<InputLine> Next();

    // Makes Next() return nothing from now on, also a call that waits. Any thread.
    void Interrupt();

  private:
    // False at the end of the input or when interrupted.
    bool ReadMore();

    UniqueFd wakeRead_;
    UniqueFd wakeWrite_;
    std::string pending_;  // read, not yet split into lines
    size_t searched_ = 0;  // bytes of pending_ known to hold no line break
    bool ended_ = false;
    // Within a line too long to keep: its first bytes, the rest dropped as it comes.
    std::optional<std::string> skippedLine_;
};

}  // namespace brevix::cli
