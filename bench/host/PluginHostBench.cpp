// What one call into a plug-in costs (load reference, lock, call, copy), alone and with two
// threads on the same library, and what a search of a full plug-in folder costs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "FileSearch.h"
#include "PluginHost.h"

namespace {

const brevix::Text kPlugin = BREVIX_BENCH_PLUGIN;

void BM_CallPlugin(benchmark::State& state) {
    const brevix::Text url(static_cast<size_t>(state.range(0)), 'u');
    for (auto _ : state) {
        benchmark::DoNotOptimize(brevix::ShortenWithPlugin(kPlugin, false, url));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CallPlugin)->Arg(64)->Arg(1 << 20);
BENCHMARK(BM_CallPlugin)->Arg(64)->Threads(2)->UseRealTime();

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
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_FindFiles)->Arg(100)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
