// A stand-in service that answers after a fixed delay (BENCH_DELAY_MS), for the parallel
// generation benchmark.
#include <chrono>
#include <thread>

#include "PluginSdk.h"

namespace brevix::plugin {

const char* InfoText() {
    static const Text text = FormatInfoText({"Delay", "2.0.0325", "2020.03.25", "Bench", false});
    return text.c_str();
}

Text ShortenUrl(int32_t, const Text&, const Text& longUrl) {
    std::this_thread::sleep_for(std::chrono::milliseconds(BENCH_DELAY_MS));
    return longUrl;
}

}  // namespace brevix::plugin
