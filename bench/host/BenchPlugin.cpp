// The plug-in whose copies the refresh benchmark lists: a fixed info text and a
// trivial answer.
#include "PluginSdk.h"

namespace brevix::plugin {

const char* InfoText() {
    static const Text text = FormatInfoText({"Bench", "2.0.0325", "2020.03.25", "Bench", true});
    return text.c_str();
}

Text ShortenUrl(int32_t, const Text&, const Text& longUrl) {
    return longUrl;
}

}  // namespace brevix::plugin
