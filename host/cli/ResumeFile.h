#pragma once

// --resume FILE: every result line written is appended to FILE as well, and a run started
// again on the same FILE skips the (service, address) pairs that already have a short address
// in it. A failure is no answer to keep: failed pairs are tried again.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "UniqueFd.h"

namespace brevix::cli {

// The service and long address of a result line (UTF-8, as CliOutput writes it) that holds
// a short address; nothing for a failure, a line of the other format or any other text.
std::optional<std::pair<std::string, std::string>> ShortenedPair(std::string_view line, bool json);

class ResumeFile {
  public:
    // Opens FILE (made when missing) and reads the pairs it has answered in lines of the
    // chosen format. A last line cut off without its line break is ignored and ended, so the
    // next line starts afresh. Nothing when FILE cannot be read or written; `problem` then
    // says why (UTF-8).
    static std::unique_ptr<ResumeFile> Open(const std::string& path, bool json,
                                            std::string& problem);

    // True when FILE already holds a short address of `service` for `longUrl`.
    bool Answered(std::string_view service, std::string_view longUrl) const;

    // Appends one result line in a single write, so that a stop loses at most this line.
    // False when it was not written whole.
    bool Append(std::string_view line);

  private:
    ResumeFile(UniqueFd file, bool json) : file_(std::move(file)), json_(json) {}

    UniqueFd file_;
    const bool json_;
    std::set<std::pair<std::string, std::string>> answered_;
};

}  // namespace brevix::cli
