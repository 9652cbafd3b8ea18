// Plug-ins that crash, hang, answer a lot or throw, called through the host's public functions:
// each costs its own call at most, and the runner processes come and go as they should.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcesses.h"
#include "PluginHost.h"
#include "RunnerPool.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "UrlApi.h"

namespace brevix {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string Fixture(const char* name) {
    return std::string(BREVIX_TEST_PLUGIN_DIR "/") + name + ".dll";
}

const std::string kEcho = Fixture("fixture_echo");
const std::string kCounter = Fixture("fixture_counter");
const std::string kHang = Fixture("fixture_hang");

std::vector<pid_t> Sorted(std::vector<pid_t> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The children of this process are exactly the runners `runners` keeps, and none is a zombie.
void ExpectOnlyLiveRunners(RunnerPool& runners) {
    std::vector<pid_t> children;
    for (const test::ProcessEntry& child : test::ChildProcesses()) {
        EXPECT_NE(child.state, 'Z') << "unreaped child " << child.pid;
        children.push_back(child.pid);
    }
    EXPECT_EQ(Sorted(children), Sorted(runners.ProcessIds()));
}

// Every test starts without runners and leaves none behind: its pool goes with it.
class RunnerTest : public testing::Test {
  protected:
    void TearDown() override {
        SetCallTimeLimitFor("fixture_hang.dll", std::nullopt);
        SetCallTimeLimitFor("fixture_hang_info.dll", std::nullopt);
    }

    RunnerPool runners;
};

TEST_F(RunnerTest, ACrashCostsItsOwnCallAndEveryOtherCallGoesOn) {
    const Text url = "http://example.test/";
    const PluginResult before = ShortenWithPlugin(runners, kCounter, std::nullopt, url);
    ASSERT_TRUE(before.ok()) << before.detail;

    const PluginResult infoCrash = QueryPluginInfo(runners, Fixture("fixture_crash_info"));
    EXPECT_EQ(infoCrash.error, PluginLoadError::Crashed) << infoCrash.detail;
    const PluginResult shortenCrash =
        ShortenWithPlugin(runners, Fixture("fixture_crash_shorten"), std::nullopt, url);
    EXPECT_EQ(shortenCrash.error, PluginLoadError::Crashed) << shortenCrash.detail;
    EXPECT_EQ(shortenCrash.text, "");

    // The shared info runner was replaced; the counter's runner never noticed.
    EXPECT_TRUE(QueryPluginInfo(runners, kEcho).ok());
    EXPECT_TRUE(QueryPluginInfo(runners, Fixture("fixture_crash_shorten")).ok());
    EXPECT_EQ(ShortenWithPlugin(runners, Fixture("fixture_crash_info"), std::nullopt, url).text,
              "still here");
    EXPECT_EQ(ShortenWithPlugin(runners, kCounter, std::nullopt, url).text,
              "call " + std::to_string(std::stoi(before.text.substr(5)) + 1));
    // A crashed runner is replaced on the next call, which crashes it again.
    EXPECT_EQ(ShortenWithPlugin(runners, Fixture("fixture_crash_shorten"), std::nullopt, url).error,
              PluginLoadError::Crashed);
    ExpectOnlyLiveRunners(runners);
}

TEST_F(RunnerTest, AHungCallIsGivenUpAfterTheTimeLimitAndItsRunnerEnded) {
    // The hanging fixtures get a short limit of their own; every other call keeps the usual one.
    constexpr auto kLimit = 1s;
    SetCallTimeLimitFor("fixture_hang.dll", kLimit);
    SetCallTimeLimitFor("fixture_hang_info.dll", kLimit);
    const auto start = Clock::now();
    const PluginResult hung =
        ShortenWithPlugin(runners, kHang, std::nullopt, "http://example.test/");
    const auto took = Clock::now() - start;
    EXPECT_EQ(hung.error, PluginLoadError::TimedOut) << hung.detail;
    EXPECT_GE(took, kLimit);
    EXPECT_LT(took, kLimit + 60s);  // far below the usual limit of 90 s

    EXPECT_EQ(QueryPluginInfo(runners, Fixture("fixture_hang_info")).error,
              PluginLoadError::TimedOut);
    // Both hung runners are gone and their places taken by new ones on the next call.
    ExpectOnlyLiveRunners(runners);
    SetCallTimeLimitFor("fixture_hang.dll", std::nullopt);
    SetCallTimeLimitFor("fixture_hang_info.dll", std::nullopt);
    EXPECT_EQ(ShortenWithPlugin(runners, kHang, std::nullopt, "answer:yes").text, "yes");
    EXPECT_TRUE(QueryPluginInfo(runners, kEcho).ok());
}

TEST_F(RunnerTest, AnInfoCallHasTheListingsOwnShortLimit) {
    const struct {
        const char* setting;  // BREVIX_LISTING_TIMEOUT
        std::chrono::milliseconds limit;
    } cases[] = {{"", 5s}, {"2", 2s}, {"0", 5s}, {"-3", 5s}, {"soon", 5s}, {"7 s", 7s}};
    for (const auto& c : cases) {
        const test::ScopedEnv setting("BREVIX_LISTING_TIMEOUT", c.setting);
        EXPECT_EQ(ListingTimeLimit(), c.limit) << "\"" << c.setting << "\"";
        EXPECT_GT(CallTimeLimit(), 30s) << "a shortening keeps the request's limit";
    }

    // A library whose loading never returns: its runner is ended after the listing's limit.
    const test::ScopedEnv shortListing("BREVIX_LISTING_TIMEOUT", "1");
    const auto start = Clock::now();
    const PluginResult hung = QueryPluginInfo(runners, Fixture("fixture_hang_load"));
    EXPECT_EQ(hung.error, PluginLoadError::TimedOut) << hung.detail;
    EXPECT_LT(Clock::now() - start, 60s);  // far below the request's 90 s
    ExpectOnlyLiveRunners(runners);
    EXPECT_TRUE(QueryPluginInfo(runners, kEcho).ok());
}

TEST_F(RunnerTest, EachLaneHasItsOwnCopyAndNoCallWaitsForABusyOne) {
    EXPECT_EQ(ShortenWithPlugin(runners, kCounter, std::nullopt, "", 0).text, "call 1");
    EXPECT_EQ(ShortenWithPlugin(runners, kCounter, std::nullopt, "", 0).text, "call 2");
    EXPECT_EQ(ShortenWithPlugin(runners, kCounter, std::nullopt, "", 1).text, "call 1");
    runners.EndAll();

    // The hung call keeps the usual limit, far beyond the test: it ends when its runner does.
    std::atomic<bool> hungCallDone{false};
    std::thread hungCall([&] {
        EXPECT_FALSE(ShortenWithPlugin(runners, kHang, std::nullopt, "hang", 0).ok());
        hungCallDone = true;
    });
    // Its runner exists once the call holds lane 0.
    while (runners.ProcessIds().empty()) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(ShortenWithPlugin(runners, kHang, std::nullopt, "answer:lane 1", 1).text, "lane 1");
    // Lane 0 is busy: another copy answers at once.
    EXPECT_EQ(ShortenWithPlugin(runners, kHang, std::nullopt, "answer:lane 0", 0).text, "lane 0");
    EXPECT_FALSE(hungCallDone) << "a call waited for the hung one";
    EXPECT_EQ(runners.ProcessIds().size(), 3u);
    runners.EndAll();
    hungCall.join();
    ExpectOnlyLiveRunners(runners);
}

// Waits until `pid` is gone or a zombie, without reaping it; false when `limit` passed first.
bool WaitUntilEnded(pid_t pid, std::chrono::seconds limit) {
    const auto giveUp = Clock::now() + limit;
    char state = '?';
    pid_t parent = 0;
    while (test::ReadProcessStat(pid, state, parent) && state != 'Z') {
        if (Clock::now() >= giveUp) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST_F(RunnerTest, ARunnerStartedAheadMakesTheCallsOfItsLaneAndOneFoundDeadIsReplaced) {
    StartRunnerAheadFor(runners, kCounter, false, 0);
    const std::vector<pid_t> started = runners.ProcessIds();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(ShortenWithPlugin(runners, kCounter, std::nullopt, "u", 0).text, "call 1");
    StartRunnerAheadFor(runners, kCounter, false, 0);  // it has one: nothing more is started
    EXPECT_EQ(ShortenWithPlugin(runners, kCounter, std::nullopt, "u", 0).text, "call 2");
    EXPECT_EQ(runners.ProcessIds(), started) << "a call started a runner of its own";

    // Killed before its first call, whether it had come up or not: the call starts another.
    StartRunnerAheadFor(runners, kCounter, false, 1);
    const std::vector<pid_t> both = runners.ProcessIds();
    ASSERT_EQ(both.size(), 2u);
    const pid_t ahead = both[0] == started[0] ? both[1] : both[0];
    ASSERT_EQ(kill(ahead, SIGKILL), 0);
    // Its end is seen once its socket is closed: a call sent before that would be its last.
    ASSERT_TRUE(WaitUntilEnded(ahead, 60s));
    EXPECT_EQ(ShortenWithPlugin(runners, kCounter, std::nullopt, "u", 1).text, "call 1");
    EXPECT_EQ(runners.ProcessIds().size(), 2u);
    ExpectOnlyLiveRunners(runners);
}

TEST_F(RunnerTest, ATwentyMegabyteAnswerComesThroughWhole) {
    const PluginResult answer =
        ShortenWithPlugin(runners, Fixture("fixture_huge"), std::nullopt, "start:");
    ASSERT_TRUE(answer.ok()) << answer.detail;
    Text expected = "start:";
    while (expected.size() < (size_t{20} << 20)) {
        expected.push_back(static_cast<char>('0' + expected.size() % 10));
    }
    EXPECT_TRUE(answer.text == expected) << "got " << answer.text.size() << " bytes";
}

TEST_F(RunnerTest, AnAnswerBeyondTheCapEndsItsRunnerAndNothingMore) {
    const std::string huge = Fixture("fixture_huge");
    const PluginResult beyond = ShortenWithPlugin(runners, huge, std::nullopt, "beyond-cap:");
    EXPECT_EQ(beyond.error, PluginLoadError::Crashed) << beyond.detail;
    EXPECT_EQ(beyond.text, "");
    EXPECT_TRUE(QueryPluginInfo(runners, huge).ok());
    ExpectOnlyLiveRunners(runners);
}

// True once `pid` is gone or a zombie. One that became this process's child (when this
// process is a subreaper, as another test makes it) is reaped here.
bool Ended(pid_t pid) {
    waitpid(pid, nullptr, WNOHANG);
    char state = '?';
    pid_t parent = 0;
    return !test::ReadProcessStat(pid, state, parent) || state == 'Z';
}

TEST_F(RunnerTest, ACrashIsSeenAtOnceThoughAChildHoldsTheSocketAndTheChildGoesWithIt) {
    // Were the crash not seen, the call would end only at this limit, as no answer.
    SetCallTimeLimitFor("fixture_fork_crash.dll", 60s);
    test::TempDir folder;
    const std::string pidFile = (folder.path() / "child").string();
    const PluginResult crashed =
        ShortenWithPlugin(runners, Fixture("fixture_fork_crash"), std::nullopt, pidFile);
    SetCallTimeLimitFor("fixture_fork_crash.dll", std::nullopt);
    EXPECT_EQ(crashed.error, PluginLoadError::Crashed) << crashed.detail;

    pid_t child = 0;
    std::ifstream(pidFile) >> child;
    ASSERT_GT(child, 0);
    const auto giveUp = Clock::now() + 30s;
    while (!Ended(child) && Clock::now() < giveUp) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(Ended(child)) << "the plug-in's child " << child << " outlived its runner";
    if (!Ended(child)) {
        kill(child, SIGKILL);
    }
    ExpectOnlyLiveRunners(runners);
}

TEST_F(RunnerTest, ARunnerKilledFromOutsideWhileIdleTakesItsPluginsChildWithIt) {
    const std::string plugin = Fixture("fixture_fork_child");
    struct Case {
        const char* name;
        void (*findDead)(RunnerPool& pool, const std::string& library, const std::string& pidFile);
    };
    const Case cases[] = {
        {"the next call",
         [](RunnerPool& pool, const std::string& library, const std::string& pidFile) {
             EXPECT_EQ(ShortenWithPlugin(pool, library, std::nullopt, pidFile).text, "forked");
         }},
        {"ending the runners",
         [](RunnerPool& pool, const std::string&, const std::string&) { pool.EndAll(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        const std::string pidFile = (folder.path() / "child").string();
        ASSERT_EQ(ShortenWithPlugin(runners, plugin, std::nullopt, pidFile).text, "forked");
        pid_t child = 0;
        std::ifstream(pidFile) >> child;
        ASSERT_GT(child, 0);
        const std::vector<pid_t> ids = runners.ProcessIds();
        ASSERT_EQ(ids.size(), 1u);

        kill(ids.front(), SIGKILL);
        ASSERT_TRUE(WaitUntilEnded(ids.front(), 30s));
        c.findDead(runners, plugin, (folder.path() / "next-child").string());

        const auto giveUp = Clock::now() + 30s;
        while (!Ended(child) && Clock::now() < giveUp) {
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_TRUE(Ended(child)) << "the plug-in's child " << child << " outlived its runner";
        if (!Ended(child)) {
            kill(child, SIGKILL);
        }
        runners.EndAll();
    }
}

// What a descriptor of a runner names: "/dev/null", "socket:[…]", ...
std::string Target(const std::filesystem::path& link) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(link, error);
    return error ? std::string() : target.string();
}

TEST_F(RunnerTest, ARunnerHoldsNoDescriptorOfTheProgramButItsSocket) {
    // Descriptors that a careless start would hand on: one without close-on-exec, too.
    const int inherited = open("/dev/zero", O_RDONLY);
    ASSERT_GE(inherited, 0);
    ASSERT_TRUE(ShortenWithPlugin(runners, kEcho, std::nullopt, "u").ok());
    const std::vector<pid_t> ids = runners.ProcessIds();
    ASSERT_EQ(ids.size(), 1u);
    std::map<int, std::string> descriptors;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(ids.front()) + "/fd")) {
        descriptors[std::stoi(entry.path().filename().string())] = Target(entry.path());
    }
    close(inherited);
    ASSERT_EQ(descriptors.size(), 4u) << testing::PrintToString(descriptors);
    for (const int standard : {0, 1, 2}) {
        EXPECT_EQ(descriptors[standard], "/dev/null") << standard;
    }
    EXPECT_TRUE(descriptors[3].starts_with("socket:")) << descriptors[3];
}

TEST_F(RunnerTest, AnExceptionInsideThePluginIsAnEmptyAnswerAndTheRunnerLivesOn) {
    const std::string plugin = Fixture("fixture_throw");
    EXPECT_EQ(ShortenWithPlugin(runners, plugin, std::nullopt, "a").text, "call 1");
    const PluginResult thrown = ShortenWithPlugin(runners, plugin, std::nullopt, "throw");
    EXPECT_TRUE(thrown.ok()) << thrown.detail;
    EXPECT_EQ(thrown.text, "");
    EXPECT_EQ(ShortenWithPlugin(runners, plugin, std::nullopt, "b").text,
              "call 3");  // same process
}

TEST_F(RunnerTest, EndingTheRunnersLeavesNoChildProcessAndLaterCallsStartAfresh) {
    for (int lane = 0; lane < 3; ++lane) {
        ASSERT_TRUE(ShortenWithPlugin(runners, kEcho, std::nullopt, "u", lane).ok());
        ASSERT_TRUE(QueryPluginInfo(runners, kEcho, lane).ok());
    }
    EXPECT_EQ(runners.ProcessIds().size(), 6u);
    ExpectOnlyLiveRunners(runners);

    runners.EndAll();
    EXPECT_TRUE(test::ChildProcesses().empty());
    EXPECT_TRUE(runners.ProcessIds().empty());
    EXPECT_EQ(ShortenWithPlugin(runners, kEcho, std::nullopt, "u").text, "0||u");
}

// Run only as a copy of this test program in a folder without brevix-runner (see below):
// disabled, so that the test list does not offer it on its own.
TEST(RunnerMissingTest, DISABLED_CallsFailAsNoRunnerAndStartNothing) {
    RunnerPool runners;
    const PluginResult result = ShortenWithPlugin(runners, kEcho, std::nullopt, "u");
    EXPECT_EQ(result.error, PluginLoadError::NoRunner);
    EXPECT_FALSE(result.detail.empty());
    EXPECT_EQ(QueryPluginInfo(runners, kEcho).error, PluginLoadError::NoRunner);
    EXPECT_TRUE(test::ChildProcesses().empty());
}

TEST(RunnerMissingTest, AProgramWithoutItsRunnerFailsEveryCallCleanly) {
    test::TempDir folder;
    const std::string copy = folder.Copy("/proc/self/exe", "alone_test").string();
    ASSERT_EQ(chmod(copy.c_str(), 0700), 0);
    const std::string command = "'" + copy +
                                "' --gtest_also_run_disabled_tests"
                                " --gtest_filter=RunnerMissingTest.DISABLED_CallsFail* 2>&1";
    std::string output;
    if (FILE* child = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t got; (got = fread(buffer, 1, sizeof buffer, child)) > 0;) {
            output.append(buffer, got);
        }
        EXPECT_EQ(pclose(child), 0) << output;
    }
    // Ran, and was not skipped.
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
    EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;
}

}  // namespace
}  // namespace brevix

namespace brevix {
namespace {

// "Max address space" of /proc/PID/limits: its soft limit as written there. Unused in the
// sanitizer build, whose runners have no limit.
[[maybe_unused]] std::string AddressSpaceLimit(pid_t pid) {
    std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/limits").c_str(), "r");
    if (file == nullptr) {
        return {};
    }
    std::string found;
    char line[256];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        const std::string text = line;
        if (text.rfind("Max address space", 0) == 0) {
            char soft[64] = {};
            std::sscanf(text.c_str() + 17, "%63s", soft);
            found = soft;
        }
    }
    std::fclose(file);
    return found;
}

TEST(RunnerLimits, ARunnerCannotTakeMoreThanAFewGibibytesOfAddressSpace) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer builds' runner has no limit: its shadow memory needs more";
#else
    RunnerPool runners;
    ASSERT_TRUE(QueryPluginInfo(runners, kEcho).ok());
    const std::vector<pid_t> ids = runners.ProcessIds();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(AddressSpaceLimit(ids.front()), std::to_string(4ULL << 30));
#endif
}

}  // namespace
}  // namespace brevix
