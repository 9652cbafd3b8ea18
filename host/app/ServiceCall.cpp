#include "ServiceCall.h"

#include "PluginHost.h"
#include "StatusTexts.h"

namespace brevix {

ServiceAnswer ShortenThrough(const Text& path, bool deploy, const Text& longUrl, int lane) {
    const PluginResult result = ShortenWithPlugin(path, deploy, longUrl, lane);
    switch (result.error) {
        case PluginLoadError::None:
            return {result.text};
        case PluginLoadError::Crashed:
            return {StatusText(status::kPluginCrashed)};
        case PluginLoadError::TimedOut:
            return {StatusText(status::kPluginNotResponding)};
        default:
            // No text exists for a file that is no loadable plug-in.
            return {StatusText(status::kPluginLoadFailed)};
    }
}

}  // namespace brevix
