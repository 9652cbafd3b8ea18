// How long reading JSON members takes on the texts the program reads, beside the
// bare JSON library on the same text: a plug-in's seven-line info text (five
// members read on every refresh), a service reply of about 2 KB, and a reply of
// 150,000 members. Prints figures; run by hand.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "JsonMemberText.h"
#include "JsonObject.h"

namespace {

// The info text of a shipped plug-in, as it crosses the plug-in boundary.
const std::string kInfoText =
    "{\r\n"
    "    \"API\": \"Tern\",\r\n"
    "    \"Version\": \"2.0.0325\",\r\n"
    "    \"Date\": \"2020.03.25\",\r\n"
    "    \"Author\": \"Quillan\",\r\n"
    "    \"Deploy\": false\r\n"
    "}";

// The same with a GBK author name, which goes through the converter both ways.
const std::string kGbkInfoText =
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

std::string ManyMembers(int count) {
    std::string text = "{";
    for (int i = 0; i < count; ++i) {
        text += "\"member" + std::to_string(i) + "\":\"value\",";
    }
    return text + R"("tinyurl":"http:\/\/t.example\/abc123"})";
}

void InfoTextFiveMembers(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            brevix::JsonMemberTexts(kInfoText, {"API", "Version", "Date", "Author", "Deploy"}));
    }
}
BENCHMARK(InfoTextFiveMembers);

// The bare library: parse, then the five members as texts.
void InfoTextFiveMembersBareLibrary(benchmark::State& state) {
    for (auto _ : state) {
        const auto json = nlohmann::ordered_json::parse(kInfoText);
        std::string members[5];
        int i = 0;
        for (const char* key : {"API", "Version", "Date", "Author"}) {
            members[i++] = json[key].get<std::string>();
        }
        members[i] = json["Deploy"].get<bool>() ? "true" : "false";
        benchmark::DoNotOptimize(members);
    }
}
BENCHMARK(InfoTextFiveMembersBareLibrary);

void GbkInfoTextFiveMembers(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            brevix::JsonMemberTexts(kGbkInfoText, {"API", "Version", "Date", "Author", "Deploy"}));
    }
}
BENCHMARK(GbkInfoTextFiveMembers);

void ServiceReplyShortAddress(benchmark::State& state) {
    const std::string reply = ServiceReply();
    state.counters["reply_bytes"] = static_cast<double>(reply.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(brevix::JsonMemberText(reply, "tinyurl"));
    }
}
BENCHMARK(ServiceReplyShortAddress);

void ReplyOf150000Members(benchmark::State& state) {
    const std::string reply = ManyMembers(150000);
    state.counters["reply_bytes"] = static_cast<double>(reply.size());
    for (auto _ : state) {
        brevix::JsonObject json;
        benchmark::DoNotOptimize(json.Parse(reply));
        benchmark::DoNotOptimize(json.GetText("tinyurl"));
    }
}
BENCHMARK(ReplyOf150000Members)->Unit(benchmark::kMillisecond);

}  // namespace
