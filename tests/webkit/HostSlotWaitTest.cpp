// A request that finds every slot of its host taken waits, and gets a slot as soon as one comes
// free: one let go of by this process, or by another (here: a file opened on its own, whose
// flock() lock counts as another process's).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "HostSlots.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "UniqueFd.h"

namespace brevix::webkit {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The slots live in a folder of this test's own, chosen afresh for it and again after it.
class HostSlotWaitTest : public testing::Test {
  protected:
    HostSlotWaitTest() { ChooseSlotFolderAgain(); }
    ~HostSlotWaitTest() override { ChooseSlotFolderAgain(); }

    std::string SlotFile(int slot) const {
        return (runtime_.path() / "brevix-hosts" / (kHost + "#" + std::to_string(slot))).string();
    }

    // Blocks until some request waits in flock() for one of the first `slots` slot files (the
    // kernel lists it in /proc/locks as blocked on the file's inode); false after a generous bound.
    bool SomeoneWaits(int slots) const {
        std::vector<std::string> inodes;
        for (int slot = 0; slot < slots; ++slot) {
            struct stat info {};
            if (stat(SlotFile(slot).c_str(), &info) == 0) {
                inodes.push_back(":" + std::to_string(info.st_ino) + " ");
            }
        }
        for (const auto giveUp = Clock::now() + 30s; Clock::now() < giveUp;) {
            std::ifstream locks("/proc/locks");
            for (std::string line; std::getline(locks, line);) {
                for (const std::string& inode : inodes) {
                    if (line.find("->") != std::string::npos &&
                        line.find(inode) != std::string::npos) {
                        return true;
                    }
                }
            }
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    const std::string kHost = "waiting.example_80";
    test::TempDir runtime_;
    test::ScopedEnv runtimeEnv_{"XDG_RUNTIME_DIR", runtime_.path().string()};
};

// A request with a deadline far off, in a thread of its own.
std::future<std::optional<HostSlot>> TakeLater(const std::string& host, int limit) {
    return std::async(std::launch::async,
                      [host, limit] { return HostSlot::Take(host, limit, Clock::now() + 60s); });
}

TEST_F(HostSlotWaitTest, AWaitingRequestGetsTheSlotAnotherProcessLetsGoOf) {
    // The folder and the slot file are made by a first request.
    ASSERT_TRUE(HostSlot::Take(kHost, 1, Clock::now()));
    const UniqueFd elsewhere(open(SlotFile(0).c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_EQ(flock(elsewhere.get(), LOCK_EX), 0);

    std::future<std::optional<HostSlot>> waiting = TakeLater(kHost, 1);
    ASSERT_TRUE(SomeoneWaits(1));
    EXPECT_EQ(waiting.wait_for(0s), std::future_status::timeout);
    ASSERT_EQ(flock(elsewhere.get(), LOCK_UN), 0);

    const std::optional<HostSlot> slot = waiting.get();
    ASSERT_TRUE(slot);
    EXPECT_TRUE(slot->Guards());
    // Its lock holds against the other process again.
    EXPECT_NE(flock(elsewhere.get(), LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(HostSlot::Take(kHost, 1, Clock::now()));
}

TEST_F(HostSlotWaitTest, AWaitingRequestGetsWhicheverSlotThisProcessLetsGoOf) {
    std::optional<HostSlot> held[2] = {HostSlot::Take(kHost, 2, Clock::now()),
                                       HostSlot::Take(kHost, 2, Clock::now())};
    ASSERT_TRUE(held[0] && held[1]);
    // Twice, so that the one let go of is once the slot the request waits for in flock() and
    // once (most likely) the other.
    for (std::optional<HostSlot>& freed : held) {
        std::future<std::optional<HostSlot>> waiting = TakeLater(kHost, 2);
        ASSERT_TRUE(SomeoneWaits(2));
        freed.reset();
        freed = waiting.get();
        ASSERT_TRUE(freed);
        EXPECT_TRUE(freed->Guards());
        EXPECT_FALSE(HostSlot::Take(kHost, 2, Clock::now())) << "two held, the limit";
    }
}

}  // namespace
}  // namespace brevix::webkit
