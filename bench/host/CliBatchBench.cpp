// brevix-cli on a batch, in figures: 1,000 addresses through one description file (da.gd,
// pointed at its loopback stand-in, which answers each after 100 ms) with -j 4, beside the
// anchor of four calls always under way: 1,000 × 0.1 s / 4 = 25 s. The time includes the
// start of the program and of its runners.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Standins.h"
#include "TempDir.h"

namespace {

constexpr int kAddresses = 1000;
constexpr int kJobs = 4;
constexpr double kServiceSeconds = 0.1;

constexpr const char* kDagd = R"({
  "Version": "14.0.0", "Name": "da.gd", "DestinationType": "URLShortener",
  "RequestMethod": "GET", "RequestURL": "https://da.gd/s", "Parameters": {"url": "{input}"}
})";

// Runs brevix-cli with `arguments`, `input` and `output` as its standard input and output;
// its exit status, or -1.
int RunCli(std::vector<std::string> arguments, const std::string& input,
           const std::string& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    arguments.insert(arguments.begin(), BREVIX_CLI);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    int status = -1;
    if (posix_spawn(&pid, BREVIX_CLI, &actions, nullptr, argv.data(), environ) == 0) {
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main() {
    const brevix::test::TempDir dir;
    dir.MakeFolder("descriptions");
    dir.Write("descriptions/da.gd.sxcu", kDagd);
    const std::filesystem::path plugins = dir.MakeFolder("DLL");
    const brevix::test::StandinServices standins(
        BREVIX_SOURCE_DIR "/tools/standins.py", dir.path(),
        {"--descriptions-from", (dir.path() / "descriptions").string(), "--descriptions-to",
         plugins.string()});
    if (standins.Announced() == 0) {
        std::fprintf(stderr, "the stand-ins did not start\n");
        return 1;
    }
    std::string addresses;
    for (int i = 0; i < kAddresses; ++i) {
        addresses += "http://bench.example/" + std::to_string(i) + "?standin-delay=100\n";
    }
    const std::string input = dir.Write("in", addresses).string();
    const std::string output = (dir.path() / "out").string();

    const auto start = std::chrono::steady_clock::now();
    const int status = RunCli({"--plugins", plugins.string(), "--service", "da.gd", "--jobs",
                               std::to_string(kJobs), "--no-history"},
                              input, output);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::ifstream results(output);
    int lines = 0;
    for (std::string line; std::getline(results, line);) {
        ++lines;
    }
    std::printf("brevix-cli -j %d, %d addresses, %.0f ms a call: %.1f s (anchor %.1f s)\n", kJobs,
                kAddresses, kServiceSeconds * 1000, seconds, kAddresses * kServiceSeconds / kJobs);
    if (status != 0 || lines != kAddresses) {
        std::fprintf(stderr, "exit status %d, %d result lines of %d\n", status, lines, kAddresses);
        return 1;
    }
    return 0;
}
