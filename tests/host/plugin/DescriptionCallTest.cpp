// Shortening through a description file in a runner: the runner keeps what it read of a file
// only while the file stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "DescriptionCalls.h"
#include "LoopbackServer.h"
#include "PluginHost.h"
#include "RunnerPool.h"
#include "TempDir.h"

namespace brevix {
namespace {

std::string Description(const std::string& base, const std::string& path) {
    return R"({"Version": "14.0.0", "Name": "Kept", "DestinationType": "URLShortener",)"
           R"("RequestMethod": "GET", "RequestURL": ")" +
           base + path + R"(", "Parameters": {"url": "{input}"}})";
}

// Dates the file's last change an hour back, long enough ago for any reader to trust it.
void DateBack(const std::string& file) {
    const timespec times[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

TEST(DescriptionCallTest, AChangedDescriptionIsReadAgainByTheSameRunner) {
    RunnerPool runners;
    test::LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    server.SetHandler([](const test::RecordedRequest& request) {
        return test::CannedReply(200, "https://s.example" + request.target.substr(0, 6));
    });
    const test::TempDir folder;
    // Both versions have the same size: only the file's times tell them apart.
    const std::string file = folder.Write("kept.sxcu", Description(server.BaseUrl(), "/first"));
    DateBack(file);

    // Started ahead of the first call, as a run does, the runner makes every call.
    StartRunnerAheadFor(runners, file, true);
    const std::vector<pid_t> started = runners.ProcessIds();
    ASSERT_EQ(started.size(), 1u);
    const DescriptionAnswer first =
        ShortenWithDescriptionFile(runners, file, "http://long.example/1");
    EXPECT_EQ(first.outcome.text, "https://s.example/first");
    EXPECT_EQ(ShortenWithDescriptionFile(runners, file, "http://long.example/2").outcome.text,
              "https://s.example/first");

    folder.Write("kept.sxcu", Description(server.BaseUrl(), "/later"));
    EXPECT_EQ(ShortenWithDescriptionFile(runners, file, "http://long.example/3").outcome.text,
              "https://s.example/later");
    // A file broken meanwhile fails the call rather than using what was read before.
    folder.Write("kept.sxcu", "{ not json");
    DateBack(file);
    EXPECT_FALSE(
        ShortenWithDescriptionFile(runners, file, "http://long.example/4").outcome.shortened);
    EXPECT_EQ(runners.ProcessIds(), started) << "one runner made every call";
}

}  // namespace
}  // namespace brevix
