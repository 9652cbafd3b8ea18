// The smallest useful plug-in: answers with the long address, so a benchmark measures the
// crossing and not the work.
#include "PluginSdk.h"

namespace brevix::plugin {

const char* InfoText() {
    static const Text text = FormatInfoText({"Bench", "1.0.0001", "2024.01.02", "Bench", false});
    return text.c_str();
}

Text ShortenUrl(int32_t, const Text&, const Text& longUrl) {
    return longUrl;
}

}  // namespace brevix::plugin
