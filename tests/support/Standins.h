#pragma once

// The stand-in services of tools/standins.py as a child process of a test.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace brevix::test {

// Runs `python3 SCRIPT --env-file ENVFILE [MORE...]`; terminated and reaped when the object
// goes.
class StandinsProcess {
  public:
    StandinsProcess(const std::string& script, const std::string& envFile,
                    const std::vector<std::string>& more = {}) {
        std::vector<std::string> args = {"python3", script, "--env-file", envFile};
        args.insert(args.end(), more.begin(), more.end());
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "python3", nullptr, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
    }
    ~StandinsProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    StandinsProcess(const StandinsProcess&) = delete;
    StandinsProcess& operator=(const StandinsProcess&) = delete;

    bool Started() const { return pid_ > 0; }

  private:
    pid_t pid_ = -1;
};

// NAME=VALUE lines of the stand-ins' environment file, once it has been written whole
// (the stand-ins write it in one go after every service listens); empty after 2 minutes.
inline std::vector<std::pair<std::string, std::string>> WaitForEnvFile(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> vars;
    for (int attempt = 0; attempt < 1200 && vars.empty(); ++attempt) {
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            size_t equals = line.find('=');
            if (equals != std::string::npos) {
                vars.emplace_back(line.substr(0, equals), line.substr(equals + 1));
            }
        }
        if (vars.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    return vars;
}

// The stand-ins started for the tests of one suite, their environment file in `folder` and
// its variables set in this process (setenv), where plug-ins and descriptions look for the
// services' addresses. They stay set after the stand-ins end.
class StandinServices {
  public:
    StandinServices(const std::string& script, const std::filesystem::path& folder,
                    const std::vector<std::string>& more = {})
        : envFile_((folder / "services.env").string()), process_(script, envFile_, more) {
        const auto vars = WaitForEnvFile(envFile_);
        for (const auto& [name, value] : vars) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        announced_ = process_.Started() ? vars.size() : 0;
    }

    // How many variables the stand-ins wrote; 0 when they did not start.
    size_t Announced() const { return announced_; }

  private:
    std::string envFile_;
    StandinsProcess process_;
    size_t announced_ = 0;
};

}  // namespace brevix::test
