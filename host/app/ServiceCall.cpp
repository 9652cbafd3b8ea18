#include "ServiceCall.h"

#include "PluginHost.h"
#include "StatusTexts.h"

namespace brevix {

ServiceAnswer ShortenThrough(const Text& path, bool deploy, const Text& longUrl, int /*lane*/) {
    const PluginResult result = ShortenWithPlugin(path, deploy, longUrl);
    // No text exists for a file that is no loadable plug-in.
    return {result.ok() ? result.text : StatusText(status::kPluginLoadFailed)};
}

}  // namespace brevix
