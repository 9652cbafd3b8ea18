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
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DescriptionModule.h"
#include "FrameChannel.h"
#include "LoopbackServer.h"
#include "ProgramFolder.h"
#include "RunnerMessages.h"
#include "TempDir.h"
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

// A runner started by hand, with its socket, answering one request after another.
class HandStartedRunner {
  public:
    explicit HandStartedRunner(const std::string& program)
        : pid_(Spawn({program, std::to_string(getpid())}, socket_.theirs.get())) {
        std::string hello;
        ready_ = pid_ > 0 &&
                 ReceiveFrame(socket_.ours.get(), hello, 0, std::nullopt) == ChannelStatus::Ok;
    }
    ~HandStartedRunner() {
        socket_.ours.Reset();
        if (pid_ > 0 && !WaitForEnd(pid_)) {
            ADD_FAILURE() << "the runner outlived its socket";
        }
    }
    HandStartedRunner(const HandStartedRunner&) = delete;
    HandStartedRunner& operator=(const HandStartedRunner&) = delete;

    bool ready() const { return ready_; }

    // The answer to `request`; nothing when the runner broke off.
    std::optional<RunnerAnswer> Ask(const RunnerRequest& request) {
        std::string answer;
        if (SendFrame(socket_.ours.get(), EncodeRequest(request), std::nullopt) !=
                ChannelStatus::Ok ||
            ReceiveFrame(socket_.ours.get(), answer, kMaxAnswerBytes, std::nullopt) !=
                ChannelStatus::Ok) {
            return std::nullopt;
        }
        return DecodeAnswer(std::move(answer));
    }

  private:
    SocketPair socket_;
    pid_t pid_;
    bool ready_ = false;
};

RunnerRequest LibraryInfo() {
    RunnerRequest request;
    request.mode = kModeInfo;
    request.libraryPath = BREVIX_TEST_PLUGIN_DIR "/fixture_echo.dll";
    return request;
}

RunnerRequest DescriptionCall(int32_t mode, const std::string& path) {
    RunnerRequest request;
    request.work = RunnerWork::Description;
    request.mode = mode;
    request.libraryPath = path;
    if (mode == kModeShorten) {
        request.longUrl = "http://long.example/a";
    }
    return request;
}

std::optional<DescriptionReport> ReportOf(const std::optional<RunnerAnswer>& answer) {
    if (!answer || answer->error != PluginLoadError::None) {
        return std::nullopt;
    }
    return DecodeDescriptionReport(answer->text);
}

// The shorten call through a description is served by the module the runner loads on the first
// such call; the runner goes on answering library calls and listings beside it.
TEST(RunnerProgramTest, ADescriptionShortenAfterOtherWorkLoadsTheModuleInTheSameRunner) {
    test::LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    server.SetHandler([](const test::RecordedRequest&) {
        return test::CannedReply(200, "https://s.example/short");
    });
    const test::TempDir folder;
    const std::string description =
        folder
            .Write("kept.sxcu",
                   R"({"Version": "2.1", "Name": "Kept", "DestinationType": "URLShortener",)"
                   R"("RequestMethod": "GET", "RequestURL": ")" +
                       server.BaseUrl() + R"(/", "Parameters": {"url": "{input}"}})")
            .string();
    HandStartedRunner runner(kRunner);
    ASSERT_TRUE(runner.ready());

    const std::optional<RunnerAnswer> info = runner.Ask(LibraryInfo());
    ASSERT_TRUE(info && info->error == PluginLoadError::None);
    EXPECT_NE(info->text.find("Echo"), std::string::npos) << info->text;
    const std::optional<DescriptionReport> listed =
        ReportOf(runner.Ask(DescriptionCall(kModeInfo, description)));
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->first, "Kept");
    EXPECT_EQ(listed->second, "2.1");
    for (int call = 0; call < 2; ++call) {
        const std::optional<DescriptionReport> shortened =
            ReportOf(runner.Ask(DescriptionCall(kModeShorten, description)));
        ASSERT_TRUE(shortened) << call;
        EXPECT_EQ(shortened->flag, 1) << call;
        EXPECT_EQ(shortened->first, "https://s.example/short") << call;
    }
    const std::optional<RunnerAnswer> infoAgain = runner.Ask(LibraryInfo());
    ASSERT_TRUE(infoAgain);
    EXPECT_EQ(infoAgain->text, info->text);
}

// A runner whose module is missing fails a description's shorten call as a library that cannot
// be loaded, and lists descriptions and answers library calls as before.
TEST(RunnerProgramTest, WithoutItsModuleARunnerFailsOnlyTheShortenCallThroughADescription) {
    const test::TempDir folder;
    const std::filesystem::path lonely = folder.path() / kRunnerProgramName;
    std::filesystem::copy_file(kRunner, lonely);
    const std::string description =
        folder
            .Write("kept.sxcu", R"({"Name": "Kept", "DestinationType": "URLShortener",)"
                                R"("RequestURL": "http://127.0.0.1:9/"})")
            .string();
    HandStartedRunner runner(lonely.string());
    ASSERT_TRUE(runner.ready());

    const std::optional<RunnerAnswer> shortened =
        runner.Ask(DescriptionCall(kModeShorten, description));
    ASSERT_TRUE(shortened);
    EXPECT_EQ(shortened->error, PluginLoadError::NotLoadable);
    EXPECT_NE(shortened->text.find(kDescriptionModuleName), std::string::npos) << shortened->text;
    const std::optional<DescriptionReport> listed =
        ReportOf(runner.Ask(DescriptionCall(kModeInfo, description)));
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->first, "Kept");
    const std::optional<RunnerAnswer> info = runner.Ask(LibraryInfo());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->error, PluginLoadError::None);
}

}  // namespace
}  // namespace brevix
