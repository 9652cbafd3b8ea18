// What one shortening call costs the machine, in figures:
// - 10,000 addresses through one description whose stand-in answers at once, with -j 1 and
//   -j 4: CPU time of brevix-cli and its runners beside as many bare keep-alive libcurl loops;
// - 200 addresses on one host whose stand-in answers after 50 ms, with -j 16 beside -j 4: the
//   twelve lanes beyond the host's limit of four wait for a slot, and waiting should cost
//   next to nothing;
// - the first result of a stream: brevix-cli started, its first line written a second later
//   (input that comes one line a second), the time until its result is read, beside a bare
//   libcurl request on a fresh handle (aim: within 2x).
// Usage: call_cost_bench [ADDRESSES | --first-result]
#include <curl/curl.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchServiceFolder.h"
#include "LoopbackServer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using brevix::test::CannedReply;
using brevix::test::LoopbackServer;
using brevix::test::RecordedRequest;

double Seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

double CpuSeconds(const rusage& usage) {
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

using brevix::bench::ServiceFolder;

struct Figures {
    double seconds = 0;
    double cpu = 0;  // user and system time, the runners it reaped included
    int shortened = 0;
};

// brevix-cli on the bench's service, quiet and keeping no history, with `extra` arguments and
// `actions` for its standard descriptors.
pid_t StartCli(const ServiceFolder& folder, const std::vector<std::string>& extra,
               const posix_spawn_file_actions_t& actions) {
    std::vector<std::string> argv = {BREVIX_CLI, "--plugins", folder.path().string(), "--service",
                                     "Bench",    "--quiet",   "--no-history"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ) != 0) {
        std::perror(args[0]);
        std::exit(1);
    }
    return child;
}

// brevix-cli over `lines` addresses given as a file, its output counted.
Figures RunCli(const ServiceFolder& folder, int jobs, int lines) {
    const fs::path input = folder.path() / "input.txt";
    const fs::path output = folder.path() / "output.txt";
    {
        std::ofstream list(input);
        for (int line = 0; line < lines; ++line) {
            list << "http://long.example/page/" << line << "\n";
        }
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const Clock::time_point start = Clock::now();
    const pid_t child = StartCli(folder, {"-j", std::to_string(jobs)}, actions);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Figures figures;
    figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.cpu = CpuSeconds(usage);
    std::ifstream results(output);
    for (std::string line; std::getline(results, line);) {
        figures.shortened += line.find("s.example/ok") != std::string::npos ? 1 : 0;
    }
    return figures;
}

size_t Discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

// `loops` threads, each one keep-alive libcurl handle asking `base` in turn.
Figures RunCurlLoops(const std::string& base, int loops, int requests) {
    std::vector<double> cpu(static_cast<size_t>(loops));
    std::vector<int> done(static_cast<size_t>(loops));
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> threads;
    for (int loop = 0; loop < loops; ++loop) {
        threads.emplace_back([&, loop] {
            CURL* curl = curl_easy_init();
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
            for (int request = loop; request < requests; request += loops) {
                const std::string url =
                    base + "/api?url=http%3A%2F%2Flong.example%2Fpage%2F" + std::to_string(request);
                curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
                done[static_cast<size_t>(loop)] += curl_easy_perform(curl) == CURLE_OK ? 1 : 0;
            }
            curl_easy_cleanup(curl);
            rusage usage{};
            getrusage(RUSAGE_THREAD, &usage);
            cpu[static_cast<size_t>(loop)] = CpuSeconds(usage);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    Figures figures;
    figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (size_t loop = 0; loop < cpu.size(); ++loop) {
        figures.cpu += cpu[loop];
        figures.shortened += done[loop];
    }
    return figures;
}

// brevix-cli reading its standard input from a pipe: the milliseconds from its first line
// written, a second after the start, to its result read. Negative when no result came.
double FirstResultOfStream(const ServiceFolder& folder) {
    int input[2];
    int output[2];
    if (pipe(input) != 0 || pipe(output) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    for (const int end : {input[0], input[1], output[0], output[1]}) {
        posix_spawn_file_actions_addclose(&actions, end);
    }
    const pid_t child = StartCli(folder, {}, actions);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::string line = "http://long.example/page/first\n";
    const Clock::time_point written = Clock::now();
    double milliseconds = -1;
    if (write(input[1], line.data(), line.size()) == static_cast<ssize_t>(line.size())) {
        std::string read;
        char buffer[4096];
        pollfd ready{output[0], POLLIN, 0};
        while (read.find('\n') == std::string::npos && poll(&ready, 1, 10'000) == 1) {
            const ssize_t got = ::read(output[0], buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            read.append(buffer, static_cast<size_t>(got));
        }
        if (read.find("s.example/ok") != std::string::npos) {
            milliseconds =
                std::chrono::duration<double, std::milli>(Clock::now() - written).count();
        }
    }
    close(input[1]);
    close(output[0]);
    waitpid(child, nullptr, 0);
    return milliseconds;
}

// One request on a fresh keep-alive handle made beforehand: what a bare loop that already
// runs needs for its first line.
double FirstBareRequest(const std::string& base) {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    const std::string url = base + "/api?url=http%3A%2F%2Flong.example%2Fpage%2Ffirst";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    const Clock::time_point start = Clock::now();
    const bool done = curl_easy_perform(curl) == CURLE_OK;
    const double milliseconds =
        std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    curl_easy_cleanup(curl);
    return done ? milliseconds : -1;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Print(const char* what, const Figures& figures, int lines, double againstCpu) {
    std::printf("  %-24s %7.2f s  CPU %6.2f s", what, figures.seconds, figures.cpu);
    if (againstCpu > 0) {
        std::printf("  (%.1fx)", figures.cpu / againstCpu);
    }
    std::printf("  %d of %d\n", figures.shortened, lines);
}

void CompareCallCost(LoopbackServer& quick, const ServiceFolder& quickFolder, int lines) {
    std::printf("%d addresses, stand-in answering at once\n", lines);
    for (const int jobs : {1, 4}) {
        const Figures curl = RunCurlLoops(quick.BaseUrl(), jobs, lines);
        quick.ClearRequests();
        const Figures cli = RunCli(quickFolder, jobs, lines);
        quick.ClearRequests();
        const std::string curlName = std::to_string(jobs) + " libcurl loop(s)";
        const std::string cliName = "brevix-cli -j " + std::to_string(jobs);
        Print(curlName.c_str(), curl, lines, 0);
        Print(cliName.c_str(), cli, lines, curl.cpu);
    }
}

void CompareSlotWait() {
    constexpr int kWaitLines = 200;
    LoopbackServer slow;
    slow.SetHandler([](const RecordedRequest&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return CannedReply(200, "https://s.example/ok");
    });
    const ServiceFolder slowFolder(slow.BaseUrl());
    std::printf("%d addresses on one host, stand-in answering after 50 ms (4 at once)\n",
                kWaitLines);
    const Figures four = RunCli(slowFolder, 4, kWaitLines);
    const Figures sixteen = RunCli(slowFolder, 16, kWaitLines);
    Print("brevix-cli -j 4", four, kWaitLines, 0);
    Print("brevix-cli -j 16", sixteen, kWaitLines, four.cpu);
}

void CompareFirstResult(LoopbackServer& quick, const ServiceFolder& quickFolder) {
    constexpr int kRounds = 7;
    std::vector<double> cli;
    std::vector<double> bare;
    for (int round = 0; round < kRounds; ++round) {
        cli.push_back(FirstResultOfStream(quickFolder));
        bare.push_back(FirstBareRequest(quick.BaseUrl()));
    }
    std::printf("first result of a stream, median of %d rounds\n", kRounds);
    std::printf("  bare libcurl request     %7.2f ms\n", Median(bare));
    std::printf("  brevix-cli               %7.2f ms  (%.1fx; aim: 2x or less)%s\n", Median(cli),
                Median(cli) / Median(bare),
                *std::min_element(cli.begin(), cli.end()) < 0 ? "  (a round failed)" : "");
}

}  // namespace

// call_cost_bench [ADDRESSES]: every figure; call_cost_bench --first-result: that one only.
int main(int argc, char** argv) {
    const std::string argument = argc > 1 ? argv[1] : "";
    curl_global_init(CURL_GLOBAL_DEFAULT);
    LoopbackServer quick;
    quick.SetReply(CannedReply(200, "https://s.example/ok"));
    const ServiceFolder quickFolder(quick.BaseUrl());
    if (argument != "--first-result") {
        CompareCallCost(quick, quickFolder,
                        argument.empty() ? 10'000 : std::atoi(argument.c_str()));
        CompareSlotWait();
    }
    CompareFirstResult(quick, quickFolder);
    curl_global_cleanup();
    return 0;
}
