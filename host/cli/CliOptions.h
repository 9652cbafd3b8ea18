#pragma once

// The command line of brevix-cli.

#include <optional>
#include <string>
#include <vector>

namespace brevix::cli {

struct CliOptions {
    bool help = false;                   // --help: the usage text on standard output
    bool list = false;                   // --list: list the services instead of shortening
    bool json = false;                   // --json: one JSON object per result line
    std::optional<std::string> plugins;  // --plugins DIR (UTF-8 file system path)
    std::vector<std::string> services;   // --service NAME, in the order given (UTF-8)
    std::vector<std::string> urls;       // the long addresses given as arguments (UTF-8)
};

struct ParsedCommandLine {
    std::optional<CliOptions> options;  // nothing for a usage error
    std::string error;                  // what is wrong with the command line (UTF-8)
};

// Reads the arguments after the program's name. Options and addresses may be mixed; "--"
// ends the options; "--plugins=DIR" and "--service=NAME" are accepted as well.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage text (UTF-8, ending in a line break).
const char* UsageText();

}  // namespace brevix::cli
