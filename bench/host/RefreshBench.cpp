// Refresh of a plug-in folder holding 100 copies of one plug-in, beside a bare
// loop over the same kind of folder: readdir + fnmatch, dlopen, dlsym, the info
// call and a copy of its text. Prints the time per plug-in of each and their
// ratio.
//
// A library stays loaded once called, so every measurement runs in a child
// process of its own on fresh copies; the parent only prepares folders and
// collects figures. The ratio is taken from CPU time, which a busy machine
// disturbs far less than wall-clock time; both are printed. Brevix loads the
// plug-ins in a runner process: the refresh ends it when done, so that its CPU
// time counts with the rest (a reaped child's time is added).
#include <dirent.h>
#include <dlfcn.h>
#include <fnmatch.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "InMemoryControls.h"
#include "PluginHost.h"
#include "WindowLogic.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using UrlApi = const char* (*)(int32_t, int32_t, const char*, const char*);

constexpr int kPlugins = 100;
constexpr int kRounds = 9;

// What a host needs at the least: find, load, bind, ask, copy.
size_t BareLoop(const std::string& folder) {
    size_t listed = 0;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return 0;
    }
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_type == DT_DIR || fnmatch("*.dll", entry->d_name, 0) != 0) {
            continue;
        }
        const std::string path = folder + "/" + entry->d_name;
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            continue;
        }
        auto urlApi = reinterpret_cast<UrlApi>(dlsym(library, "UrlAPI"));
        if (urlApi != nullptr) {
            const char* info = urlApi(0, 0, nullptr, nullptr);
            const std::string copy = info != nullptr ? info : "";
            listed += copy.empty() ? 0 : 1;
        }
    }
    closedir(dir);
    return listed;
}

size_t BrevixRefresh(const std::string& folder) {
    brevix::InMemoryControls controls;
    brevix::WindowLogic logic(controls, folder);
    logic.discovery().RefreshPluginList();
    logic.Stop();  // its runner ends, so that its CPU time counts
    // A row that failed to load would still be a row.
    for (int row = 0; row < controls.RowCount(brevix::Control::PluginList); ++row) {
        if (controls.CellText(brevix::Control::PluginList, row, brevix::kPluginColumnVersion) !=
            "2.0.0325") {
            return 0;
        }
    }
    return static_cast<size_t>(controls.RowCount(brevix::Control::PluginList));
}

fs::path FreshFolder(const fs::path& root, const fs::path& plugin, int round, const char* kind) {
    const fs::path folder = root / (std::string(kind) + std::to_string(round));
    fs::create_directories(folder);
    for (int i = 0; i < kPlugins; ++i) {
        fs::copy_file(plugin, folder / ("bench" + std::to_string(i) + ".dll"));
    }
    return folder;
}

double Seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
}

// This process and its reaped children, user and system time.
double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 +
           Seconds(children.ru_utime) + Seconds(children.ru_stime);
}

struct Timing {
    double wall = -1;  // seconds; negative when not every plug-in was listed
    double cpu = -1;
};

// Runs `work` on `folder` in a child process and returns what it took.
Timing TimeInChild(const std::function<size_t(const std::string&)>& work, const fs::path& folder) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const auto start = Clock::now();
        const double cpuStart = CpuSeconds();
        const size_t listed = work(folder.string());
        Timing timing{std::chrono::duration<double>(Clock::now() - start).count(),
                      CpuSeconds() - cpuStart};
        if (listed != kPlugins) {
            timing = {};
        }
        [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &timing, sizeof timing);
        _exit(0);
    }
    close(pipeEnds[1]);
    Timing timing;
    if (child < 0 || read(pipeEnds[0], &timing, sizeof timing) != sizeof timing) {
        timing = {};
    }
    close(pipeEnds[0]);
    if (child > 0) {
        waitpid(child, nullptr, 0);
    }
    return timing;
}

// Median in milliseconds of one field over the rounds.
double MedianMs(const std::vector<Timing>& timings, double Timing::*field) {
    std::vector<double> values;
    for (const Timing& timing : timings) {
        values.push_back(timing.*field * 1000);
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool AllListed(const std::vector<Timing>& timings) {
    return std::all_of(timings.begin(), timings.end(),
                       [](const Timing& timing) { return timing.wall >= 0; });
}

void PrintLine(const char* what, const std::vector<Timing>& timings) {
    const double cpu = MedianMs(timings, &Timing::cpu);
    std::printf("  %-32s cpu %7.2f ms (%.3f ms per plug-in), wall %7.2f ms\n", what, cpu,
                cpu / kPlugins, MedianMs(timings, &Timing::wall));
}

}  // namespace

int main(int argc, char* argv[]) {
    const fs::path plugin = argc > 1 ? fs::path(argv[1]) : fs::path(BREVIX_BENCH_PLUGIN);
    // Under TMPDIR when it is set, as every temporary folder of the suite.
    std::string rootTemplate = (fs::temp_directory_path() / "brevix-refresh-XXXXXX").string();
    if (mkdtemp(rootTemplate.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = rootTemplate;

    std::vector<Timing> bare;
    std::vector<Timing> brevix;
    for (int round = 0; round < kRounds; ++round) {
        const fs::path bareFolder = FreshFolder(root, plugin, round, "bare");
        const fs::path brevixFolder = FreshFolder(root, plugin, round, "brevix");
        // Alternate the order so neither side always runs on a warmer cache.
        if (round % 2 == 0) {
            bare.push_back(TimeInChild(BareLoop, bareFolder));
            brevix.push_back(TimeInChild(BrevixRefresh, brevixFolder));
        } else {
            brevix.push_back(TimeInChild(BrevixRefresh, brevixFolder));
            bare.push_back(TimeInChild(BareLoop, bareFolder));
        }
    }
    fs::remove_all(root);

    if (!AllListed(bare) || !AllListed(brevix)) {
        std::fprintf(stderr, "a run did not list all %d plug-ins\n", kPlugins);
        return 1;
    }
    std::printf("refresh of %d plug-ins, median of %d rounds, each in a fresh process\n", kPlugins,
                kRounds);
    PrintLine("bare readdir+dlopen+dlsym+call", bare);
    PrintLine("RefreshPluginList + its runner", brevix);
    std::printf("  ratio (cpu): %.2f (aim: 1.5 or less)\n",
                MedianMs(brevix, &Timing::cpu) / MedianMs(bare, &Timing::cpu));
    return 0;
}
