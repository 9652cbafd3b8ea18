#include "ServiceCall.h"

#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "Charset.h"
#include "DescriptionCalls.h"
#include "LocalAddress.h"
#include "PluginFiles.h"
#include "PluginHost.h"
#include "ShortUrl.h"
#include "StatusTexts.h"

namespace brevix {

namespace {

ServiceAnswer FailedCall(PluginLoadError error) {
    switch (error) {
        case PluginLoadError::Crashed:
            return {Utf8Text(status::kPluginCrashed), false};
        case PluginLoadError::TimedOut:
            return {Utf8Text(status::kPluginNotResponding), false};
        default:
            // No text exists for a file that is no loadable plug-in.
            return {Utf8Text(status::kPluginLoadFailed), false};
    }
}

struct CallResult {
    ServiceAnswer answer;
    std::optional<RateLimitNotice> rateLimit;
};

CallResult CallOnce(const Text& path, bool deploy, const Utf8Text& longUrlUtf8, int lane,
                    const std::optional<Utf8Text>& promptAnswer) {
    if (IsDescriptionFile(path)) {
        // UTF-8 both ways: the engine writes the address into the request as its place needs.
        DescriptionAnswer answer =
            ShortenWithDescriptionFile(path, longUrlUtf8, lane, promptAnswer);
        if (answer.error == PluginLoadError::NotLoadable) {
            return {{Utf8Text(status::kProgramPartMissing), false}, std::nullopt};
        }
        if (answer.error != PluginLoadError::None) {
            return {FailedCall(answer.error), std::nullopt};
        }
        return {{std::move(answer.outcome.text), answer.outcome.shortened},
                std::move(answer.rateLimit)};
    }
    // GBK at the library's contract only; what it cannot hold travels percent-encoded.
    PluginResult result = ShortenWithPlugin(path, deploy, ToLocalAddress(longUrlUtf8), lane);
    if (!result.ok()) {
        return {FailedCall(result.error), std::nullopt};
    }
    // A library answers with text only: a short address, or its service's message.
    const bool shortened = webkit::IsShortUrl(result.text);
    return {{LocalToUtf8(result.text), shortened}, std::move(result.rateLimit)};
}

// The host behind each service file, as its rate-limited replies named it: from then on its
// calls wait for that host before they are sent.
class ServiceHosts {
  public:
    std::optional<std::string> Of(const Text& path) {
        std::lock_guard lock(mutex_);
        const auto found = hosts_.find(path);
        return found != hosts_.end() ? std::optional(found->second) : std::nullopt;
    }
    void Learn(const Text& path, const std::string& host) {
        std::lock_guard lock(mutex_);
        hosts_[path] = host;
    }

  private:
    std::mutex mutex_;
    std::map<Text, std::string> hosts_;
};

ServiceHosts& KnownHosts() {
    static auto* hosts = new ServiceHosts;  // never destroyed, like the wait board
    return *hosts;
}

}  // namespace

ServiceAnswer ShortenThrough(const Text& path, bool deploy, const Utf8Text& longUrlUtf8, int lane,
                             const WaitObserver& onWait,
                             const std::optional<Utf8Text>& promptAnswer) {
    for (int retry = 0;; ++retry) {
        const std::optional<std::string> host = KnownHosts().Of(path);
        if (host && !host_waits::WaitForHost(*host, onWait)) {
            return {Utf8Text(status::kWaitStopped), false};
        }
        CallResult result = CallOnce(path, deploy, longUrlUtf8, lane, promptAnswer);
        if (!result.rateLimit) {
            if (host) {
                host_waits::NoteAnswered(*host);
            }
            return std::move(result.answer);
        }
        KnownHosts().Learn(path, result.rateLimit->host);
        host_waits::NoteRateLimited(*result.rateLimit);
        if (retry == kRateLimitRetries) {
            // The service's own words say why; a rate-limited reply is never a short address.
            result.answer.shortened = false;
            return std::move(result.answer);
        }
    }
}

void PrepareShortening(const Text& path, int lane) {
    StartRunnerAheadFor(path, IsDescriptionFile(path), lane);
}

}  // namespace brevix
