#include "ServiceCall.h"

#include <optional>
#include <utility>

#include "Charset.h"
#include "ConfigFile.h"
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

CallResult CallOnce(RunnerPool& runners, const Text& path, bool deploy, const Utf8Text& longUrlUtf8,
                    int lane, const std::optional<Utf8Text>& promptAnswer) {
    if (IsDescriptionFile(path)) {
        // UTF-8 both ways: the engine writes the address into the request as its place needs.
        DescriptionAnswer answer =
            ShortenWithDescriptionFile(runners, path, longUrlUtf8, lane, promptAnswer);
        if (answer.error == PluginLoadError::NotLoadable) {
            return {{Utf8Text(status::kProgramPartMissing), false}, std::nullopt};
        }
        if (answer.error != PluginLoadError::None) {
            return {FailedCall(answer.error), std::nullopt};
        }
        return {{std::move(answer.outcome.text), answer.outcome.shortened,
                 std::move(answer.unlimitedHost)},
                std::move(answer.rateLimit)};
    }
    // GBK at the library's contract only; what it cannot hold travels percent-encoded.
    const std::optional<Text> configPath =
        deploy ? std::optional<Text>(ConfigPathFor(path)) : std::nullopt;
    PluginResult result =
        ShortenWithPlugin(runners, path, configPath, ToLocalAddress(longUrlUtf8), lane);
    if (!result.ok()) {
        return {FailedCall(result.error), std::nullopt};
    }
    // A library answers with text only: a short address, or its service's message.
    const bool shortened = webkit::IsShortUrl(result.text);
    return {{LocalToUtf8(result.text), shortened, std::move(result.unlimitedHost)},
            std::move(result.rateLimit)};
}

}  // namespace

ServiceAnswer ShortenThrough(ServiceContext& context, const Text& path, bool deploy,
                             const Utf8Text& longUrlUtf8, int lane, const WaitObserver& onWait,
                             const std::optional<Utf8Text>& promptAnswer) {
    const ServiceContext::CallUnderWay underWay(context);
    WaitBoard& waits = context.Waits();
    for (int retry = 0;; ++retry) {
        const std::optional<std::string> host = context.LearnedHostOf(path);
        if (host && !waits.WaitForHost(*host, onWait)) {
            return {Utf8Text(status::kWaitStopped), false};
        }
        CallResult result =
            CallOnce(context.Runners(), path, deploy, longUrlUtf8, lane, promptAnswer);
        if (!result.rateLimit) {
            if (host) {
                waits.NoteAnswered(*host);
            }
            return std::move(result.answer);
        }
        context.LearnHost(path, result.rateLimit->host);
        waits.NoteRateLimited(*result.rateLimit);
        if (retry == kRateLimitRetries) {
            // The service's own words say why; a rate-limited reply is never a short address.
            result.answer.shortened = false;
            return std::move(result.answer);
        }
    }
}

void PrepareShortening(ServiceContext& context, const Text& path, int lane) {
    StartRunnerAheadFor(context.Runners(), path, IsDescriptionFile(path), lane);
}

}  // namespace brevix
