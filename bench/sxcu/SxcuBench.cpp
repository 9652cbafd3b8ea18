// One shorten call through a description file beside one through the compiled `tern`
// plug-in, both through a runner process against the same loopback stand-in of tern's
// service, and the share of a description call spent reading and parsing the file. Then a
// description with 100 {json:...} lookups into a 1 MiB reply beside one with a single
// lookup. Prints microseconds per call and the ratios (description over plug-in, goal 1.1
// or less; 100 lookups over one, goal 2 or less).
//
//   sxcu_bench [CALLS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "DescriptionCalls.h"
#include "DescriptionFile.h"
#include "LoopbackServer.h"
#include "PluginHost.h"
#include "SxcuService.h"
#include "TempDir.h"

namespace {

// The runners of every call of the benchmark, kept from one measurement to the next.
brevix::RunnerPool& Runners() {
    static brevix::RunnerPool runners;
    return runners;
}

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

    brevix::RunnerPool& runners = Runners();
    auto viaDescription = [&] {
        return brevix::ShortenWithDescriptionFile(runners, description, longUrl).outcome.shortened;
    };
    auto viaPlugin = [&] {
        return brevix::ShortenWithPlugin(runners, plugin, std::nullopt, longUrl).text ==
               "http://t.example/ab";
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

    // A 1 MiB JSON reply: 100 members and a long one, read by 100 lookups or by one.
    LoopbackServer bigServer;
    std::string members;
    std::string hundred;
    for (int i = 0; i < 100; ++i) {
        members += "\"m" + std::to_string(i) + "\":\"a\",";
        hundred += "{json:m" + std::to_string(i) + "}";
    }
    bigServer.SetReply(
        CannedReply(200, "{" + members + "\"pad\":\"" + std::string(1 << 20, 'x') + "\"}"));
    auto describe = [&](const char* file, const std::string& lookups) {
        return dir
            .Write(file, R"({"Version":"14.0.0","DestinationType":"URLShortener",
                "RequestMethod":"GET","RequestURL":")" +
                             bigServer.BaseUrl() + R"(/big","URL":"https://s.example/)" + lookups +
                             "\"}")
            .string();
    };
    const std::string oneLookup = describe("one.sxcu", "{json:m0}");
    const std::string manyLookups = describe("hundred.sxcu", hundred);
    auto viaOne = [&] {
        return brevix::ShortenWithDescriptionFile(Runners(), oneLookup, longUrl).outcome.shortened;
    };
    auto viaMany = [&] {
        return brevix::ShortenWithDescriptionFile(Runners(), manyLookups, longUrl)
            .outcome.shortened;
    };
    const int bigCalls = std::max(calls / 20, 10);
    MicrosPerCall(5, viaOne);
    MicrosPerCall(5, viaMany);
    const auto [perMany, perOne] = InTurn(bigCalls, viaMany, viaOne);
    std::printf("%-44s %6d calls  %8.1f us/call\n", "1 MiB reply, one {json} lookup", bigCalls,
                perOne);
    std::printf("%-44s %6d calls  %8.1f us/call\n", "1 MiB reply, 100 {json} lookups", bigCalls,
                perMany);
    std::printf("ratio 100 lookups / one: %.2f (goal: 2.00 or less)\n",
                perOne > 0 ? perMany / perOne : 0.0);
    return perDescription > 0 && perPlugin > 0 && perRead > 0 && perOne > 0 && perMany > 0 ? 0 : 1;
}
