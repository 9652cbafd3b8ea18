#pragma once

// Programs a clipboard test starts: an X server, a session bus, the notification stand-in,
// xclip and brevix, each with its own environment on top of this process's, its standard
// output read through a pipe line by line.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "UniqueFd.h"

extern char** environ;

namespace brevix::test {

// A wait that no machine, however slow, reaches but a program that hangs.
constexpr int kLongestWaitMs = 60'000;

class ChildProgram {
  public:
    // Starts `argv` (searched in PATH) with `environment` over this process's. Standard input
    // is `input` (a file) or /dev/null; standard output a pipe when `readOutput`, else
    // /dev/null; standard error goes to the file `errorFile` when one is named, else stays
    // this process's. `extraFd`: a pipe's write end the child gets as descriptor 3 (Xvfb's
    // -displayfd).
    ChildProgram(const std::vector<std::string>& argv,
                 const std::map<std::string, std::string>& environment = {},
                 bool readOutput = false, const std::string& input = "/dev/null", int extraFd = -1,
                 const std::string& errorFile = {}) {
        int pipeFds[2] = {-1, -1};
        if (readOutput && pipe2(pipeFds, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
        if (readOutput) {
            posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        }
        if (extraFd >= 0) {
            posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
        }
        if (!errorFile.empty()) {
            posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
        std::map<std::string, std::string> variables;
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string text = *variable;
            const size_t equals = text.find('=');
            variables[text.substr(0, equals)] =
                equals == std::string::npos ? "" : text.substr(equals + 1);
        }
        for (const auto& [name, value] : environment) {
            variables[name] = value;
        }
        std::vector<std::string> envText;
        for (const auto& [name, value] : variables) {
            envText.push_back(name + "=" + value);
        }
        std::vector<char*> envp;
        for (std::string& text : envText) {
            envp.push_back(text.data());
        }
        envp.push_back(nullptr);
        std::vector<std::string> args = argv;
        std::vector<char*> argp;
        for (std::string& arg : args) {
            argp.push_back(arg.data());
        }
        argp.push_back(nullptr);
        if (posix_spawnp(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        if (readOutput) {
            close(pipeFds[1]);
            output_ = UniqueFd(pipeFds[0]);
        }
    }
    ~ChildProgram() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool Started() const { return pid_ > 0; }

    // The next line of its standard output (without the line break); nothing once it ended
    // its output or wrote no line for the longest wait.
    std::optional<std::string> NextLine() {
        for (;;) {
            if (const size_t end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            pollfd ready{output_.get(), POLLIN, 0};
            if (!output_.valid() || poll(&ready, 1, kLongestWaitMs) != 1) {
                return std::nullopt;
            }
            char bytes[4096];
            const ssize_t got = read(output_.get(), bytes, sizeof bytes);
            if (got <= 0) {
                return std::nullopt;
            }
            buffer_.append(bytes, static_cast<size_t>(got));
        }
    }

    // Everything left on its standard output, up to its end.
    std::string RestOfOutput() {
        std::string rest;
        while (const std::optional<std::string> line = NextLine()) {
            rest += *line + "\n";
        }
        return rest + std::exchange(buffer_, {});
    }

    // Waits for it to end, at most `limit`: its exit status, -1 when a signal ended it, nothing
    // when it still runs (it is ended with the object).
    std::optional<int> WaitAtMost(std::chrono::milliseconds limit) {
        const auto giveUp = std::chrono::steady_clock::now() + limit;
        while (!status_ && pid_ > 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            } else if (std::chrono::steady_clock::now() >= giveUp) {
                return std::nullopt;
            } else {
                usleep(20'000);
            }
        }
        return status_;
    }

    // Waits for it to end; its exit status, or -1 when a signal ended it.
    int Wait() {
        if (!status_ && pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return status_.value_or(-1);
    }

    // Whether it has ended, without waiting.
    bool Ended() {
        if (!status_ && pid_ > 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
        }
        return status_.has_value();
    }

  private:
    pid_t pid_ = -1;
    UniqueFd output_;
    std::string buffer_;
    std::optional<int> status_;
};

}  // namespace brevix::test
