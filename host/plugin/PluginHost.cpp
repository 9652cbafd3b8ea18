/*
 * Turns calls of plug-in libraries and description files into requests to runner processes, and
 * every way such a call can end into a PluginResult. The public functions only fill in a
 * RunnerRequest; Call then picks the runner key and the time limit, sends the request through the
 * pool and decodes the answer. Failures come from three places: the pool's outcome, an answer that
 * cannot be decoded, and an error the runner itself reports. The per-file limits are the only
 * state kept here, guarded by their own mutex.
 */
#include "PluginHost.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>

#include "FsPath.h"
#include "RequestTimeout.h"
#include "RunnerMessages.h"
#include "UrlApi.h"

namespace brevix {
namespace {

// Added to the request timeout, so a network request that runs into its own timeout can still be
// answered before the runner is taken to hang.
constexpr std::chrono::seconds kTimeLimitBeyondRequest{30};
constexpr long kDefaultListingSeconds = 5;
// Caps the setting at 31,536,000 seconds. strtol returns LONG_MAX for a huge number, and turning
// that into milliseconds would overflow.
constexpr long kLongestListingSeconds = 365L * 24 * 3600;

// Limits of single libraries, by file name (tests).
std::mutex libraryLimitsGuard;
// The transparent std::less<> allows a lookup by string_view without building a string.
std::map<std::string, std::chrono::milliseconds, std::less<>> libraryLimits;

// How long `request` may take: its file's own limit when a test set one, otherwise the
// listing's for an info call and the usual one for any other.
std::chrono::milliseconds TimeLimitOf(const RunnerRequest& request) {
    // A view into `request`, which must outlive it; "/p/a.dll" gives the file name "a.dll".
    const std::string_view path = request.libraryPath;
    // npos + 1 is 0: a path without a folder is its own file name.
    const std::string_view fileName = path.substr(path.rfind('/') + 1);
    {
        std::lock_guard lock(libraryLimitsGuard);
        if (const auto found = libraryLimits.find(fileName); found != libraryLimits.end()) {
            return found->second;
        }
    }
    // The mode decides, not the kind of work: a prompt question is sent with kModeInfo and so gets
    // the listing's limit.
    return request.mode == kModeInfo ? ListingTimeLimit() : CallTimeLimit();
}

PluginResult Failure(PluginLoadError error, std::string detail) {
    PluginResult result;
    result.error = error;
    result.detail = std::move(detail);
    return result;
}

// Keeps a null pointer apart from an empty text: the first becomes no value, the second an empty
// string.
std::optional<std::string> Copy(const Text* text) {
    return text != nullptr ? std::optional<std::string>(*text) : std::nullopt;
}

PluginResult Call(RunnerPool& runners, RunnerRequest request, int lane) {
    // Info calls are cheap and keep no state worth keeping apart: one runner answers them for
    // every library, so a refresh starts one process, not one per file.
    const RunnerKey key{request.mode == kModeInfo ? std::string() : request.libraryPath, lane};
    // Fixed before the call, so the timeout message names the limit that was really applied, even
    // if the setting changes meanwhile.
    const std::chrono::milliseconds limit = TimeLimitOf(request);
    std::string payload;
    // Every outcome but Answered returns from the switch, so `payload` is decoded only when an
    // answer came.
    switch (runners.Call(key, EncodeRequest(request), payload, limit)) {
        case RunnerCallOutcome::Answered:
            break;
        case RunnerCallOutcome::NoRunner:
            return Failure(PluginLoadError::NoRunner,
                           std::string("the helper program ") + kRunnerProgramName +
                               " beside the program could not be started");
        case RunnerCallOutcome::Died:
            return Failure(PluginLoadError::Crashed,
                           request.libraryPath + ": the plug-in ended its runner process");
        case RunnerCallOutcome::TimedOut:
            return Failure(PluginLoadError::TimedOut, request.libraryPath + ": no answer within " +
                                                          std::to_string(limit.count()) + " ms");
    }
    std::optional<RunnerAnswer> answer = DecodeAnswer(std::move(payload));
    if (!answer) {
        return Failure(PluginLoadError::Crashed,
                       request.libraryPath + ": the runner process sent a garbled answer");
    }
    // Here the runner worked and reports a failure of its own; its text is then the detail of the
    // error, not a result.
    if (answer->error != PluginLoadError::None) {
        return Failure(answer->error, std::move(answer->text));
    }
    PluginResult result;
    result.text = std::move(answer->text);
    result.rateLimit = std::move(answer->rateLimit);
    result.unlimitedHost = std::move(answer->unlimitedHost);
    return result;
}

}  // namespace

PluginResult CallPlugin(RunnerPool& runners, const Text& pluginPath, int32_t mode,
                        int32_t deployFlag, const Text* configPath, const Text* longUrl, int lane) {
    // A path that cannot be converted is refused here, before any runner is involved.
    std::optional<std::string> fsPath = ToFsPath(pluginPath);
    if (!fsPath) {
        return Failure(PluginLoadError::NotFound,
                       "the plug-in path is no valid GBK text or holds a NUL byte");
    }
    return Call(runners,
                {RunnerWork::Library, mode, deployFlag, std::move(*fsPath), Copy(configPath),
                 Copy(longUrl), std::nullopt},
                lane);
}

PluginResult CallDescription(RunnerPool& runners, const Text& descriptionPath, int32_t mode,
                             const Text* longUrl, int lane,
                             const std::optional<std::string>& promptAnswer) {
    // The path goes along unconverted, as GBK. It is also the key for a shorten call, and a limit
    // set by file name is compared with its last part in that form.
    RunnerRequest request{RunnerWork::Description, mode,        0, descriptionPath, std::nullopt,
                          Copy(longUrl),           promptAnswer};
    return Call(runners, std::move(request), lane);
}

PluginResult CallDescriptionPrompt(RunnerPool& runners, const Text& descriptionPath, int lane) {
    RunnerRequest request{RunnerWork::DescriptionPrompt,
                          kModeInfo,
                          0,
                          descriptionPath,
                          std::nullopt,
                          std::nullopt,
                          std::nullopt};
    return Call(runners, std::move(request), lane);
}

PluginResult QueryPluginInfo(RunnerPool& runners, const Text& pluginPath, int lane) {
    return CallPlugin(runners, pluginPath, kModeInfo, 0, nullptr, nullptr, lane);
}

PluginResult ShortenWithPlugin(RunnerPool& runners, const Text& pluginPath,
                               const std::optional<Text>& configPath, const Text& longUrl,
                               int lane) {
    // The deploy flag and the config path go together: 1 with a path, 0 with a null pointer.
    if (configPath) {
        return CallPlugin(runners, pluginPath, kModeShorten, 1, &*configPath, &longUrl, lane);
    }
    return CallPlugin(runners, pluginPath, kModeShorten, 0, nullptr, &longUrl, lane);
}

void StartRunnerAheadFor(RunnerPool& runners, const Text& path, bool description, int lane) {
    // The key a call of the file is made under (see Call): a description's path is passed on
    // as it is, a library's as a file system path.
    std::optional<std::string> key =
        description ? std::optional<std::string>(path) : ToFsPath(path);
    // Only calls in other modes than info can use this runner, as info calls go under the empty
    // path. A library path that cannot be converted starts nothing; the call itself then reports
    // NotFound.
    if (key) {
        runners.StartAhead({std::move(*key), lane}, description);
    }
}

std::chrono::milliseconds CallTimeLimit() {
    return RequestTimeout() + kTimeLimitBeyondRequest;
}

std::chrono::milliseconds ListingTimeLimit() {
    const char* setting = std::getenv("BREVIX_LISTING_TIMEOUT");
    // The variable is read anew on each call. "12" and "12x" both give 12 seconds; unset, "abc",
    // "0" and "-3" all give the default of 5.
    const long seconds = setting != nullptr ? std::strtol(setting, nullptr, 10) : 0;
    return std::chrono::seconds(seconds > 0 ? std::min(seconds, kLongestListingSeconds)
                                            : kDefaultListingSeconds);
}

void SetCallTimeLimitFor(const std::string& fileName,
                         std::optional<std::chrono::milliseconds> limit) {
    // Limits go by bare file name, so one applies to files of that name in every folder. No value
    // removes the entry, and removing one that was never set does nothing. Calls already under way
    // keep the limit they started with.
    std::lock_guard lock(libraryLimitsGuard);
    if (limit) {
        libraryLimits.insert_or_assign(fileName, *limit);
    } else {
        libraryLimits.erase(fileName);
    }
}

}  // namespace brevix
