// One shorten call through a description file beside one through the compiled `tern`
// plug-in, both against the same loopback stand-in of tern's service, and the share
// of a description call spent reading and parsing the file. Prints microseconds per
// call and the ratio (description over plug-in; the goal is 1.1 or less).
//
//   sxcu_bench [CALLS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "DescriptionFile.h"
#include "LoopbackServer.h"
#include "PluginHost.h"
#include "SxcuService.h"
#include "TempDir.h"

namespace {

using brevix::test::CannedReply;
using brevix::test::LoopbackServer;

// Microseconds per call of `call`, run `count` times; 0 when a call failed.
double MicrosPerCall(int count, const std::function<bool()>& call) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        if (!call()) {
            return 0;
        }
    }
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    return took.count() / count;
}

// Microseconds per call of `a` and of `b`, called in turn `count` times each, so that
// the load of a shared machine falls on both alike; zeros when a call failed.
std::pair<double, double> InTurn(int count, const std::function<bool()>& a,
                                 const std::function<bool()>& b) {
    double totalA = 0;
    double totalB = 0;
    for (int i = 0; i < count; ++i) {
        const double tookA = MicrosPerCall(1, a);
        const double tookB = MicrosPerCall(1, b);
        if (tookA == 0 || tookB == 0) {
            return {0, 0};
        }
        totalA += tookA;
        totalB += tookB;
    }
    return {totalA / count, totalB / count};
}

}  // namespace

int main(int argc, char** argv) {
    const int calls = argc > 1 ? std::atoi(argv[1]) : 2000;
    LoopbackServer server;
    server.SetReply(CannedReply(200, R"({"tinyurl":"http:\/\/t.example\/ab"})"));
    setenv("BREVIX_TERN_HOST", ("127.0.0.1:" + std::to_string(server.Port())).c_str(), 1);

    // The same request tern sends: a form POST of the address to /index.php.
    brevix::test::TempDir dir;
    const std::string description =
        dir.Write("tern.sxcu",
                  R"({"Version":"14.0.0","Name":"tern","DestinationType":"URLShortener",
            "RequestMethod":"POST","RequestURL":")" +
                      server.BaseUrl() +
                      R"(/index.php?m=index&a=create","Body":"FormURLEncoded",
            "Arguments":{"url":"{input}"},"URL":"{json:tinyurl}"})")
            .string();
    const brevix::Text longUrl = "http://a.example/some/long/path?with=query&and=more";
    const brevix::Text plugin = BREVIX_TERN_PLUGIN;

    auto viaDescription = [&] {
        return brevix::sxcu::ShortenWithDescription(description, longUrl).shortened;
    };
    auto viaPlugin = [&] {
        return brevix::ShortenWithPlugin(plugin, false, longUrl).text == "http://t.example/ab";
    };
    auto readOnly = [&] { return brevix::sxcu::ReadDescription(description).ok(); };

    MicrosPerCall(100, viaDescription);  // warm up: connections, trust store, plug-in load
    MicrosPerCall(100, viaPlugin);
    const auto [perDescription, perPlugin] = InTurn(calls, viaDescription, viaPlugin);
    const double perRead = MicrosPerCall(calls, readOnly);

    std::printf("%-44s %6d calls  %8.1f us/call\n", "description file (read + request + reply)",
                calls, perDescription);
    std::printf("%-44s %6d calls  %8.1f us/call\n", "tern plug-in", calls, perPlugin);
    std::printf("%-44s %6d calls  %8.1f us/call\n", "description file read and parse alone", calls,
                perRead);
    std::printf("ratio description / plug-in: %.2f (goal: 1.10 or less)\n",
                perPlugin > 0 ? perDescription / perPlugin : 0.0);
    return perDescription > 0 && perPlugin > 0 && perRead > 0 ? 0 : 1;
}
