#pragma once

// The command line of brevix-cli.

#include <optional>
#include <string>
#include <vector>

namespace brevix::cli {

struct CliOptions {
    bool help = false;                    // --help: the usage text on standard output
    bool version = false;                 // --version: the program's version on standard output
    bool list = false;                    // --list: list the services instead of shortening
    bool json = false;                    // --json: one JSON object per result line
    bool history = false;                 // --history [TEXT]: list the history instead
    bool noHistory = false;               // --no-history: this run's results are not kept
    bool qr = false;                      // --qr: each short address's QR code as well
    std::optional<std::string> qrFolder;  // --qr=DIR: ... as a PNG file in DIR instead
    std::optional<std::string> plugins;   // --plugins DIR (UTF-8 file system path)
    std::vector<std::string> services;    // --service NAME, in the order given (UTF-8)
    int jobs = 4;                         // -j N, --jobs N: calls under way at once
    std::optional<std::string> resume;    // --resume FILE (UTF-8 file system path)
    bool quiet = false;                   // --quiet: no progress line on a terminal
    bool verify = false;                  // --verify: each short address asked where it leads
    bool expand = false;                  // --expand: the addresses are short ones to follow
    // --prompt TEXT, --name TEXT: the answer to the descriptions' {prompt} (a custom name),
    // for every call of the run; may be empty (an optional name left out).
    std::optional<std::string> promptAnswer;
    // The long addresses given as arguments (UTF-8); with --history, the text searched for;
    // with --expand, the short addresses.
    std::vector<std::string> urls;
};

struct ParsedCommandLine {
    std::optional<CliOptions> options;  // nothing for a usage error
    std::string error;                  // what is wrong with the command line (UTF-8)
};

// The most calls brevix-cli runs at once: one per runner lane.
constexpr int kMostJobs = 16;

// Reads the arguments after the program's name, as getopt_long does: options and addresses
// may be mixed; "--" ends the options; a long option with a value takes it as the next
// argument or after "=", "-j" also right after it ("-j4"); a long option may be shortened
// while it stays unambiguous.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage text (UTF-8, ending in a line break).
const char* UsageText();

}  // namespace brevix::cli
