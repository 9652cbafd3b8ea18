#pragma once

// brevix-cli running beside the test: fed, read and signalled while it runs.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CliRun.h"
#include "TempDir.h"
#include "UniqueFd.h"

namespace brevix::test {

// No call of these tests takes long unless a test holds it: a limit no machine misses.
inline constexpr auto kPatience = std::chrono::minutes(2);

// brevix-cli as a child with pipes for its standard input and output, so that a test can feed
// it, read it and signal it while it runs. Standard error is a file, or the terminal
// `errorTerminal` names. Killed and reaped if still running at the end.
class LiveCli {
  public:
    explicit LiveCli(const std::vector<std::string>& arguments,
                     const std::string& errorTerminal = "") {
        int input[2];
        int output[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
            return;
        }
        const UniqueFd childInput(input[0]);
        input_.Reset(input[1]);
        output_.Reset(output[0]);
        const UniqueFd childOutput(output[1]);
        errors_ = files_.Write("err", "");

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, childInput.get(), 0);
        posix_spawn_file_actions_adddup2(&actions, childOutput.get(), 1);
        AddStandardError(actions, errors_.string(), errorTerminal);
        pid_ = StartCli(arguments, actions, environ);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~LiveCli() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    LiveCli(const LiveCli&) = delete;
    LiveCli& operator=(const LiveCli&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    void Feed(const std::string& text) {
        ASSERT_EQ(write(input_.get(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void CloseInput() { input_.Reset(); }

    // The next line of standard output with its line break; nothing when the output ended or
    // `limit` passed first.
    std::optional<std::string> ReadLine(std::chrono::milliseconds limit = kPatience) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (const size_t end = read_.find('\n'); end != std::string::npos) {
                std::string line = read_.substr(0, end + 1);
                read_.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd watched = {output_.get(), POLLIN, 0};
            if (left.count() <= 0 || poll(&watched, 1, static_cast<int>(left.count())) <= 0) {
                return std::nullopt;
            }
            char buffer[4096];
            const ssize_t got = read(output_.get(), buffer, sizeof buffer);
            if (got <= 0) {
                return std::nullopt;
            }
            read_.append(buffer, static_cast<size_t>(got));
        }
    }

    // Everything it writes from now until its output ends, a line cut off included.
    std::string ReadRest() {
        std::string rest;
        while (const std::optional<std::string> line = ReadLine()) {
            rest += *line;
        }
        return rest + std::exchange(read_, "");
    }

    // Its exit status once it has ended; -1 when a signal ended it.
    int Wait() {
        int status = 0;
        const pid_t ended = waitpid(std::exchange(pid_, -1), &status, 0);
        return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Errors() const { return ReadAll(errors_); }

  private:
    TempDir files_;
    std::filesystem::path errors_;
    UniqueFd input_;
    UniqueFd output_;
    std::string read_;
    pid_t pid_ = -1;
};

}  // namespace brevix::test
