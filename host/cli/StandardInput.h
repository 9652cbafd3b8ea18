#pragma once

// The addresses of standard input, one a line, read as they arrive: the first can be
// shortened while the rest is still being typed or piped. Another thread may interrupt the
// reading when the program stops.
#include <optional>
#include <string>

#include "UniqueFd.h"

namespace brevix::cli {

class StandardInputLines {
  public:
    StandardInputLines();
    StandardInputLines(const StandardInputLines&) = delete;
    StandardInputLines& operator=(const StandardInputLines&) = delete;

    // The next line that holds more than blanks, without the blanks around it; waits for it.
    // Its bytes are as read, a NUL byte too: the caller judges the address. Nothing at the
    // end of the input, after a read error or once interrupted.
    std::optional<std::string> Next();

    // Makes Next() return nothing from now on, also a call that waits. Any thread.
    void Interrupt();

  private:
    // False at the end of the input or when interrupted.
    bool ReadMore();

    UniqueFd wakeRead_;
    UniqueFd wakeWrite_;
    std::string pending_;  // read, not yet split into lines
    bool ended_ = false;
};

}  // namespace brevix::cli
