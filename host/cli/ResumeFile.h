#pragma once

// --resume FILE: every result is appended to FILE as well, as the line standard output gets
// with the service's file name added, and a run started again on the same FILE skips the
// (service file, address) pairs that already have a short address in it. A failure is no
// answer to keep: failed pairs are tried again.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ShorteningSession.h"
#include "UniqueFd.h"

namespace brevix::cli {

// What a line of FILE says was shortened. Lines written before FILE kept the file name have
// only the service's name: such a line answers every service of that name.
struct AnsweredPair {
    std::string service;  // the name the line shows
    std::string longUrl;
    std::optional<std::string> serviceFile;
};

// The pair of a line of FILE (UTF-8, without its line break) that holds a short address;
// nothing for a failure, a line of the other format, a line closed as cut off, or any other text.
std::optional<AnsweredPair> ShortenedPair(std::string_view line, bool json);

// The line FILE keeps for `result`: its line on standard output with the service's file name
// added (a fourth field, or the member "file"), and a line break.
std::string ResumeLine(const ShortenResult& result, bool json);

class ResumeFile {
  public:
    // Opens FILE (made when missing; anything but a regular file is refused) and reads the pairs
    // it has answered in lines of the chosen format, a line at a time: a FILE of any length
    // costs 8 bytes a pair. Nothing when FILE cannot be read or written; `problem` then says why
    // (UTF-8).
    static std::unique_ptr<ResumeFile> Open(const std::string& path, bool json,
                                            std::string& problem);

    // True when FILE already holds a short address of the service in the file `serviceFile`
    // (named `serviceName`) for `longUrl`.
    bool Answered(std::string_view serviceFile, std::string_view serviceName,
                  std::string_view longUrl) const;

    // Appends the result's line in a single write, so that a stop loses at most this line.
    // False when it was not written whole; after that nothing more is written, as the next
    // line would continue the cut one.
    bool Append(const ShortenResult& result);

  private:
    ResumeFile(UniqueFd file, bool json) : file_(std::move(file)), json_(json) {}

    // Reads the lines of FILE: whether the last one lacks its line break, nothing on a read
    // error.
    std::optional<bool> ReadAnswered();
    void Take(std::string_view line);

    UniqueFd file_;
    const bool json_;
    bool broken_ = false;
    // A 64-bit hash of each answered pair, sorted: two of a million pairs share one about once
    // in 30 million runs, and that costs one skipped call.
    std::vector<std::uint64_t> answered_;
};

}  // namespace brevix::cli
