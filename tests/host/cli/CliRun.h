#pragma once

// brevix-cli as a user runs it, for the tests: a process with arguments, standard input and
// an exit status, on a plug-in folder holding a library, description files pointed at the
// loopback stand-ins and a broken description.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "StandinFolder.h"
#include "TempDir.h"

extern char** environ;

namespace brevix::test {

inline std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

inline std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
        fields.push_back(line.substr(start, tab - start));
    }
    fields.push_back(line.substr(start));
    return fields;
}

// "2026-12-18T10:20:30+08:00": a time in ISO 8601 with its offset, as --history writes it.
inline bool IsIsoTime(const std::string& text) {
    static const std::regex kIsoTime(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)");
    return std::regex_match(text, kIsoTime);
}

// A --history line's first four fields (the verdict empty when none was asked); nothing when
// its fifth and last field is no time (IsIsoTime).
inline std::vector<std::string> WithoutTime(const std::string& line) {
    std::vector<std::string> fields = Fields(line);
    if (fields.size() != 5 || !IsIsoTime(fields[4])) {
        return {};
    }
    fields.pop_back();
    return fields;
}

// The part of a stand-in's short address after its last "/": one long address gets the
// same code from every stand-in service.
inline std::string Code(const std::string& shortAddress) {
    return shortAddress.substr(shortAddress.rfind('/') + 1);
}

struct Finished {
    int status = -1;
    std::string out;
    std::string err;
    long peakKilobytes = 0;  // the most memory the process held at once
};

// Where brevix-cli's standard output goes: a file that the test reads, a full disk, nowhere.
enum class Output { File, Full, Closed };

// Standard error of a child: the file `file`, or the terminal `terminal` when one is named.
inline void AddStandardError(posix_spawn_file_actions_t& actions, const std::string& file,
                             const std::string& terminal) {
    if (terminal.empty()) {
        posix_spawn_file_actions_addopen(&actions, 2, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, terminal.c_str(), O_RDWR | O_NOCTTY, 0);
    }
}

// Starts brevix-cli with `arguments`, its descriptors as `actions` set them, and the
// environment `envp`; its process id, or -1.
inline pid_t StartCli(const std::vector<std::string>& arguments,
                      const posix_spawn_file_actions_t& actions, char* const* envp) {
    std::vector<std::string> args = {BREVIX_CLI};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    return posix_spawn(&pid, BREVIX_CLI, &actions, nullptr, argv.data(), envp) == 0 ? pid : -1;
}

// Runs brevix-cli with `arguments`, `input` as its standard input and `moreEnvironment`
// (NAME=VALUE) on top of this process's environment. Standard error is a file, no terminal,
// unless `errorTerminal` names one.
inline Finished RunCliFrom(const std::vector<std::string>& arguments, const std::string& in,
                           const std::vector<std::string>& moreEnvironment = {},
                           const std::string& errorTerminal = "", Output output = Output::File);

inline Finished RunCli(const std::vector<std::string>& arguments, const std::string& input = "",
                       const std::vector<std::string>& moreEnvironment = {},
                       const std::string& errorTerminal = "", Output output = Output::File) {
    TempDir files;
    return RunCliFrom(arguments, files.Write("in", input).string(), moreEnvironment, errorTerminal,
                      output);
}

// As RunCli, with the file `in` as standard input.
inline Finished RunCliFrom(const std::vector<std::string>& arguments, const std::string& in,
                           const std::vector<std::string>& moreEnvironment,
                           const std::string& errorTerminal, Output output) {
    TempDir files;
    const std::string out = (files.path() / "out").string();
    const std::string err = (files.path() / "err").string();
    files.Write("out", "");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    switch (output) {
        case Output::File:
            posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_TRUNC, 0);
            break;
        case Output::Full:
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
            break;
        case Output::Closed:
            posix_spawn_file_actions_addclose(&actions, 1);
            break;
    }
    AddStandardError(actions, err, errorTerminal);

    std::vector<std::string> environment = moreEnvironment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        environment.emplace_back(*variable);
    }
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    Finished finished;
    if (const pid_t pid = StartCli(arguments, actions, envp.data()); pid > 0) {
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // The most the program held, or what this process held before the program started
        // in its place (a spawned child shares this process's memory until its exec).
        finished.peakKilobytes = usage.ru_maxrss;
    }
    posix_spawn_file_actions_destroy(&actions);
    finished.out = ReadAll(out);
    finished.err = ReadAll(err);
    return finished;
}

// A program run to its end, or ended by the test once `limit` has passed.
struct Ended {
    bool inTime = false;
    Finished run;
};

// Runs `argv` (found on PATH) with `environment` added to this process's, standard input
// empty; kills it once `limit` has passed.
inline Ended RunWithin(std::chrono::seconds limit, std::vector<std::string> argv,
                       const std::vector<std::string>& environment) {
    TempDir files;
    const std::string out = (files.path() / "out").string();
    const std::string err = (files.path() / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Each variable once: a shell between takes the last of two, the program the first.
    std::vector<std::string> variables = environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string_view inherited(*variable);
        const bool overridden =
            std::any_of(environment.begin(), environment.end(), [&](const std::string& given) {
                return inherited.substr(0, inherited.find('=') + 1) ==
                       given.substr(0, given.find('=') + 1);
            });
        if (!overridden) {
            variables.emplace_back(inherited);
        }
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (std::string& arg : argv) {
        args.push_back(arg.data());
    }
    args.push_back(nullptr);
    Ended ended;
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) == 0) {
        const auto giveUp = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= giveUp) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ended.inTime = WIFEXITED(status);
        ended.run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ended.run.out = ReadAll(out);
    ended.run.err = ReadAll(err);
    return ended;
}

class CliWithStandins : public testing::Test {
  protected:
    static void SetUpTestSuite() { services_ = std::make_unique<Services>(); }
    static void TearDownTestSuite() { services_.reset(); }
    void SetUp() override { ASSERT_TRUE(services_->ready) << "the stand-ins did not start"; }

    static std::string Plugins() { return services_->plugins.string(); }

  private:
    // The stand-ins, and a plug-in folder with tern, is.gd and da.gd pointed at them, and a
    // description that cannot be read.
    struct Services : StandinFolder {
        Services() : StandinFolder(BREVIX_SOURCE_DIR "/tools/standins.py") {
            // The runs' history goes here, never into the user's own.
            setenv("XDG_DATA_HOME", dir.MakeFolder("data").c_str(), 1);
            std::filesystem::copy_file(BREVIX_PLUGIN_DIR "/tern.dll", plugins / "tern.dll");
            dir.Write("DLL/broken.sxcu", R"({"Name": "Broken", "RequestURL": )");
            dir.Write("DLL/emoji😀.dll", "not GBK");
            ready = standins.Announced() > 0 && std::filesystem::exists(plugins / "is.gd.sxcu") &&
                    std::filesystem::exists(plugins / "da.gd.sxcu");
        }
        bool ready = false;
    };
    static inline std::unique_ptr<Services> services_;
};

}  // namespace brevix::test
