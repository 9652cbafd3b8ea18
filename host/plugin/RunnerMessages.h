#pragma once

// What the host and a runner process say to each other: one request per plug-in call and one
// answer to it. Both sides are built from the same sources for the same machine, so numbers
// travel in the machine's own byte order.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "PluginLoadError.h"
#include "RateLimitNotice.h"
#include "RunnerWork.h"

namespace brevix {

// How a runner is started: the socket to the host is its file descriptor 3, and its first
// argument is the host's process id, so that it can tell whether its parent is still there. A
// runner started ahead of its first call through a description file gets kRunnerWarmUpArgument
// as a second one: it then loads the description engine and readies what a call needs first
// (libcurl and its TLS library, the charset converter) while it waits for that call.
inline constexpr int kRunnerChannelFd = 3;
inline constexpr const char* kRunnerProgramName = "brevix-runner";
inline constexpr std::string_view kRunnerWarmUpArgument = "--warm-up";

// A request holds texts the host already has in memory; this only guards the runner against
// a stream out of step.
inline constexpr size_t kMaxRequestBytes = size_t{1} << 30;
// An answer larger than this is not taken in: a plug-in that answers so much is broken, and
// the host will show only the start of any answer.
inline constexpr size_t kMaxAnswerBytes = size_t{64} << 20;

struct RunnerRequest {
    RunnerWork work = RunnerWork::Library;
    int32_t mode = 0;  // kModeInfo or kModeShorten, for a description file too
    int32_t deployFlag = 0;
    // File system path of the plug-in library; a description file's path as the host's (GBK)
    // text, which the description engine takes as it is.
    std::string libraryPath;
    std::optional<std::string> configPath;  // nothing: a null pointer crosses
    // The long address; nothing: a null pointer crosses. For a library, GBK, as its UrlAPI
    // takes it; for a description file, UTF-8 as the user typed it (the engine writes every
    // character into the request itself, so none may be lost or encoded on the way).
    std::optional<std::string> longUrl;
    // A description's {prompt} answer (UTF-8); nothing: none was given.
    std::optional<std::string> promptAnswer;
};

struct RunnerAnswer {
    // None, or the loading failure the runner met: NotFound, NotLoadable or NoExport.
    PluginLoadError error = PluginLoadError::None;
    // The plug-in's answer (a null pointer is empty), GBK as UrlAPI gave it; for a description
    // file, its DescriptionReport. The detail on failure.
    std::string text;
    // A reply of the call's service that asked to come back later (description files only:
    // a library's web toolkit is its own copy, out of the runner's sight).
    std::optional<RateLimitNotice> rateLimit;
    // A host whose requests ran without the limit on requests at once, as the runner found no
    // safe slot folder (description files only, as above); once per host and runner.
    std::optional<std::string> unlimitedHost;
};

std::string EncodeRequest(const RunnerRequest& request);
[[nodiscard]] std::optional<RunnerRequest> DecodeRequest(std::string_view payload);

std::string EncodeAnswer(const RunnerAnswer& answer);
// Takes the payload apart; the answer's text is moved out of it rather than copied.
[[nodiscard]] std::optional<RunnerAnswer> DecodeAnswer(std::string&& payload);

// The text of a runner's answer about a description file: for a listing, the description's
// kind, name and version (GBK); for a shorten call, whether it shortened (1 or 0), and the
// short address or the message (UTF-8, as the service answered; `second` stays empty); for a
// prompt query, whether it asks (0: no, 1: without a default, 2: with the default in `second`)
// and its title (UTF-8).
struct DescriptionReport {
    uint8_t flag = 0;
    std::string first;
    std::string second;
};

std::string EncodeDescriptionReport(const DescriptionReport& report);
std::optional<DescriptionReport> DecodeDescriptionReport(std::string_view text);

}  // namespace brevix
