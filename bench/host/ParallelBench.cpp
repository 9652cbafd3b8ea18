// "自定义线程" in figures:
// - single mode through three stand-in services that each answer after 300 ms, one call at a
//   time beside three at once (aim: three at once take at most 1.1 times the slowest service);
// - refresh of a folder of 100 copies of a plug-in, one at a time beside four at once;
// - batch mode, 100 lines through one service that answers after 100 ms, one line at a time
//   beside eight at once (aim: eight at once at least 6 times faster).
// The window is the in-memory one; the plug-ins are real libraries loaded by the host. A
// library stays loaded once called, so every refresh round lists fresh copies.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "InMemoryControls.h"
#include "WindowLogic.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kServices = 3;
constexpr double kServiceSeconds = BENCH_DELAY_MS / 1000.0;
constexpr int kPlugins = 100;
constexpr int kRounds = 5;
constexpr int kBatchLines = 100;
constexpr double kBatchServiceSeconds = BENCH_BATCH_DELAY_MS / 1000.0;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename Work>
double SecondsOf(Work&& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

brevix::PageSettings WithThreads(int threads) {
    brevix::PageSettings settings;
    settings.threads = threads;
    return settings;
}

// One single-mode run through the services listed in `controls`; false unless every service
// gave its row.
bool GenerateOnce(brevix::InMemoryControls& controls, int threads) {
    controls.SetSettings(WithThreads(threads));
    brevix::WindowLogic logic(controls, "");
    logic.generation().GenerateShortUrls();
    return controls.RowCount(brevix::Control::ResultList) == kServices;
}

double RefreshOnce(const fs::path& root, const fs::path& plugin, int round, int threads) {
    const fs::path folder =
        root / ("refresh" + std::to_string(threads) + "-" + std::to_string(round));
    fs::create_directories(folder);
    for (int i = 0; i < kPlugins; ++i) {
        fs::copy_file(plugin, folder / ("bench" + std::to_string(i) + ".dll"));
    }
    brevix::InMemoryControls controls;
    controls.SetSettings(WithThreads(threads));
    brevix::WindowLogic logic(controls, folder.string());
    const double seconds = SecondsOf([&] { logic.discovery().RefreshPluginList(); });
    return controls.RowCount(brevix::Control::PluginList) == kPlugins ? seconds : -1;
}

// One batch run of kBatchLines lines through the service listed in `controls`; the time, or
// -1 unless every line gave its row.
double BatchOnce(brevix::InMemoryControls& controls, int threads) {
    controls.SetSettings(WithThreads(threads));
    controls.SetCurrentIndex(brevix::Control::BatchPlugin, 0);
    brevix::WindowLogic logic(controls, "");
    const double seconds = SecondsOf([&] { logic.generation().GenerateShortUrls(); });
    return controls.RowCount(brevix::Control::ResultList) == kBatchLines ? seconds : -1;
}

// A listed service without a configuration file.
brevix::ServiceEntry Entry(const std::string& name, const fs::path& file) {
    brevix::ServiceEntry entry;
    entry.fileName = file.filename();
    entry.path = file;
    entry.info = brevix::ServiceInfo{name, "", "", "", "false", false};
    return entry;
}

}  // namespace

int main() {
    // Under TMPDIR when it is set, as every temporary folder of the suite.
    std::string rootTemplate = (fs::temp_directory_path() / "brevix-parallel-XXXXXX").string();
    if (mkdtemp(rootTemplate.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = rootTemplate;

    // Three services, each a copy of its own.
    brevix::InMemoryControls controls;
    std::vector<brevix::ServiceEntry> entries;
    for (int i = 0; i < kServices; ++i) {
        const fs::path copy = root / ("service" + std::to_string(i) + ".dll");
        fs::copy_file(BREVIX_DELAY_PLUGIN, copy);
        entries.push_back(Entry("Service" + std::to_string(i), copy));
    }
    controls.ReplaceServices(entries);
    controls.SetEditText(brevix::Control::LongUrlBox, "https://example.com/a/long/address");

    std::vector<double> oneAtATime;
    std::vector<double> threeAtOnce;
    bool complete = true;
    for (int round = 0; round < kRounds; ++round) {
        oneAtATime.push_back(SecondsOf([&] { complete &= GenerateOnce(controls, 1); }));
        threeAtOnce.push_back(SecondsOf([&] { complete &= GenerateOnce(controls, kServices); }));
    }

    std::vector<double> refreshOne;
    std::vector<double> refreshFour;
    for (int round = 0; round < kRounds; ++round) {
        refreshOne.push_back(RefreshOnce(root, BREVIX_REFRESH_PLUGIN, round, 1));
        refreshFour.push_back(RefreshOnce(root, BREVIX_REFRESH_PLUGIN, round, 4));
    }
    // Batch mode: one service, its item in the drop-down standing for row 0.
    brevix::InMemoryControls batchControls;
    const fs::path batchService = root / "batch.dll";
    fs::copy_file(BREVIX_BATCH_PLUGIN, batchService);
    batchControls.ReplaceServices({Entry("Batch", batchService)});
    batchControls.SetChecked(brevix::Control::BatchSwitch, true);
    std::string lines;
    for (int i = 0; i < kBatchLines; ++i) {
        lines += "https://example.com/line/" + std::to_string(i) + "\r\n";
    }
    batchControls.SetEditText(brevix::Control::LongUrlBox, lines);
    const double batchOne = BatchOnce(batchControls, 1);
    const double batchEight = BatchOnce(batchControls, 8);
    complete &= batchOne > 0 && batchEight > 0;

    fs::remove_all(root);
    complete &= std::ranges::none_of(refreshOne, [](double s) { return s < 0; }) &&
                std::ranges::none_of(refreshFour, [](double s) { return s < 0; });
    if (!complete) {
        std::fprintf(stderr, "a run did not give every row\n");
        return 1;
    }

    std::printf("single mode, %d services answering after %.0f ms, median of %d runs\n", kServices,
                kServiceSeconds * 1000, kRounds);
    const double parallel = Median(threeAtOnce);
    std::printf("  one at a time      %7.1f ms\n", Median(oneAtATime) * 1000);
    std::printf("  自定义线程 %d       %7.1f ms  (%.2f x the slowest service; aim: 1.10 or less)\n",
                kServices, parallel * 1000, parallel / kServiceSeconds);
    std::printf("refresh of %d plug-ins, median of %d rounds on fresh copies\n", kPlugins, kRounds);
    std::printf("  one at a time      %7.1f ms\n", Median(refreshOne) * 1000);
    std::printf("  自定义线程 4       %7.1f ms\n", Median(refreshFour) * 1000);
    std::printf("batch mode, %d lines through one service answering after %.0f ms\n", kBatchLines,
                kBatchServiceSeconds * 1000);
    std::printf("  one at a time      %7.1f ms\n", batchOne * 1000);
    std::printf("  自定义线程 8       %7.1f ms  (%.1f x faster; aim: 6 or more)\n",
                batchEight * 1000, batchOne / batchEight);
    return 0;
}
