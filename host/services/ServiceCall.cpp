#include "ServiceCall.h"

#include <utility>

#include "PluginFiles.h"
#include "PluginHost.h"
#include "ShortAddress.h"
#include "StatusTexts.h"
#include "SxcuService.h"

namespace brevix {

ServiceAnswer ShortenThrough(const Text& path, bool deploy, const Text& longUrl, int lane) {
    if (IsDescriptionFile(path)) {
        sxcu::ShortenOutcome outcome = sxcu::ShortenWithDescription(path, longUrl);
        return {std::move(outcome.text), outcome.shortened};
    }
    const PluginResult result = ShortenWithPlugin(path, deploy, longUrl, lane);
    switch (result.error) {
        case PluginLoadError::None:
            // A library answers with text only: a short address, or its service's message.
            return {result.text, IsOneWebAddress(result.text)};
        case PluginLoadError::Crashed:
            return {StatusText(status::kPluginCrashed), false};
        case PluginLoadError::TimedOut:
            return {StatusText(status::kPluginNotResponding), false};
        default:
            // No text exists for a file that is no loadable plug-in.
            return {StatusText(status::kPluginLoadFailed), false};
    }
}

}  // namespace brevix
