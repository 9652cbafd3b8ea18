// How long JsonMemberText takes on the two texts the program reads: a plug-in's
// seven-line info text (read five times per plug-in on every refresh) and a service
// reply of about 2 KB. Prints figures; run by hand.
#include <benchmark/benchmark.h>

#include <string>

#include "JsonMemberText.h"

namespace {

const std::string kInfoText =
    "{\r\n"
    "    \"API\": \"tern\",\r\n"
    "    \"Version\": \"1.0\",\r\n"
    "    \"Date\": \"2024-01-01\",\r\n"
    "    \"Author\": \"\xD5\xC5\xC8\xFD\",\r\n"
    "    \"Deploy\": false\r\n"
    "}";

// A reply of about 2 KB with the short address behind a few nested members.
std::string ServiceReply() {
    std::string reply = R"({"status":1,"msg":"ok","data":{"items":[)";
    for (int i = 0; i < 20; ++i) {
        if (i > 0) {
            reply += ',';
        }
        const std::string n = std::to_string(i);
        reply += R"({"id":)";
        reply += n;
        reply += R"(,"title":"entry )";
        reply += n;
        reply += R"(","score":)";
        reply += std::to_string(i * 1.25);
        reply += R"(,"ok":true})";
    }
    reply += R"(],"note":")" + std::string(600, 'n') + R"("},)";
    reply += R"("longurl":"http:\/\/example.com\/a\/long\/path?x=1",)";
    reply += R"("tinyurl":"http:\/\/t.example\/abc123"})";
    return reply;
}

void InfoTextOneField(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(brevix::JsonMemberText(kInfoText, "API"));
    }
}
BENCHMARK(InfoTextOneField);

void InfoTextFiveFields(benchmark::State& state) {
    for (auto _ : state) {
        for (const char* key : {"API", "Version", "Date", "Author", "Deploy"}) {
            benchmark::DoNotOptimize(brevix::JsonMemberText(kInfoText, key));
        }
    }
}
BENCHMARK(InfoTextFiveFields);

void ServiceReplyShortAddress(benchmark::State& state) {
    const std::string reply = ServiceReply();
    state.counters["reply_bytes"] = static_cast<double>(reply.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(brevix::JsonMemberText(reply, "tinyurl"));
    }
}
BENCHMARK(ServiceReplyShortAddress);

}  // namespace
