#include "PluginHost.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>

#include "FsPath.h"
#include "GbkBytes.h"
#include "HostSlots.h"
#include "RequestTimeout.h"
#include "RunnerMessages.h"
#include "RunnerPool.h"
#include "UrlApi.h"

namespace brevix {
namespace {

constexpr std::chrono::seconds kTimeLimitBeyondRequest{30};
constexpr long kDefaultListingSeconds = 5;
constexpr long kLongestListingSeconds = 365L * 24 * 3600;

// Limits of single libraries, by file name (tests).
std::mutex libraryLimitsGuard;
std::map<std::string, std::chrono::milliseconds, std::less<>> libraryLimits;

// How long `request` may take: its file's own limit when a test set one, otherwise the
// listing's for an info call and the usual one for any other.
std::chrono::milliseconds TimeLimitOf(const RunnerRequest& request) {
    const std::string_view path = request.libraryPath;
    // npos + 1 is 0: a path without a folder is its own file name.
    const std::string_view fileName = path.substr(path.rfind('/') + 1);
    {
        std::lock_guard lock(libraryLimitsGuard);
        if (const auto found = libraryLimits.find(fileName); found != libraryLimits.end()) {
            return found->second;
        }
    }
    return request.mode == kModeInfo ? ListingTimeLimit() : CallTimeLimit();
}

PluginResult Failure(PluginLoadError error, std::string detail) {
    PluginResult result;
    result.error = error;
    result.detail = std::move(detail);
    return result;
}

std::optional<std::string> Copy(const Text* text) {
    return text != nullptr ? std::optional<std::string>(*text) : std::nullopt;
}

PluginResult Call(RunnerRequest request, int lane) {
    // Info calls are cheap and keep no state worth keeping apart: one runner answers them for
    // every library, so a refresh starts one process, not one per file.
    const RunnerKey key{request.mode == kModeInfo ? std::string() : request.libraryPath, lane};
    const std::chrono::milliseconds limit = TimeLimitOf(request);
    std::string payload;
    switch (CallInRunner(key, EncodeRequest(request), payload, limit)) {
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
    if (answer->error != PluginLoadError::None) {
        return Failure(answer->error, std::move(answer->text));
    }
    if (answer->unlimitedHost) {
        webkit::TellUnlimitedHost(*answer->unlimitedHost);  // once per host for the program
    }
    PluginResult result;
    result.text = std::move(answer->text);
    result.rateLimit = std::move(answer->rateLimit);
    return result;
}

}  // namespace

PluginResult CallPlugin(const Text& pluginPath, int32_t mode, int32_t deployFlag,
                        const Text* configPath, const Text* longUrl, int lane) {
    std::optional<std::string> fsPath = ToFsPath(pluginPath);
    if (!fsPath) {
        return Failure(PluginLoadError::NotFound,
                       "the plug-in path is no valid GBK text or holds a NUL byte");
    }
    return Call({RunnerWork::Library, mode, deployFlag, std::move(*fsPath), Copy(configPath),
                 Copy(longUrl), std::nullopt},
                lane);
}

PluginResult CallDescription(const Text& descriptionPath, int32_t mode, const Text* longUrl,
                             int lane, const std::optional<std::string>& promptAnswer) {
    RunnerRequest request{RunnerWork::Description, mode,        0, descriptionPath, std::nullopt,
                          Copy(longUrl),           promptAnswer};
    return Call(std::move(request), lane);
}

PluginResult CallDescriptionPrompt(const Text& descriptionPath, int lane) {
    RunnerRequest request{RunnerWork::DescriptionPrompt,
                          kModeInfo,
                          0,
                          descriptionPath,
                          std::nullopt,
                          std::nullopt,
                          std::nullopt};
    return Call(std::move(request), lane);
}

PluginResult QueryPluginInfo(const Text& pluginPath, int lane) {
    return CallPlugin(pluginPath, kModeInfo, 0, nullptr, nullptr, lane);
}

Text ConfigPathFor(const Text& pluginPath) {
    constexpr std::string_view kPluginSuffix = ".dll";
    if (pluginPath.size() >= kPluginSuffix.size() &&
        gbk::MatchesAt(pluginPath, pluginPath.size() - kPluginSuffix.size(), kPluginSuffix, true)) {
        return pluginPath.substr(0, pluginPath.size() - kPluginSuffix.size()) + ".ini";
    }
    return pluginPath + ".ini";
}

PluginResult ShortenWithPlugin(const Text& pluginPath, bool deploy, const Text& longUrl, int lane) {
    if (deploy) {
        const Text configPath = ConfigPathFor(pluginPath);
        return CallPlugin(pluginPath, kModeShorten, 1, &configPath, &longUrl, lane);
    }
    return CallPlugin(pluginPath, kModeShorten, 0, nullptr, &longUrl, lane);
}

void StartRunnerAheadFor(const Text& path, bool description, int lane) {
    // The key a call of the file is made under (see Call): a description's path is passed on
    // as it is, a library's as a file system path.
    std::optional<std::string> key =
        description ? std::optional<std::string>(path) : ToFsPath(path);
    if (key) {
        StartRunnerAhead({std::move(*key), lane}, description);
    }
}

void EndPluginRunners() {
    EndRunners();
}

std::chrono::milliseconds CallTimeLimit() {
    return RequestTimeout() + kTimeLimitBeyondRequest;
}

std::chrono::milliseconds ListingTimeLimit() {
    const char* setting = std::getenv("BREVIX_LISTING_TIMEOUT");
    const long seconds = setting != nullptr ? std::strtol(setting, nullptr, 10) : 0;
    return std::chrono::seconds(seconds > 0 ? std::min(seconds, kLongestListingSeconds)
                                            : kDefaultListingSeconds);
}

void SetCallTimeLimitFor(const std::string& fileName,
                         std::optional<std::chrono::milliseconds> limit) {
    std::lock_guard lock(libraryLimitsGuard);
    if (limit) {
        libraryLimits.insert_or_assign(fileName, *limit);
    } else {
        libraryLimits.erase(fileName);
    }
}

}  // namespace brevix
