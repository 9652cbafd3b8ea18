#include "ServiceCall.h"

#include <utility>

#include "DescriptionCalls.h"
#include "PluginFiles.h"
#include "PluginHost.h"
#include "ShortUrl.h"
#include "StatusTexts.h"

namespace brevix {

namespace {

ServiceAnswer FailedCall(PluginLoadError error) {
    switch (error) {
        case PluginLoadError::Crashed:
            return {StatusText(status::kPluginCrashed), false};
        case PluginLoadError::TimedOut:
            return {StatusText(status::kPluginNotResponding), false};
        default:
            // No text exists for a file that is no loadable plug-in.
            return {StatusText(status::kPluginLoadFailed), false};
    }
}

}  // namespace

ServiceAnswer ShortenThrough(const Text& path, bool deploy, const Text& longUrl, int lane) {
    if (IsDescriptionFile(path)) {
        DescriptionAnswer answer = ShortenWithDescriptionFile(path, longUrl, lane);
        if (answer.error != PluginLoadError::None) {
            return FailedCall(answer.error);
        }
        return {std::move(answer.outcome.text), answer.outcome.shortened};
    }
    const PluginResult result = ShortenWithPlugin(path, deploy, longUrl, lane);
    if (!result.ok()) {
        return FailedCall(result.error);
    }
    // A library answers with text only: a short address, or its service's message.
    return {result.text, webkit::IsShortUrl(result.text)};
}

}  // namespace brevix
