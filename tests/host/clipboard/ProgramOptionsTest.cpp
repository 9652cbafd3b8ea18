// `brevix --help` and a mistyped option, as a desktop key or a terminal runs them: answered
// on the terminal, without a display and without a window.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"

extern char** environ;

namespace brevix::test {
namespace {

struct Ended {
    int status = -1;  // -1: ended by a signal (Qt aborts without a display)
    std::string out;
    std::string err;
};

std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Runs brevix with `arguments` where no display can be reached: a window would end it at once.
Ended RunWithoutDisplay(const std::vector<std::string>& arguments) {
    TempDir files;
    const std::string out = (files.path() / "out").string();
    const std::string err = (files.path() / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> environment = {"QT_QPA_PLATFORM=xcb"};
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        if (!text.starts_with("DISPLAY=") && !text.starts_with("WAYLAND_DISPLAY=") &&
            !text.starts_with("QT_QPA_PLATFORM=")) {
            environment.push_back(text);
        }
    }
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> args = {BREVIX_PROGRAM};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    Ended ended;
    pid_t pid = -1;
    if (posix_spawn(&pid, BREVIX_PROGRAM, &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ended.out = Contents(out);
    ended.err = Contents(err);
    return ended;
}

TEST(ProgramOptions, HelpPrintsTheUsageAndOpensNoWindow) {
    const Ended help = RunWithoutDisplay({"--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_TRUE(help.out.starts_with("用法：brevix")) << help.out;
    for (const char* option : {"--shorten-clipboard", "--expand-clipboard", "--help"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(help.err, "");
}

TEST(ProgramOptions, AnUnknownOptionIsNamedAndOpensNoWindow) {
    for (const std::string& wrong :
         std::vector<std::string>{"--shorten-clipbaord", "shorten", "-x"}) {
        SCOPED_TRACE(wrong);
        const Ended run = RunWithoutDisplay({wrong});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "brevix：未知选项：" + wrong + "，用 --help 查看全部用法\n");
    }
    // Also after a mode it knows: the misspelt one is no clipboard work either.
    EXPECT_EQ(RunWithoutDisplay({"--shorten-clipboard", "--quiet"}).status, 2);
}

}  // namespace
}  // namespace brevix::test
