// The history with 1,000,000 entries beside `grep -F` printing every matching line of a
// tab-separated dump of the same rows: the file's size an entry, a substring found through the
// trigram index (aim: under 20 ms), a search every row matches (aim: within 2x of grep) and one
// of two characters (aim: within 3x), each streamed to the end with its time, peak memory and
// count beside grep's, and the time to add one entry (p50, p99, worst; aim: p50 under 1 ms).
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HistoryStore.h"

namespace {

using Clock = std::chrono::steady_clock;
using brevix::history::HistoryEntry;
using brevix::history::HistoryStore;

constexpr int kEntries = 1'000'000;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The peak resident memory in KiB since the last ResetPeakMemory().
long PeakMemoryKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Every entry holding `text`, newest first, as a result line into a buffer that is handed to
// /dev/null whenever it is full: what `brevix-cli --history TEXT` does with them.
size_t ListAll(HistoryStore& store, const std::string& text) {
    std::FILE* sink = std::fopen("/dev/null", "w");
    std::string buffer;
    size_t count = 0;
    const bool read = store.Search(
        text, -1,
        [&](const HistoryEntry& entry) {
            buffer += entry.service + '\t' + entry.longUrl + '\t' + entry.shortUrl + '\n';
            if (buffer.size() >= 64 * 1024) {
                std::fwrite(buffer.data(), 1, buffer.size(), sink);
                buffer.clear();
            }
            ++count;
            return true;
        },
        nullptr);
    std::fwrite(buffer.data(), 1, buffer.size(), sink);
    std::fclose(sink);
    return read ? count : 0;
}

// How many lines `grep -F` prints for `text` in `dump`, and in how long. Its lines go through a
// pipe to `wc -l`: with its output on /dev/null GNU grep stops at the first match, as -q does.
// The texts searched here have no other ASCII case in the rows, so a case-sensitive grep finds
// the rows Brevix finds.
struct GrepRun {
    long lines = -1;
    double milliseconds = 0;
};

GrepRun GrepEveryLine(const std::string& dump, const std::string& text) {
    const std::string grep = "grep -F -- '" + text + "' '" + dump + "' | wc -l";
    GrepRun run;
    const auto grepping = Clock::now();
    std::FILE* counted = popen(grep.c_str(), "r");
    if (counted == nullptr) {
        return run;
    }
    if (std::fscanf(counted, "%ld", &run.lines) != 1) {
        run.lines = -1;
    }
    pclose(counted);
    run.milliseconds = MillisecondsSince(grepping);
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Brevix and grep take turns, three rounds, on a machine others share: the medians.
void CompareSearch(HistoryStore& store, const std::string& dump, const std::string& text,
                   const char* what) {
    constexpr int kRounds = 3;
    std::vector<double> searchMs;
    std::vector<double> grepMs;
    size_t found = 0;
    long grepLines = -1;
    long peak = 0;
    for (int round = 0; round < kRounds; ++round) {
        ResetPeakMemory();
        const long before = PeakMemoryKiB();
        const auto searching = Clock::now();
        found = ListAll(store, text);
        searchMs.push_back(MillisecondsSince(searching));
        peak = std::max(peak, PeakMemoryKiB() - before);

        const GrepRun grep = GrepEveryLine(dump, text);
        grepMs.push_back(grep.milliseconds);
        grepLines = grep.lines;
    }
    const double search = Median(searchMs);
    const double grep = Median(grepMs);
    std::printf(
        "search \"%s\" (%s): %zu found in %.1f ms, peak memory +%ld KiB; grep -F: %ld lines in "
        "%.1f ms; %.2fx%s\n",
        text.c_str(), what, found, search, peak, grepLines, grep, search / grep,
        grepLines == static_cast<long>(found) ? "" : " (NOT THE SAME ROWS)");
    std::fflush(stdout);
}

// The rows of the history as `service TAB long TAB short` lines; its size in bytes.
size_t DumpAsText(sqlite3* db, const std::string& path) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(db, "SELECT service, long_url, short_url FROM entries ORDER BY id DESC", -1,
                       &rows, nullptr);
    size_t size = 0;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        size += static_cast<size_t>(std::fprintf(out, "%s\t%s\t%s\n", sqlite3_column_text(rows, 0),
                                                 sqlite3_column_text(rows, 1),
                                                 sqlite3_column_text(rows, 2)));
    }
    sqlite3_finalize(rows);
    std::fclose(out);
    return size;
}

}  // namespace

int main() {
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path dir =
        std::filesystem::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") /
        "brevix-history-bench";
    std::filesystem::remove_all(dir);
    const std::string path = (dir / "history.sqlite").string();
    const std::string dump = (dir / "history.tsv").string();
    {
        std::string problem;
        if (!HistoryStore::Open(path, &problem)) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            return 1;
        }
    }
    // Filled in one statement straight through SQLite (the triggers keep the index): rows
    // about as long as a real history's, every one from is.gd.
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const auto filling = Clock::now();
    sqlite3_exec(db, "PRAGMA synchronous = OFF; PRAGMA cache_size = -262144", nullptr, nullptr,
                 nullptr);
    const std::string fill =
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < " +
        std::to_string(kEntries) +
        ") INSERT INTO entries(made_at, service, long_url, short_url) "
        "SELECT 1700000000 + i, 'is.gd', 'https://www.example.com/articles/' || (i * 7919 % "
        "1000003) || '/how-to-keep-a-long-address-short.html?utm_source=news&utm_medium=mail&id=' "
        "|| (i * 104729 % 999983), 'https://is.gd/' || hex(randomblob(3)) FROM n";
    if (sqlite3_exec(db, fill.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    std::printf("filled %d entries in %.1f s\n", kEntries, MillisecondsSince(filling) / 1000);
    const size_t textSize = DumpAsText(db, dump);
    sqlite3_close(db);
    const auto fileSize = std::filesystem::file_size(path);
    std::printf("size an entry: %.0f bytes in the history, %.0f bytes as text (%.2f times)\n",
                static_cast<double>(fileSize) / kEntries, static_cast<double>(textSize) / kEntries,
                static_cast<double>(fileSize) / static_cast<double>(textSize));
    std::fflush(stdout);

    std::string problem;
    auto store = HistoryStore::Open(path, &problem);
    if (!store) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    const std::string needle = "/424242/";
    const auto indexed = Clock::now();
    const size_t found = store->Search(needle, 50, &problem)->size();
    std::printf(
        "search \"%s\", the first 50: %.2f ms through the index (%zu found; aim: under "
        "20 ms)\n",
        needle.c_str(), MillisecondsSince(indexed), found);
    CompareSearch(*store, dump, needle, "a few rows");
    CompareSearch(*store, dump, "is.gd", "every row");
    CompareSearch(*store, dump, "7A", "two characters");
    std::fflush(stdout);

    constexpr int kAdds = 1000;
    std::vector<double> latencies;
    for (int i = 0; i < kAdds; ++i) {
        HistoryEntry entry{0,
                           i,
                           "is.gd",
                           "https://l.example/" + std::to_string(i),
                           "https://is.gd/new" + std::to_string(i),
                           {}};
        const auto adding = Clock::now();
        if (!store->Add(entry, &problem)) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            return 1;
        }
        latencies.push_back(MillisecondsSince(adding));
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("adding one entry: p50 %.3f ms, p99 %.3f ms, worst %.3f ms (aim: p50 under 1 ms)\n",
                latencies[kAdds / 2], latencies[kAdds * 99 / 100], latencies.back());
    store.reset();
    std::filesystem::remove_all(dir);
    return 0;
}
