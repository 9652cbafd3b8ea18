// What one call into a plug-in costs through its runner process, beside the in-process call
// it replaces (check the ELF file, dlopen, dlsym, call, copy the answer, all in this process);
// calls in two lanes at once; and what a search of a full plug-in folder costs. Compare
// BM_CallThroughRunner with BM_CallInProcess of the same size: the aim is under 0.1 ms more
// per call.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "FileSearch.h"
#include "PluginHost.h"
#include "PluginLibrary.h"

namespace {

const brevix::Text kPlugin = BREVIX_BENCH_PLUGIN;

double ReapedChildrenCpuSeconds() {
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
    };
    return seconds(children.ru_utime) + seconds(children.ru_stime);
}

void BM_CallInProcess(benchmark::State& state) {
    const brevix::Text url(static_cast<size_t>(state.range(0)), 'u');
    std::mutex callLock;
    for (auto _ : state) {
        const brevix::LoadedPlugin plugin = brevix::LoadPluginLibrary(kPlugin);
        std::lock_guard lock(callLock);
        const char* answer = plugin.urlApi(brevix::kModeShorten, 0, nullptr, url.c_str());
        brevix::Text copy = answer != nullptr ? answer : "";
        benchmark::DoNotOptimize(copy);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CallInProcess)->Arg(64)->Arg(1 << 20)->UseRealTime();

void BM_CallThroughRunner(benchmark::State& state) {
    const brevix::Text url(static_cast<size_t>(state.range(0)), 'u');
    brevix::RunnerPool runners;
    // The runner starts outside the timing.
    brevix::ShortenWithPlugin(runners, kPlugin, std::nullopt, url);
    for (auto _ : state) {
        benchmark::DoNotOptimize(brevix::ShortenWithPlugin(runners, kPlugin, std::nullopt, url));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CallThroughRunner)->Arg(64)->Arg(1 << 20)->UseRealTime();

// A refresh starts one runner: what starting it costs, with its first call (and ending the
// previous one).
// The counter runner_cpu_us is the runner's own CPU time per start, which the CPU column
// (this process only) leaves out.
void BM_StartRunnerAndCall(benchmark::State& state) {
    const double before = ReapedChildrenCpuSeconds();
    brevix::RunnerPool runners;
    for (auto _ : state) {
        runners.EndAll();
        benchmark::DoNotOptimize(brevix::QueryPluginInfo(runners, kPlugin));
    }
    runners.EndAll();
    state.counters["runner_cpu_us"] = benchmark::Counter(
        (ReapedChildrenCpuSeconds() - before) * 1e6 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_StartRunnerAndCall)->UseRealTime();

// Each thread in a lane of its own, so each has a runner of its own.
void BM_CallThroughRunnerInLanes(benchmark::State& state) {
    const brevix::Text url(static_cast<size_t>(state.range(0)), 'u');
    const int lane = state.thread_index();
    // One pool for both threads, as the lanes of one run share one.
    static brevix::RunnerPool runners;
    brevix::ShortenWithPlugin(runners, kPlugin, std::nullopt, url, lane);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            brevix::ShortenWithPlugin(runners, kPlugin, std::nullopt, url, lane));
    }
}
BENCHMARK(BM_CallThroughRunnerInLanes)->Arg(64)->Threads(2)->UseRealTime();

// A folder of `range(0)` plug-in names, made once per size and removed at exit.
class PluginFolder {
  public:
    explicit PluginFolder(int64_t files) {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/brevix-XXXXXX";
        path_ = mkdtemp(pattern.data()) != nullptr ? pattern : "";
        for (int64_t i = 0; i < files; ++i) {
            std::ofstream(path_ + "/plugin" + std::to_string(i) + (i % 2 ? ".dll" : ".ini"));
        }
    }
    ~PluginFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

void BM_FindFiles(benchmark::State& state) {
    const PluginFolder folder(state.range(0));
    brevix::TextList found;
    for (auto _ : state) {
        benchmark::DoNotOptimize(brevix::FindFiles(folder.path(), "*.dll", found, true));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FindFiles)->Arg(100)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
