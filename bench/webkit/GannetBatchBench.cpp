// A batch of addresses through the real gannet plug-in against the demo stand-in
// (tools/standins.py), once directly and once behind a relay that adds a round
// trip, as a distant service would. Prints the time per batch and per address.
//
//   gannet_batch_bench [ADDRESSES [ROUND_TRIP_MS]]     (defaults: 100 and 60)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "DelayingProxy.h"
#include "PluginHost.h"
#include "Standins.h"
#include "TempDir.h"
#include "UrlApi.h"

namespace {

using brevix::Text;

// Seconds for `count` shortening calls; negative when one answer was not a short address.
double Batch(int count, const Text& config) {
    const Text plugin = Text(BREVIX_PLUGIN_DIR) + "/gannet.dll";
    // Kept from one batch to the next, as a program keeps its runners between calls.
    static brevix::RunnerPool runners;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        const Text longUrl = "http://a.example/page/" + std::to_string(i);
        const brevix::PluginResult result =
            brevix::CallPlugin(runners, plugin, brevix::kModeShorten, 1, &config, &longUrl);
        if (!result.ok() || result.text.rfind("https://127.0.0.1:", 0) != 0) {
            std::fprintf(stderr, "call %d answered \"%s\" %s\n", i, result.text.c_str(),
                         result.detail.c_str());
            return -1;
        }
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

void Report(const char* what, int count, double seconds) {
    std::printf("%-34s %4d addresses  %8.3f s  %8.2f ms per address\n", what, count, seconds,
                seconds * 1000 / count);
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100;
    const int roundTripMs = argc > 2 ? std::atoi(argv[2]) : 60;

    brevix::test::TempDir dir;
    const std::string envFile = (dir.path() / "standins.env").string();
    brevix::test::StandinsProcess standins(BREVIX_SOURCE_DIR "/tools/standins.py", envFile);
    const auto vars = brevix::test::WaitForEnvFile(envFile);
    std::string gannetHost;
    for (const auto& [name, value] : vars) {
        setenv(name.c_str(), value.c_str(), 1);
        if (name == "BREVIX_GANNET_HOST") {
            gannetHost = value;
        }
    }
    if (!standins.Started() || gannetHost.empty()) {
        std::fprintf(stderr, "the stand-ins did not start\n");
        return 1;
    }
    const Text config = dir.Write("gannet.ini", "[配置]\nkey=bench-key\n").string();
    const auto standinPort =
        static_cast<uint16_t>(std::atoi(gannetHost.substr(gannetHost.rfind(':') + 1).c_str()));

    Batch(3, config);  // loads the plug-in and the trust store
    const double direct = Batch(count, config);
    Report("gannet batch, stand-in direct", count, direct);

    brevix::bench::DelayingProxy far(standinPort, std::chrono::milliseconds(roundTripMs / 2));
    const std::string farHost = "127.0.0.1:" + std::to_string(far.Port());
    setenv("BREVIX_GANNET_HOST", farHost.c_str(), 1);
    const double delayed = Batch(count, config);
    char label[64];
    std::snprintf(label, sizeof label, "gannet batch, +%d ms round trip", roundTripMs);
    Report(label, count, delayed);
    return direct > 0 && delayed > 0 ? 0 : 1;
}
