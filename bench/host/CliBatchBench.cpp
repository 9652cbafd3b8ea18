// brevix-cli on big lists, in figures:
// - 1,000 addresses through one description whose stand-in answers after 100 ms, with -j 4
//   (the host's limit), beside `xargs -P4` running curl once per address and beside the
//   limit itself (1,000 x 0.1 s / 4 = 25 s; aim: within 1.1x of it, ahead of xargs);
// - 100 addresses through a stand-in that takes at most 5 requests a second and answers
//   429 with "Retry-After: 1" beyond that: every line must end as a short address, in about
//   the time the limit allows (100 / 5 = 20 s);
// - 1,000,000 lines at no delay beside 1,000: peak memory of brevix-cli (aim: no more than
//   a few MiB higher) and the time from the first line written to the first result read
//   (aim: under 1 s).
// - 1,000 addresses at 100 ms a request with --verify beside the same without (aim: 2.1x or
//   less: two requests an address on one host), and 1,000 short addresses of one host expanded
//   at 100 ms a hop, two hops each (aim: within 1.1x of 1,000 x 2 x 0.1 s / 4).
// Usage: cli_batch_bench [LINES_FOR_THE_MEMORY_RUN]
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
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

constexpr int kLines = 1000;
constexpr int kJobs = 4;
constexpr double kDelaySeconds = 0.1;
constexpr int kRateLimitedLines = 100;
constexpr int kRequestsPerSecond = 5;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

using brevix::bench::ServiceFolder;

struct RunFigures {
    double seconds = 0;
    double firstResultSeconds = -1;  // from the first line written to the first result read
    long peakKiB = 0;
    int shortened = 0;  // answers that are the stand-in's short address
    int lines = 0;
};

// Runs `argv` with `lines` addresses (`linePrefix` and a number) written to its standard input
// as fast as it takes them, reading its standard output meanwhile; `marker` counts the results
// that succeeded.
RunFigures RunWithInput(const std::vector<std::string>& argv, int lines,
                        const std::string& linePrefix = "http://long.example/page/",
                        std::string_view marker = "s.example/ok") {
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ) != 0) {
        std::perror(args[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);

    std::atomic<double> firstWritten{-1};
    std::thread writer([&] {
        std::string batch;
        for (int line = 0; line < lines; ++line) {
            batch += linePrefix + std::to_string(line) + "\n";
            if (batch.size() > 60000 || line + 1 == lines) {
                if (firstWritten < 0) {
                    firstWritten = Since(start);
                }
                for (size_t sent = 0; sent < batch.size();) {
                    const ssize_t n = write(in[1], batch.data() + sent, batch.size() - sent);
                    if (n <= 0) {
                        break;
                    }
                    sent += static_cast<size_t>(n);
                }
                batch.clear();
            }
        }
        close(in[1]);
    });

    RunFigures figures;
    char buffer[1 << 16];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        if (figures.firstResultSeconds < 0) {
            figures.firstResultSeconds = Since(start) - std::max(0.0, firstWritten.load());
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == '\n') {
                ++figures.lines;
            }
        }
        const std::string_view chunk(buffer, static_cast<size_t>(n));
        for (size_t at = 0; (at = chunk.find(marker, at)) != std::string_view::npos; ++at) {
            ++figures.shortened;
        }
    }
    close(out[0]);
    writer.join();
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    figures.seconds = Since(start);
    figures.peakKiB = usage.ru_maxrss;
    return figures;
}

std::vector<std::string> Cli(const ServiceFolder& folder, int jobs) {
    return {BREVIX_CLI,           "--plugins", folder.path().string(), "--service", "Bench", "-j",
            std::to_string(jobs), "--quiet",   "--no-history"};
}

// A stand-in whose every answer comes after `delay`.
CannedReply Delayed(std::chrono::milliseconds delay) {
    std::this_thread::sleep_for(delay);
    return CannedReply(200, "https://s.example/ok");
}

}  // namespace

int main(int argc, char** argv) {
    const int memoryLines = argc > 1 ? std::atoi(argv[1]) : 1'000'000;

    LoopbackServer slow;
    slow.SetHandler([](const RecordedRequest&) { return Delayed(std::chrono::milliseconds(100)); });
    const ServiceFolder slowFolder(slow.BaseUrl());
    const RunFigures cli = RunWithInput(Cli(slowFolder, kJobs), kLines);
    const std::string curlLoop = "xargs -P" + std::to_string(kJobs) +
                                 " -I{} curl -s -o /dev/null -w 'https://s.example/ok\\n' '" +
                                 slow.BaseUrl() + "/api?url={}'";
    const RunFigures xargs = RunWithInput({"/bin/sh", "-c", curlLoop}, kLines);
    const double limit = kLines * kDelaySeconds / kJobs;
    std::printf("%d addresses, stand-in answering after %.0f ms, %d at once\n", kLines,
                kDelaySeconds * 1000, kJobs);
    std::printf("  the limit (%d x %.1f s / %d)  %7.2f s\n", kLines, kDelaySeconds, kJobs, limit);
    std::printf(
        "  brevix-cli -j %d            %7.2f s  (%.2f x the limit; aim: 1.10 or less)"
        "  %d of %d shortened\n",
        kJobs, cli.seconds, cli.seconds / limit, cli.shortened, kLines);
    std::printf("  xargs -P%d curl             %7.2f s  (%.2f x the limit)\n", kJobs, xargs.seconds,
                xargs.seconds / limit);

    // At most kRequestsPerSecond requests in any second; beyond that 429, come back in 1 s.
    std::mutex mutex;
    std::deque<Clock::time_point> recent;
    LoopbackServer limited;
    limited.SetHandler([&](const RecordedRequest&) {
        {
            std::lock_guard lock(mutex);
            const Clock::time_point now = Clock::now();
            while (!recent.empty() && now - recent.front() >= std::chrono::seconds(1)) {
                recent.pop_front();
            }
            if (static_cast<int>(recent.size()) >= kRequestsPerSecond) {
                return CannedReply(429, "rate limit exceeded", {"Retry-After: 1"});
            }
            recent.push_back(now);
        }
        return Delayed(std::chrono::milliseconds(100));
    });
    const ServiceFolder limitedFolder(limited.BaseUrl());
    const RunFigures waited = RunWithInput(Cli(limitedFolder, kJobs), kRateLimitedLines);
    const double allowed = static_cast<double>(kRateLimitedLines) / kRequestsPerSecond;
    std::printf("%d addresses, stand-in taking %d requests a second (429, Retry-After: 1)\n",
                kRateLimitedLines, kRequestsPerSecond);
    std::printf("  what the limit allows       %7.2f s\n", allowed);
    std::printf("  brevix-cli -j %d            %7.2f s  (%.2f x)  %d of %d shortened (aim: all)\n",
                kJobs, waited.seconds, waited.seconds / allowed, waited.shortened,
                kRateLimitedLines);

    LoopbackServer quick;
    quick.SetReply(CannedReply(200, "https://s.example/ok"));
    const ServiceFolder quickFolder(quick.BaseUrl());
    const RunFigures small = RunWithInput(Cli(quickFolder, kJobs), kLines);
    const RunFigures large = RunWithInput(Cli(quickFolder, kJobs), memoryLines);
    std::printf("lines of input at no delay, -j %d\n", kJobs);
    std::printf("  %9d lines  %8.2f s  peak %7.1f MiB  first result %.3f s\n", kLines,
                small.seconds, small.peakKiB / 1024.0, small.firstResultSeconds);
    std::printf(
        "  %9d lines  %8.2f s  peak %7.1f MiB  first result %.3f s  (%+.1f MiB; aim: a "
        "few MiB at most; first result under 1 s)\n",
        memoryLines, large.seconds, large.peakKiB / 1024.0, large.firstResultSeconds,
        (large.peakKiB - small.peakKiB) / 1024.0);
    // Links: each short address asked once more (--verify), and followed to its end (--expand),
    // every request answered after 100 ms on one host under its limit of 4.
    LoopbackServer links;
    const std::string linksBase = links.BaseUrl();
    links.SetHandler([&linksBase](const RecordedRequest& request) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::string& target = request.target;
        if (target.starts_with("/api")) {  // the number after the last "%2F" of the address
            return CannedReply(200, linksBase + "/s/" + target.substr(target.rfind("%2F") + 3));
        }
        if (target.starts_with("/s/")) {
            return CannedReply(301, "", {"Location: http://long.example/page/" + target.substr(3)});
        }
        return CannedReply(200, "the page");
    });
    const ServiceFolder linksFolder(linksBase);
    const RunFigures plain =
        RunWithInput(Cli(linksFolder, kJobs), kLines, "http://long.example/page/", "/s/");
    std::vector<std::string> verifying = Cli(linksFolder, kJobs);
    verifying.emplace_back("--verify");
    const RunFigures verified =
        RunWithInput(verifying, kLines, "http://long.example/page/", "已验证");
    std::printf("%d addresses at 100 ms a request, -j %d, one host\n", kLines, kJobs);
    std::printf("  brevix-cli                  %7.2f s\n", plain.seconds);
    std::printf(
        "  brevix-cli --verify         %7.2f s  (%.2f x; aim: 2.10 or less)  %d of %d verified\n",
        verified.seconds, verified.seconds / plain.seconds, verified.shortened, kLines);
    LoopbackServer hops;
    const std::string hopsBase = hops.BaseUrl();
    hops.SetHandler([&hopsBase](const RecordedRequest& request) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (request.target.starts_with("/s/")) {
            return CannedReply(301, "",
                               {"Location: " + hopsBase + "/page/" + request.target.substr(3)});
        }
        return CannedReply(200, "the page");
    });
    const RunFigures expanded =
        RunWithInput({BREVIX_CLI, "--expand", "-j", std::to_string(kJobs), "--quiet"}, kLines,
                     hopsBase + "/s/", "/page/");
    const double hopLimit = kLines * 2 * kDelaySeconds / kJobs;
    std::printf(
        "  brevix-cli --expand         %7.2f s  (%.2f x the limit of %d x 2 hops x %.1f s / %d;"
        " aim: 1.10 or less)  %d of %d expanded\n",
        expanded.seconds, expanded.seconds / hopLimit, kLines, kDelaySeconds, kJobs,
        expanded.shortened, kLines);

    const bool complete = cli.shortened == kLines && waited.shortened == kRateLimitedLines &&
                          large.shortened == memoryLines && verified.shortened == kLines &&
                          expanded.shortened == kLines;
    return complete ? 0 : 1;
}
