// The runner program on its own: started by hand with a socket, it ends when it should.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FrameChannel.h"
#include "ProgramFolder.h"
#include "RunnerMessages.h"
#include "UniqueFd.h"
#include "UrlApi.h"

extern char** environ;

namespace brevix {
namespace {

using namespace std::chrono_literals;

const std::string kRunner = FileBesideProgram(kRunnerProgramName).value_or("");

// Starts `argv` with `channel` as its descriptor 3 and, when given, `extra` as descriptor 4.
pid_t Spawn(std::vector<std::string> argv, int channel, int extra = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel, kRunnerChannelFd);
    if (extra >= 0) {
        posix_spawn_file_actions_adddup2(&actions, extra, kRunnerChannelFd + 1);
    }
    std::vector<char*> args;
    for (std::string& arg : argv) {
        args.push_back(arg.data());
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// How `pid` ended, waiting at most 10 s; nothing when it still runs then.
std::optional<int> WaitForEnd(pid_t pid) {
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < giveUp) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return status;
        }
        std::this_thread::sleep_for(5ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return std::nullopt;
}

struct SocketPair {
    SocketPair() {
        int ends[2] = {-1, -1};
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0) {
            ours.Reset(ends[0]);
            theirs.Reset(ends[1]);
        }
    }
    UniqueFd ours;
    UniqueFd theirs;
};

TEST(RunnerProgramTest, EndsAtTheEndOfItsSocketAndRefusesAStrangeParent) {
    ASSERT_FALSE(kRunner.empty());
    {
        SocketPair socket;
        const pid_t runner = Spawn({kRunner, std::to_string(getpid())}, socket.theirs.get());
        ASSERT_GT(runner, 0);
        std::string hello;
        EXPECT_EQ(ReceiveFrame(socket.ours.get(), hello, 0, std::nullopt), ChannelStatus::Ok);
        socket.ours.Reset();
        const std::optional<int> status = WaitForEnd(runner);
        ASSERT_TRUE(status) << "the runner outlived its socket";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }
    for (const char* parent : {"1", "x", ""}) {
        SocketPair socket;
        const pid_t runner = Spawn({kRunner, parent}, socket.theirs.get());
        ASSERT_GT(runner, 0);
        const std::optional<int> status = WaitForEnd(runner);
        ASSERT_TRUE(status) << parent;
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << parent;
    }
}

// The runner's parent is a shell that this test kills while the runner sits in a hung call
// and the socket stays open: only the parent-death signal can end it. As a subreaper this
// process inherits the orphaned runner and can wait for it.
TEST(RunnerProgramTest, EndsWhenItsParentDiesEvenInsideAHungCall) {
    ASSERT_FALSE(kRunner.empty());
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    // Only for this test: later ones expect the orphans of their runners to go to init.
    struct SubreaperEnd {
        ~SubreaperEnd() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
    } subreaperEnd;
    SocketPair socket;
    int pidPipe[2];
    ASSERT_EQ(pipe2(pidPipe, O_CLOEXEC), 0);
    UniqueFd pidIn(pidPipe[0]);
    UniqueFd pidOut(pidPipe[1]);
    const pid_t shell = Spawn({"/bin/sh", "-c", "\"$0\" $$ & echo $! >&4; wait", kRunner},
                              socket.theirs.get(), pidOut.get());
    ASSERT_GT(shell, 0);
    pidOut.Reset();
    std::string line;
    char byte = 0;
    while (read(pidIn.get(), &byte, 1) == 1 && byte != '\n') {
        line += byte;
    }
    const pid_t runner = static_cast<pid_t>(std::stol(line));

    std::string hello;
    ASSERT_EQ(ReceiveFrame(socket.ours.get(), hello, 0, std::nullopt), ChannelStatus::Ok);
    RunnerRequest request;
    request.mode = kModeShorten;
    request.libraryPath = BREVIX_TEST_PLUGIN_DIR "/fixture_hang.dll";
    request.longUrl = "hang";
    ASSERT_EQ(SendFrame(socket.ours.get(), EncodeRequest(request), std::nullopt),
              ChannelStatus::Ok);

    kill(shell, SIGKILL);
    waitpid(shell, nullptr, 0);
    const std::optional<int> status = WaitForEnd(runner);
    ASSERT_TRUE(status) << "the runner outlived its parent";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);
}

}  // namespace
}  // namespace brevix
