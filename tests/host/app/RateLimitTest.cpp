// Services that rate-limit, through the real runner and loopback stand-ins: a call waits
// and asks again, a host is never asked more often at once than it allows, and a host that
// never relents costs its own lines only.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Charset.h"
#include "HostSlots.h"
#include "HostWaits.h"
#include "InMemoryControls.h"
#include "LoopbackServer.h"
#include "ScopedEnv.h"
#include "ServiceCall.h"
#include "ServiceEntry.h"
#include "StatusTexts.h"
#include "TempDir.h"
#include "UrlParts.h"
#include "WebRequest.h"
#include "WindowLogic.h"
#include "Workers.h"

namespace brevix {
namespace {

using namespace std::chrono_literals;
using test::CannedReply;
using test::LoopbackServer;

const CannedReply kShortAddress(200, "https://s.example/ok");

class RateLimitTest : public testing::Test {
  protected:
    // A description of the service at `server`, with extra JSON members (",\"A\": 1").
    Text Describe(const LoopbackServer& server, const std::string& extra = "") {
        const std::string name = "service" + std::to_string(++written_) + ".sxcu";
        return folder_
            .Write(name, R"({"Version": "14.0.0", "Name": "Rate", "DestinationType":
                "URLShortener", "RequestMethod": "GET", "RequestURL": ")" +
                             server.BaseUrl() + R"(/api", "Parameters": {"url": "{input}"})" +
                             extra + "}")
            .string();
    }
    static std::string HostOf(const LoopbackServer& server) {
        return UrlHost(server.BaseUrl(), true);
    }

    // Back-offs of a few milliseconds keep the waits of these tests short.
    test::ScopedEnv backoff_{"BREVIX_RATE_LIMIT_BACKOFF_MS", "20"};
    test::TempDir folder_;
    int written_ = 0;
    ServiceContext services_;  // the calls, waits and learned hosts of one test
};

TEST(HostWaitsTest, TheWaitIsTheLaterOfRetryAfterAndABackOffThatDoubles) {
    struct Case {
        int streak;
        int retryAfter;
        std::chrono::milliseconds wait;
    };
    const Case cases[] = {
        // No time named: 3 s, doubling, two minutes at most.
        {1, -1, 3s},
        {2, -1, 6s},
        {3, -1, 12s},
        {6, -1, 96s},
        {7, -1, 120s},
        {40, -1, 120s},
        // A time of none, or already past, still waits the back-off, from the first reply on.
        {1, 0, 3s},
        {2, 0, 6s},
        {1, 1, 3s},
        {2, 1, 6s},
        // A longer time wins over the back-off, up to two minutes.
        {1, 10, 10s},
        {3, 10, 12s},
        {2, 45, 45s},
        {1, 300, 120s},
        {1, 2147483647, 120s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host_waits::WaitAfter(c.streak, c.retryAfter, 3s), c.wait)
            << "streak " << c.streak << ", Retry-After " << c.retryAfter;
    }
}

TEST(HostWaitsTest, AHostThatKeepsAnsweringRetryAfterZeroIsAskedAt0And3And9And21And45s) {
    std::vector<std::chrono::milliseconds> asked = {0s};
    for (int streak = 1; streak <= 4; ++streak) {
        asked.push_back(asked.back() + host_waits::WaitAfter(streak, 0, 3s));
    }
    EXPECT_EQ(asked, (std::vector<std::chrono::milliseconds>{0s, 3s, 9s, 21s, 45s}));
}

TEST_F(RateLimitTest, RefusalsOfOneBurstLengthenTheWaitOnce) {
    // Twenty calls under way meet the limit at once. The first refusal asks for a minute, so
    // the others certainly come while the host is waited for: they are one step of the streak
    // and leave the minute as it is. Counted as twenty steps, the back-off would have doubled
    // up to the two-minute cap.
    services_.Waits().NoteRateLimited({"burst.example", 60});
    for (int call = 1; call < 20; ++call) {
        services_.Waits().NoteRateLimited({"burst.example", -1});
    }
    const std::vector<HostWait> waits = services_.CurrentWaits();
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_LE(waits.front().secondsLeft, 60);
}

TEST_F(RateLimitTest, AnAnswerBetweenTwoBurstsStartsTheBackOffAfresh) {
    // Six refusals in a row, each waited out: the back-off doubles from 20 ms to 640 ms.
    const std::string host = "bursts.example";
    for (int refusal = 0; refusal < 6; ++refusal) {
        services_.Waits().NoteRateLimited({host, -1});
        ASSERT_TRUE(services_.Waits().WaitForHost(host, {}));
    }
    // An answer, then the next burst: its wait is the first back-off again (well under a
    // second), not the seventh of the streak (1280 ms).
    services_.Waits().NoteAnswered(host);
    services_.Waits().NoteRateLimited({host, -1});
    const std::vector<HostWait> waits = services_.CurrentWaits();
    ASSERT_LE(waits.size(), 1u);
    EXPECT_LE(waits.empty() ? 0 : waits.front().secondsLeft, 1);
}

TEST_F(RateLimitTest, ARateLimitedCallWaitsAndAsksAgainOtherFailuresDoNot) {
    struct Case {
        const char* name;
        CannedReply first;
        bool retried;
    };
    const Case cases[] = {
        {"429 with Retry-After", CannedReply(429, "slow down", {"Retry-After: 1"}), true},
        {"429 without Retry-After", CannedReply(429, "slow down"), true},
        {"503 with Retry-After", CannedReply(503, "busy", {"Retry-After: 1"}), true},
        {"is.gd's 502", CannedReply(502, "Error, rate limit exceeded"), true},
        {"503 without Retry-After", CannedReply(503, "down for maintenance"), false},
        {"a proxy's 502", CannedReply(502, "<html>Bad Gateway</html>"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceContext services;  // each case starts without waits
        LoopbackServer server;
        std::atomic<int> asked = 0;
        server.SetHandler(
            [&](const test::RecordedRequest&) { return ++asked == 1 ? c.first : kShortAddress; });
        std::vector<HostWait> told;
        std::mutex toldMutex;
        const ServiceAnswer answer =
            ShortenThrough(services, Describe(server), false, "http://a.example/long", 0,
                           [&](const HostWait& wait) {
                               std::lock_guard lock(toldMutex);
                               told.push_back(wait);
                           });
        EXPECT_EQ(asked, c.retried ? 2 : 1);
        EXPECT_EQ(answer.shortened, c.retried) << answer.text;
        if (c.retried) {
            EXPECT_EQ(answer.text, "https://s.example/ok");
        }
        if (c.first.headers.size() == 1) {  // a wait of a whole second is told
            ASSERT_FALSE(told.empty());
            EXPECT_EQ(told.front().host, HostOf(server));
            EXPECT_EQ(told.front().secondsLeft, 1);
        }
    }
}

TEST_F(RateLimitTest, AHostThatNeverRelentsFailsWithItsOwnWordsAndHoldsUpNoOtherHost) {
    LoopbackServer stubborn;
    std::atomic<int> asked = 0;
    std::promise<void> waiting;
    stubborn.SetHandler([&](const test::RecordedRequest&) {
        ++asked;
        // Each refusal holds the host up for a second: the other host is asked meanwhile.
        return CannedReply(429, "too many requests from you", {"Retry-After: 1"});
    });
    LoopbackServer other;
    other.SetReply(kShortAddress);
    const Text stubbornService = Describe(stubborn);
    const Text otherService = Describe(other);

    std::atomic<bool> toldOnce = false;
    std::future<ServiceAnswer> refused = std::async(std::launch::async, [&] {
        return ShortenThrough(services_, stubbornService, false, "http://a.example/long", 0,
                              [&](const HostWait&) {
                                  if (!toldOnce.exchange(true)) {
                                      waiting.set_value();
                                  }
                              });
    });
    // While the stubborn host is waited for, another host answers at once.
    waiting.get_future().wait();
    const std::vector<HostWait> waits = services_.CurrentWaits();
    const ServiceAnswer answered =
        ShortenThrough(services_, otherService, false, "http://a.example/long", 1);
    EXPECT_TRUE(answered.shortened);
    EXPECT_EQ(answered.text, "https://s.example/ok");
    EXPECT_TRUE(std::none_of(waits.begin(), waits.end(),
                             [&](const HostWait& wait) { return wait.host == HostOf(other); }));

    const ServiceAnswer failed = refused.get();
    EXPECT_EQ(asked, 5) << "the first try and four more";
    EXPECT_FALSE(failed.shortened);
    EXPECT_NE(failed.text.find("too many requests from you"), Text::npos) << failed.text;
}

TEST_F(RateLimitTest, StoppingEndsAWaitAtOnce) {
    LoopbackServer server;
    server.SetReply(CannedReply(429, "later", {"Retry-After: 3600"}));
    const Text service = Describe(server);
    std::promise<void> told;
    std::atomic<bool> toldOnce = false;
    std::future<ServiceAnswer> waiting = std::async(std::launch::async, [&] {
        return ShortenThrough(services_, service, false, "http://a.example/long", 0,
                              [&](const HostWait&) {
                                  if (!toldOnce.exchange(true)) {
                                      told.set_value();
                                  }
                              });
    });
    told.get_future().wait();
    // The wait is capped at two minutes, however long the service asks for.
    EXPECT_LE(services_.CurrentWaits().front().secondsLeft, 120);
    services_.Stop();
    EXPECT_EQ(waiting.get().text, status::kWaitStopped);
}

TEST_F(RateLimitTest, AHostIsNeverAskedMoreOftenAtOnceThanItAllows) {
    struct Case {
        const char* extra;
        int asked;  // the slots a request of the description asks for
        int limit;  // the requests the host sees at once
    };
    const Case cases[] = {
        {"", kHostConnectionLimit, 4},
        {R"(, "MaxConnections": "2")", 2, 2},
        {R"(, "MaxConnections": "9")", 9, 4},  // no more than the toolkit's limit, ever
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        LoopbackServer server;
        std::mutex mutex;
        std::condition_variable changed;
        int atOnce = 0;
        int most = 0;
        bool open = false;
        // The stand-in holds every request until the test opens it, once `limit` are in.
        server.SetHandler([&](const test::RecordedRequest&) {
            std::unique_lock lock(mutex);
            most = std::max(most, ++atOnce);
            changed.notify_all();
            changed.wait(lock, [&] { return open; });
            --atOnce;
            return kShortAddress;
        });
        const Text service = Describe(server, c.extra);
        // Fewer lanes than the nine slots the last row asks for: were that not capped, one of
        // them would be free below.
        constexpr int kLanes = 8;
        std::vector<std::thread> lanes;
        std::atomic<int> shortened = 0;
        for (int lane = 0; lane < kLanes; ++lane) {
            lanes.emplace_back([&, lane] {
                for (int call = 0; call < 2; ++call) {
                    shortened +=
                        ShortenThrough(services_, service, false, "http://a.example/", lane)
                            .shortened;
                }
            });
        }
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return atOnce >= c.limit; });
        }
        // With `limit` requests held by the stand-in, no further request of the same kind can
        // reach the host now.
        EXPECT_FALSE(
            webkit::HostSlot::Take(HostOf(server), c.asked, std::chrono::steady_clock::now()));
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        changed.notify_all();
        for (std::thread& lane : lanes) {
            lane.join();
        }
        EXPECT_EQ(shortened, 2 * kLanes);
        std::lock_guard lock(mutex);
        EXPECT_EQ(most, c.limit);
    }
}

TEST_F(RateLimitTest, TheWindowsBatchWaitsOutARateLimitAndSaysSo) {
    LoopbackServer server;
    std::atomic<int> asked = 0;
    server.SetHandler([&](const test::RecordedRequest& request) {
        if (++asked == 2) {
            return CannedReply(429, "slow down", {"Retry-After: 1"});
        }
        return CannedReply(200,
                           "https://s.example/" + request.target.substr(request.target.size() - 1));
    });
    std::optional<ServiceEntry> entry = ReadServiceEntry(services_, Describe(server));
    ASSERT_TRUE(entry && !entry->LoadFailed());

    InMemoryControls controls;
    WindowLogic logic{controls, "/nonexistent"};
    controls.ReplaceServices({*entry});
    controls.SetChecked(Control::BatchSwitch, true);
    controls.SetCurrentIndex(Control::BatchPlugin, 0);
    controls.SetEditText(Control::LongUrlBox,
                         "http://a.example/1\r\nhttp://a.example/2\r\nhttp://a.example/3");
    logic.OnGenerateClicked();
    WaitForWorkers();

    std::vector<RowCells> shortened;
    for (const char* last : {"1", "2", "3"}) {
        shortened.push_back({entry->info->name, Text("https://s.example/") + last});
    }
    EXPECT_EQ(controls.Rows(Control::ResultList), shortened);
    const TextList statuses = controls.StatusHistory();
    const Text waitText = Utf8ToLocal(HostWaitText({HostOf(server), 1}));
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), waitText), statuses.end());
    EXPECT_EQ(controls.Status(), Utf8ToLocal("批量生成完毕：3 个成功，0 个失败"))
        << "the tally replaces the wait once it is over";
}

TEST_F(RateLimitTest, TheWindowSaysOnceWhenNoFolderCanHoldTheHostSlots) {
    // Both folders the slots could live in are taken by plain files: the runners' requests run
    // without the limit, and the window says so at the end of the first run only.
    const test::TempDir home;
    home.MakeFolder("runtime");
    home.MakeFolder("cache");
    home.Write("runtime/brevix-hosts", "not a folder");
    home.Write("cache/brevix-hosts", "not a folder either");
    const test::ScopedEnv runtime("XDG_RUNTIME_DIR", (home.path() / "runtime").string());
    const test::ScopedEnv cache("XDG_CACHE_HOME", (home.path() / "cache").string());
    webkit::ChooseSlotFolderAgain();

    LoopbackServer server;
    server.SetReply(kShortAddress);
    std::optional<ServiceEntry> entry = ReadServiceEntry(services_, Describe(server));
    ASSERT_TRUE(entry && !entry->LoadFailed());
    InMemoryControls controls;
    WindowLogic logic{controls, "/nonexistent"};
    controls.ReplaceServices({*entry});
    controls.SetChecked(Control::BatchSwitch, true);
    controls.SetCurrentIndex(Control::BatchPlugin, 0);
    controls.SetEditText(Control::LongUrlBox, "http://a.example/1\r\nhttp://a.example/2");
    const Text tally = Utf8ToLocal("批量生成完毕：2 个成功，0 个失败");
    for (const Text& said :
         {tally + Utf8ToLocal("，无法限制对 " + HostOf(server) + " 的并发连接"), tally}) {
        logic.OnGenerateClicked();
        WaitForWorkers();
        EXPECT_EQ(controls.Status(), said);
    }
    webkit::ChooseSlotFolderAgain();
}

}  // namespace
}  // namespace brevix
