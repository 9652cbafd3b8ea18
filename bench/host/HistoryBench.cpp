// The history with 1,000,000 entries: a substring of a long address found through the trigram
// index beside a plain LIKE scan of the same table (aim: under 20 ms), and adding one entry
// (aim: under 1 ms; the window adds on a thread of its own all the same).
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "HistoryStore.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main() {
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path dir =
        std::filesystem::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") /
        "brevix-history-bench";
    std::filesystem::remove_all(dir);
    const std::string path = (dir / "history.sqlite").string();
    constexpr int kEntries = 1'000'000;
    {
        std::string problem;
        if (!brevix::history::HistoryStore::Open(path, &problem)) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            return 1;
        }
    }
    // Filled in one statement straight through SQLite: the figures are about searching.
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const auto filling = Clock::now();
    sqlite3_exec(db, "PRAGMA synchronous = OFF; PRAGMA cache_size = -262144", nullptr, nullptr,
                 nullptr);
    const std::string fill =
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < " +
        std::to_string(kEntries) +
        ") INSERT INTO entries(made_at, service, long_url, short_url) "
        "SELECT i, 'is.gd', 'https://www.example.com/articles/' || (i * 7919 % 1000003) || "
        "'/read', 'https://is.gd/' || i FROM n";
    if (sqlite3_exec(db, fill.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    std::printf("filled %d entries in %.1f s\n", kEntries, MillisecondsSince(filling) / 1000);
    std::fflush(stdout);

    std::string problem;
    auto store = brevix::history::HistoryStore::Open(path, &problem);
    const std::string needle = "/424242/";
    const auto indexed = Clock::now();
    const size_t found = store->Search(needle, 50, &problem)->size();
    const double indexedMs = MillisecondsSince(indexed);

    const auto scanned = Clock::now();
    sqlite3_stmt* like = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM entries WHERE long_url LIKE '%/424242/%'", -1,
                       &like, nullptr);
    sqlite3_step(like);
    const int scanFound = sqlite3_column_int(like, 0);
    sqlite3_finalize(like);
    const double scannedMs = MillisecondsSince(scanned);
    std::printf(
        "search \"%s\": %.2f ms through the index (%zu found; aim: under 20 ms), "
        "%.2f ms as a LIKE scan (%d found)\n",
        needle.c_str(), indexedMs, found, scannedMs, scanFound);

    constexpr int kAdds = 200;
    const auto adding = Clock::now();
    for (int i = 0; i < kAdds; ++i) {
        brevix::history::HistoryEntry entry{0, i, "is.gd", "https://l.example/" + std::to_string(i),
                                            "https://is.gd/new" + std::to_string(i)};
        if (!store->Add(entry, &problem)) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            return 1;
        }
    }
    std::printf("adding one entry: %.3f ms (aim: under 1 ms)\n", MillisecondsSince(adding) / kAdds);
    sqlite3_close(db);
    store.reset();
    std::filesystem::remove_all(dir);
    return 0;
}
