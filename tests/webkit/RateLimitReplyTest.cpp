#include "RateLimitReply.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

#include "HostSlots.h"

namespace brevix::webkit {
namespace {

TEST(RateLimitReplyTest, OnlyRepliesThatAskToComeBackLaterCount) {
    const std::optional<std::string> none;
    const std::optional<std::string> seconds = "30";
    struct Case {
        long status;
        std::optional<std::string> retryAfter;
        const char* body;
        bool rateLimited;
    };
    const Case cases[] = {
        {429, none, "", true},
        {429, seconds, "slow down", true},
        {503, seconds, "", true},
        {503, none, "maintenance", false},  // an outage, not a rate limit
        {502, none, "Error, database insert failed (rate limit exceeded)", true},  // is.gd
        {502, none, "  Error: too many", true},
        {502, none, "<html><body>Bad Gateway</body></html>", false},  // a proxy's page
        {200, seconds, "https://s.example/a", false},
        {500, seconds, "Error", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsRateLimitReply(c.status, c.retryAfter, c.body), c.rateLimited)
            << c.status << " " << c.body;
    }
}

TEST(RateLimitReplyTest, RetryAfterIsSecondsOrADate) {
    // 2015-10-21 07:28:00 UTC
    const std::time_t now = 1445412480;
    struct Case {
        const char* value;
        int seconds;
    };
    const Case cases[] = {
        {"120", 120},
        {" 5 ", 5},
        {"0", 0},
        {"Wed, 21 Oct 2015 07:29:00 GMT", 60},
        {"Wed, 21 Oct 2015 07:00:00 GMT", 0},  // already past
        {"99999999999999999999", 2147483647},
        {"-5", -1},
        {"soon", -1},
        {"", -1},
        {"12abc", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RetryAfterSeconds(c.value, now), c.seconds) << c.value;
    }
}

TEST(RateLimitReplyTest, ANoticeBelongsToTheThreadThatMetItAndIsTakenOnce) {
    NoteRateLimit({"is.gd", 45});
    std::thread([] { EXPECT_FALSE(TakeRateLimitNotice()); }).join();
    EXPECT_EQ(TakeRateLimitNotice(), (RateLimitNotice{"is.gd", 45}));
    EXPECT_FALSE(TakeRateLimitNotice());
}

TEST(HostSlotTest, NoMoreSlotsThanTheLimitAndAFreedOneIsTakenAgain) {
    using namespace std::chrono_literals;
    const std::string host = "slots-" + std::to_string(getpid()) + ".example:8080";
    const auto soon = [] { return std::chrono::steady_clock::now() + 50ms; };
    std::optional<HostSlot> first = HostSlot::Take(host, 2, soon());
    std::optional<HostSlot> second = HostSlot::Take(host, 2, soon());
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->Guards() && second->Guards());
    EXPECT_FALSE(HostSlot::Take(host, 2, soon())) << "a third request at once";
    // Another host is not held up.
    EXPECT_TRUE(HostSlot::Take("other-" + host, 2, soon()));
    first.reset();
    const std::optional<HostSlot> third = HostSlot::Take(host, 2, soon());
    EXPECT_TRUE(third);
    // A limit below 1 counts as 1: its one slot is held.
    EXPECT_FALSE(HostSlot::Take(host, 0, soon()));
}

}  // namespace
}  // namespace brevix::webkit
