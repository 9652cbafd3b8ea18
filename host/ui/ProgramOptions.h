#pragma once

// The window program's command line, read before Qt starts: --help and a mistyped option
// answer on the terminal and end the program, without a display and without a window (a
// desktop key bound to a misspelt command would otherwise open one at every press).
#include <optional>
#include <string>
#include <vector>

namespace brevix {

// What the command line asks for before any window or clipboard work.
struct ProgramOptionsAnswer {
    std::string out;  // for standard output (UTF-8)
    std::string err;  // for standard error (UTF-8)
    int status = 0;
};

// The options after the program's name. Nothing: the program goes on (the window or a
// clipboard mode); otherwise what to print and the exit status: 0 for --help, 2 for an
// option it does not know. Qt's own options (-platform NAME, -style NAME, ...) pass.
std::optional<ProgramOptionsAnswer> AnswerProgramOptions(const std::vector<std::string>& arguments);

// The usage --help prints.
const char* ProgramUsageText();

}  // namespace brevix
