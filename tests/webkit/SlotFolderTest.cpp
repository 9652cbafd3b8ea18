// Where the host slots live when their usual folder is not fit for them: the limit of four
// requests at once to one host still holds, and nothing outside the folder in use is written.
#include "SlotFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HostSlots.h"
#include "LoopbackServer.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "UniqueFd.h"
#include "WebRequest.h"

namespace brevix::webkit {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The folder is chosen afresh under each test's environment, and again after it.
class FreshFolderChoice {
  public:
    FreshFolderChoice() { ChooseSlotFolderAgain(); }
    ~FreshFolderChoice() { ChooseSlotFolderAgain(); }
    FreshFolderChoice(const FreshFolderChoice&) = delete;
    FreshFolderChoice& operator=(const FreshFolderChoice&) = delete;
};

// A runtime folder, a cache folder and a folder of someone else's files, all under one
// temporary folder that the environment names as the user's.
struct Layout {
    test::TempDir root;
    fs::path runtime = root.MakeFolder("runtime");
    fs::path cache = root.MakeFolder("cache");
    fs::path outside = root.MakeFolder("outside");
    fs::path hosts = runtime / "brevix-hosts";
    test::ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.string()};
    test::ScopedEnv cacheEnv{"XDG_CACHE_HOME", cache.string()};
};

// Every entry under `root` but those under `skipped`, with what it holds: a file's bytes, a
// link's target, a folder's mode.
std::map<std::string, std::string> Snapshot(const fs::path& root, const fs::path& skipped) {
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path& path = it->path();
        if (path == skipped) {
            it.disable_recursion_pending();
            continue;
        }
        const fs::file_status status = fs::symlink_status(path);
        std::string held;
        if (fs::is_symlink(status)) {
            held = "link to " + fs::read_symlink(path).string();
        } else if (fs::is_regular_file(status)) {
            std::ostringstream bytes;
            bytes << std::ifstream(path, std::ios::binary).rdbuf();
            held = "file " + bytes.str();
        } else {
            held = "folder " + std::to_string(static_cast<int>(status.permissions()));
        }
        entries[fs::relative(path, root).string()] = held;
    }
    return entries;
}

// Twelve requests at once to one stand-in, which holds each request until the four it
// belongs with are all in: the most it saw at once. With the limit holding that is four.
int MostAtOnce(test::LoopbackServer& server) {
    std::mutex mutex;
    std::condition_variable arrived;
    int arrivals = 0;
    int atOnce = 0;
    int most = 0;
    server.SetHandler([&](const test::RecordedRequest&) {
        std::unique_lock lock(mutex);
        const int setEnd = (arrivals / kHostConnectionLimit + 1) * kHostConnectionLimit;
        ++arrivals;
        most = std::max(most, ++atOnce);
        arrived.notify_all();
        // A limit that failed lets more in meanwhile; a generous bound keeps a fault from
        // hanging the test.
        arrived.wait_for(lock, 30s, [&] { return arrivals >= setEnd; });
        --atOnce;
        return test::CannedReply(200, "ok");
    });
    std::vector<std::thread> requests;
    for (int request = 0; request < 3 * kHostConnectionLimit; ++request) {
        requests.emplace_back([&] {
            EXPECT_EQ(WebRequest(server.BaseUrl() + "/", WebRequestOptions{}), ByteString("ok"));
        });
    }
    for (std::thread& request : requests) {
        request.join();
    }
    std::lock_guard lock(mutex);
    return most;
}

TEST(SlotFolderTest, AFolderUnfitForSlotsIsPassedOverAndTheLimitHolds) {
    struct Case {
        const char* name;
        // Spoils the usual folder; `slot` is the stand-in's slot file name without its number.
        void (*spoil)(const Layout& layout, const std::string& slot);
        bool inCache;  // the slots then live in the cache folder, else in the usual one
        bool asRoot;   // needs root to set up
    };
    const Case cases[] = {
        {"a link to a folder",
         [](const Layout& l, const std::string&) {
             fs::create_directory(l.outside / "linked");
             fs::create_directory_symlink(l.outside / "linked", l.hosts);
         },
         true, false},
        {"a plain file",
         [](const Layout& l, const std::string&) { std::ofstream(l.hosts) << "not a folder"; },
         true, false},
        {"a folder anyone may write",
         [](const Layout& l, const std::string&) {
             fs::create_directory(l.hosts);
             fs::permissions(l.hosts, fs::perms::all);
         },
         true, false},
        {"slot files that are links",
         [](const Layout& l, const std::string& slot) {
             fs::create_directory(l.hosts);
             fs::permissions(l.hosts, fs::perms::owner_all);
             std::ofstream(l.outside / "precious") << "keep";
             fs::create_symlink(l.outside / "precious", l.hosts / (slot + "#0"));
             for (const char* number : {"1", "2", "3"}) {
                 fs::create_symlink(l.outside / ("absent" + std::string(number)),
                                    l.hosts / (slot + "#" + number));
             }
         },
         false, false},
        {"another user's folder",
         [](const Layout& l, const std::string&) {
             fs::create_directory(l.hosts);
             fs::permissions(l.hosts, fs::perms::owner_all);
             ASSERT_EQ(chown(l.hosts.c_str(), 65534, 65534), 0);
         },
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asRoot && geteuid() != 0) {
            std::printf("skipped \"%s\": only root can give a folder to another user\n", c.name);
            continue;
        }
        const FreshFolderChoice fresh;
        const Layout layout;
        test::LoopbackServer server;
        ASSERT_TRUE(server.IsRunning());
        const std::string slot = "127.0.0.1_" + std::to_string(server.Port());
        c.spoil(layout, slot);
        const fs::path used = c.inCache ? layout.cache / "brevix-hosts" : layout.hosts;
        const auto before = Snapshot(layout.root.path(), used);

        EXPECT_EQ(MostAtOnce(server), kHostConnectionLimit);

        EXPECT_EQ(Snapshot(layout.root.path(), used), before);
        for (int number = 0; number < kHostConnectionLimit; ++number) {
            const fs::path file = used / (slot + "#" + std::to_string(number));
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << file;
        }
    }
}

// Standard error, caught for the life of the object.
class CaughtStandardError {
  public:
    explicit CaughtStandardError(const fs::path& file)
        : file_(file),
          saved_(dup(STDERR_FILENO)),
          caught_(open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)) {
        std::fflush(stderr);
        dup2(caught_.get(), STDERR_FILENO);
    }
    ~CaughtStandardError() {
        std::fflush(stderr);
        dup2(saved_.get(), STDERR_FILENO);
    }
    CaughtStandardError(const CaughtStandardError&) = delete;
    CaughtStandardError& operator=(const CaughtStandardError&) = delete;

    std::string Text() const {
        std::fflush(stderr);
        std::ostringstream text;
        text << std::ifstream(file_, std::ios::binary).rdbuf();
        return text.str();
    }

  private:
    fs::path file_;
    UniqueFd saved_;
    UniqueFd caught_;
};

TEST(SlotFolderTest, WithoutAnyFitFolderRequestsRunUnlimitedAndSaySoOncePerHost) {
    const FreshFolderChoice fresh;
    const Layout layout;
    std::ofstream(layout.hosts) << "not a folder";
    std::ofstream(layout.cache / "brevix-hosts") << "not a folder either";
    const CaughtStandardError caught(layout.root.path() / "stderr");

    for (int request = 0; request < 2; ++request) {
        const std::optional<HostSlot> slot = HostSlot::Take("unlimited.example", 1, {});
        ASSERT_TRUE(slot);
        EXPECT_FALSE(slot->Guards());
    }
    EXPECT_EQ(caught.Text(), "无法限制对 unlimited.example 的并发连接\n");
}

TEST(SlotFolderTest, TheUsualFolderComesFirstAndTheCacheFolderNext) {
    const Layout layout;
    EXPECT_EQ(SlotFolderCandidates(),
              (std::vector<std::string>{(layout.runtime / "brevix-hosts").string(),
                                        (layout.cache / "brevix-hosts").string()}));
    const test::ScopedEnv noRuntime("XDG_RUNTIME_DIR", "relative/runtime");
    const test::ScopedEnv noCache("XDG_CACHE_HOME", "");
    const test::ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(SlotFolderCandidates(),
              (std::vector<std::string>{"/tmp/brevix-hosts-" + std::to_string(geteuid()),
                                        "/home/someone/.cache/brevix-hosts"}));
}

}  // namespace
}  // namespace brevix::webkit
