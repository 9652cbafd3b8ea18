// `brevix-cli --history` on histories it cannot write, and on paths that hold no file: a
// history on a read-only file system or in someone else's folder is listed all the same; a
// named pipe, a folder or a device is refused at once in the user's words, never waited on.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "CliRun.h"
#include "HistoryStore.h"
#include "TempDir.h"

namespace brevix::test {
namespace {

using namespace std::chrono_literals;

// Whether `before` can run a program here: `true` under it ends well.
bool CanRunUnder(std::vector<std::string> before) {
    before.emplace_back("true");
    return RunWithin(60s, before, {}).run.status == 0;
}

class CliHistoryAccess : public CliWithStandins {
  protected:
    void SetUp() override {
        CliWithStandins::SetUp();
        // Readable by anyone: a row may run brevix-cli as another user.
        std::filesystem::permissions(data_.path(), std::filesystem::perms::owner_all |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::group_exec |
                                                       std::filesystem::perms::others_read |
                                                       std::filesystem::perms::others_exec);
        folder_ = data_.MakeFolder("brevix").string();
        path_ = folder_ + "/history.sqlite";
    }
    void TearDown() override {
        // Writable again, so that the folder can be removed.
        chmod(folder_.c_str(), 0755);
    }
    void KeepOneEntry() {
        std::string problem;
        auto store = history::HistoryStore::Open(path_, &problem);
        ASSERT_TRUE(store) << problem;
        history::HistoryEntry entry{
            0, 1700000000, "is.gd", "https://example.com/kept", "https://is.gd/kept", {}};
        ASSERT_TRUE(store->Add(entry, &problem)) << problem;
    }
    std::vector<std::string> Environment() const {
        return {"XDG_DATA_HOME=" + data_.path().string()};
    }

    TempDir data_;
    std::string folder_;
    std::string path_;
};

// A path that holds no file is said at once, for a listing and for a run that would keep
// its results; the run's results come as always. A pipe gets a limit of its own.
TEST_F(CliHistoryAccess, APathThatHoldsNoFileIsRefusedAtOnce) {
    const struct {
        const char* name;
        std::function<void(const std::string& path)> make;
        std::string reason;
    } cases[] = {
        {"named pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         "不是普通文件（管道、设备或套接字）"},
        {"folder", [](const std::string& path) { std::filesystem::create_directory(path); },
         "路径是文件夹，不是文件"},
        {"device",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
         "不是普通文件（管道、设备或套接字）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path_);
        c.make(path_);
        const std::string said = "brevix-cli：历史记录无法打开：" + c.reason + "\n";
        const Ended listing = RunWithin(20s, {BREVIX_CLI, "--history"}, Environment());
        ASSERT_TRUE(listing.inTime) << "the listing waited on the path";
        EXPECT_EQ(listing.run.status, 1);
        EXPECT_EQ(listing.run.out, "");
        EXPECT_EQ(listing.run.err, said);

        const Ended shortening = RunWithin(
            20s, {BREVIX_CLI, "--plugins", Plugins(), "--service", "tern", "http://a.example/"},
            Environment());
        ASSERT_TRUE(shortening.inTime) << "the history's writer waited on the path";
        EXPECT_EQ(shortening.run.status, 0);
        EXPECT_EQ(Lines(shortening.run.out).size(), 1u) << shortening.run.out;
        EXPECT_EQ(shortening.run.err, said);
    }
}

// A history that cannot be written, nor anything beside it, is listed as it is. As root,
// who may write anywhere, the listing runs as nobody, or in a mount namespace of its own
// where the folder is mounted read-only; a normal user meets the modes as they are.
TEST_F(CliHistoryAccess, AHistoryThatCannotBeWrittenIsListedAllTheSame) {
    const bool root = geteuid() == 0;
    const std::vector<std::string> asNobody = {"setpriv", "--reuid=65534", "--regid=65534",
                                               "--clear-groups", "--"};
    // A private mount namespace (a user namespace too for a normal user), where the history's
    // folder is mounted over itself read-only.
    const std::vector<std::string> onReadOnlyMount = {
        "unshare",
        root ? "-m" : "-rm",
        "sh",
        "-c",
        "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" && exec \"$@\"",
        folder_};
    const struct {
        const char* name;
        bool usable;
        std::vector<std::string> before;  // what brevix-cli runs under
        mode_t fileMode;
        mode_t folderMode;
    } cases[] = {
        {"mode 444 in a folder of 555", !root || CanRunUnder(asNobody),
         root ? asNobody : std::vector<std::string>{}, 0444, 0555},
        {"read-only bind mount", CanRunUnder(onReadOnlyMount), onReadOnlyMount, 0644, 0755},
    };
    const std::string wanted = "is.gd\thttps://example.com/kept\thttps://is.gd/kept\t";
    int ran = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.usable) {
            continue;
        }
        ++ran;
        chmod(folder_.c_str(), 0755);
        std::filesystem::remove(path_);
        KeepOneEntry();
        ASSERT_FALSE(std::filesystem::exists(path_ + "-wal")) << "the log is kept in the file";
        chmod(path_.c_str(), c.fileMode);
        chmod(folder_.c_str(), c.folderMode);
        std::vector<std::string> argv = c.before;
        argv.insert(argv.end(), {BREVIX_CLI, "--history"});
        for (const std::string& search : {std::string(), std::string("kept")}) {
            std::vector<std::string> searching = argv;
            if (!search.empty()) {
                searching.push_back(search);
            }
            const Ended listing = RunWithin(120s, searching, Environment());
            EXPECT_EQ(listing.run.status, 0) << listing.run.err;
            EXPECT_EQ(listing.run.err, "");
            ASSERT_EQ(Lines(listing.run.out).size(), 1u) << listing.run.out;
            EXPECT_EQ(Lines(listing.run.out)[0].rfind(wanted, 0), 0u) << listing.run.out;
        }
        EXPECT_FALSE(std::filesystem::exists(path_ + "-shm")) << "nothing is made beside it";
    }
    if (ran == 0) {
        GTEST_SKIP() << "neither another user (setpriv) nor a mount namespace (unshare) can be "
                        "had here, and this user may write anywhere";
    }
}

}  // namespace
}  // namespace brevix::test
