// The history database: search by any part of any field, newest first; kept across a restart;
// two writers at once lose nothing; a locked, corrupt or unusable file is a message, never a
// crash.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "HistorySql.h"
#include "HistoryStore.h"
#include "HistoryWriter.h"
#include "TempDir.h"

namespace brevix::history {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> ShortUrls(const std::optional<std::vector<HistoryEntry>>& entries) {
    std::vector<std::string> urls;
    for (const HistoryEntry& entry : entries.value_or(std::vector<HistoryEntry>{})) {
        urls.push_back(entry.shortUrl);
    }
    return urls;
}

class HistoryTest : public testing::Test {
  protected:
    std::unique_ptr<HistoryStore> OpenStore(std::chrono::milliseconds busyWait = 5s) {
        std::string problem;
        auto store = HistoryStore::Open(path_, &problem, busyWait);
        EXPECT_TRUE(store) << problem;
        return store;
    }
    void Add(HistoryStore& store, const std::string& service, const std::string& longUrl,
             const std::string& shortUrl) {
        HistoryEntry entry{0, 1700000000, service, longUrl, shortUrl, {}};
        std::string problem;
        ASSERT_TRUE(store.Add(entry, &problem)) << problem;
        EXPECT_GT(entry.id, 0);
    }
    // Two threads, each with a store of its own as a program has, add 200 entries each.
    void WriteFromTwoPrograms();

    test::TempDir dir_;
    const std::string path_ = (dir_.path() / "data/brevix/history.sqlite").string();
};

// The rows every search below runs over, oldest first.
const HistoryEntry kRows[] = {
    {0, 1700000000, "is.gd", "https://example.com/a/long/path", "https://is.gd/abc", {}},
    {0, 1700000000, "Tern", "https://例子.example/文章?id=100%", "http://t.example/x_1", {}},
    {0, 1700000000, "v.gd", "https://abcXbcd.example/", "https://v.gd/parts", {}},
    {0, 1700000000, "da.gd", "https://other.example/\"quoted\"", "https://da.gd/q", {}},
};

// What each text finds in kRows, newest first: the same whatever the history's schema.
void ExpectFindsTheSame(HistoryStore& store) {
    const struct {
        const char* text;
        std::vector<std::string> found;
    } cases[] = {
        {"",
         {"https://da.gd/q", "https://v.gd/parts", "http://t.example/x_1", "https://is.gd/abc"}},
        {"IS.GD", {"https://is.gd/abc"}},    // a service, case aside
        {"long/pa", {"https://is.gd/abc"}},  // inside a long address
        {"/x_1", {"http://t.example/x_1"}},  // inside a short address
        {"文章", {"http://t.example/x_1"}},  // two characters: below a trigram
        {"例子.ex", {"http://t.example/x_1"}},
        {"100%", {"http://t.example/x_1"}},  // a LIKE wildcard is a character
        {"%", {"http://t.example/x_1"}},
        {"_", {"http://t.example/x_1"}},
        {"\"quoted\"", {"https://da.gd/q"}},  // quotes are no search syntax
        {"d\"", {"https://da.gd/q"}},
        {"abcd", {}},  // its trigrams, abc and bcd, are there, but not together
        {"abcxbcd", {"https://v.gd/parts"}},
        {"example",
         {"https://da.gd/q", "https://v.gd/parts", "http://t.example/x_1", "https://is.gd/abc"}},
        {"') OR 1=1 --", {}},
        {"nowhere", {}},
    };
    for (const auto& c : cases) {
        std::string problem;
        EXPECT_EQ(ShortUrls(store.Search(c.text, 100, &problem)), c.found) << c.text << problem;
        EXPECT_EQ(store.Count(c.text, &problem), static_cast<int64_t>(c.found.size()))
            << c.text << problem;
    }
    EXPECT_EQ(ShortUrls(store.Search("example", 2, nullptr)),
              (std::vector<std::string>{"https://da.gd/q", "https://v.gd/parts"}));
    // Rows are handed out as they are read, until the reader has enough.
    std::vector<std::string> heard;
    EXPECT_TRUE(store.Search(
        ".gd", -1,
        [&heard](const HistoryEntry& entry) {
            heard.push_back(entry.shortUrl);
            return heard.size() < 2;
        },
        nullptr));
    EXPECT_EQ(heard, (std::vector<std::string>{"https://da.gd/q", "https://v.gd/parts"}));
}

TEST_F(HistoryTest, FindsAnyPartOfAnyFieldNewestFirstAcrossARestart) {
    {
        auto store = OpenStore();
        for (const HistoryEntry& row : kRows) {
            Add(*store, row.service, row.longUrl, row.shortUrl);
        }
    }
    auto store = OpenStore();  // the history outlives the program
    ExpectFindsTheSame(*store);

    const std::optional<std::vector<HistoryEntry>> newest = store->Search("", 1, nullptr);
    ASSERT_EQ(newest->size(), 1u);
    EXPECT_EQ(newest->front().service, "da.gd");
    EXPECT_EQ(newest->front().madeAt, 1700000000);
    ASSERT_TRUE(store->Remove(newest->front().id, nullptr));
    EXPECT_EQ(ShortUrls(store->Search("da.gd", 10, nullptr)), std::vector<std::string>{});
    EXPECT_EQ(store->Search("", 10, nullptr)->size(), 3u);
    ASSERT_TRUE(store->Clear(nullptr));
    EXPECT_EQ(store->Search("", 10, nullptr)->size(), 0u);
    EXPECT_EQ(store->Search("example", 10, nullptr)->size(), 0u) << "the index forgets too";
}

// The ids, newest first, of the entries that SQLite's LIKE says hold `text` in the history at
// `path`, read on a connection of its own: what a search must find, however it reads the rows.
std::vector<int64_t> IdsHoldingByLike(const std::string& path, const std::string& text, int limit) {
    std::string pattern = "%";
    for (const char character : text) {
        pattern += character == '%' || character == '_' || character == '\\' ? "\\" : "";
        pattern += character;
    }
    pattern += '%';
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    std::vector<int64_t> ids;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_prepare_v2(db,
                       "SELECT id FROM entries WHERE service LIKE ?1 ESCAPE '\\' OR long_url LIKE "
                       "?1 ESCAPE '\\' OR short_url LIKE ?1 ESCAPE '\\' ORDER BY id DESC LIMIT ?2",
                       -1, &select, nullptr);
    sqlite3_bind_text(select, 1, pattern.data(), static_cast<int>(pattern.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_int(select, 2, limit);
    while (sqlite3_step(select) == SQLITE_ROW) {
        ids.push_back(sqlite3_column_int64(select, 0));
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return ids;
}

// A text most rows hold is read from the index only until its hits are dense, then row by row
// in order: either way the same rows as LIKE, newest first, up to the limit.
TEST_F(HistoryTest, DenseHitsFindWhatLikeFindsInTheSameOrder) {
    constexpr int kRowCount = 6000;
    std::vector<HistoryEntry> rows;
    for (int i = 0; i < kRowCount; ++i) {  // oldest first
        const std::string n = std::to_string(i);
        std::string longUrl = "https://example.com/item/" + n;
        if (i >= 2000 && i % 3 == 0) {
            longUrl = "https://shop.example/50%_off/" + n;  // dense among the newest
        } else if (i % 101 == 0) {
            longUrl = "https://shop.example/50%_OFF/" + n;  // sparse among the oldest
        } else if (i % 7 == 1) {
            longUrl = "https://shop.example/50ab_off/" + n;  // what unescaped wildcards would find
        }
        // An entry whose text is there only behind a NUL, where LIKE stops reading.
        std::string shortUrl = i == 2104 ? std::string("https://is.gd/\0", 15) + "50%_off"
                                         : "https://is.gd/" + std::string(i % 2 ? "É" : "é") + n;
        rows.push_back({0, 1700000000 + i, i % 2 ? "Da.GD" : "is.gd", longUrl, shortUrl, {}});
    }
    {
        auto store = OpenStore();
        std::string problem;
        ASSERT_TRUE(store->AddAll(rows, &problem)) << problem;
    }
    auto store = OpenStore();
    const struct {
        const char* text;
        int limit;
        size_t atLeast;  // hits enough to be dense
    } cases[] = {
        {"is.gd/", -1, 2900},   // every entry, in the short address
        {"is.gd", -1, 3000},    // every second entry, in the service
        {"DA.gd", -1, 3000},    // ASCII case aside
        {"50%_off", -1, 1300},  // dense, then sparse; the wildcards are characters
        {"is.gd/é", -1, 2900},  // a text LIKE answers for: É is not é
        {"DA.gd", 1500, 1500},  // the limit, past where the reading changes
        {"is.gd", 1000, 1000},  // the limit, where it changes
        {"_O", -1, 1300},       // two characters: read in order from the start
    };
    for (const auto& c : cases) {
        std::string problem;
        const std::optional<std::vector<HistoryEntry>> found =
            store->Search(c.text, c.limit, &problem);
        ASSERT_TRUE(found) << c.text << problem;
        std::vector<int64_t> ids;
        for (const HistoryEntry& entry : *found) {
            ids.push_back(entry.id);
            ASSERT_EQ(entry.madeAt, 1700000000 + entry.id - 1) << c.text;
            ASSERT_EQ(entry.longUrl, rows[static_cast<size_t>(entry.id - 1)].longUrl) << c.text;
        }
        const std::vector<int64_t> expected = IdsHoldingByLike(path_, c.text, c.limit);
        EXPECT_GE(expected.size(), c.atLeast) << c.text;
        EXPECT_EQ(ids, expected) << c.text;
        if (c.limit == -1) {
            EXPECT_EQ(store->Count(c.text, &problem), static_cast<int64_t>(ids.size())) << c.text;
        }
    }
}

// A history made by the first schema (a full trigram index) as that version wrote it.
constexpr const char* kFirstSchema = R"(
CREATE TABLE entries(
    id INTEGER PRIMARY KEY,
    made_at INTEGER NOT NULL,
    service TEXT NOT NULL,
    long_url TEXT NOT NULL,
    short_url TEXT NOT NULL);
CREATE VIRTUAL TABLE entries_text USING fts5(
    service, long_url, short_url, content='entries', content_rowid='id', tokenize='trigram');
CREATE TRIGGER entries_added AFTER INSERT ON entries BEGIN
    INSERT INTO entries_text(rowid, service, long_url, short_url)
        VALUES (new.id, new.service, new.long_url, new.short_url);
END;
CREATE TRIGGER entries_removed AFTER DELETE ON entries BEGIN
    INSERT INTO entries_text(entries_text, rowid, service, long_url, short_url)
        VALUES ('delete', old.id, old.service, old.long_url, old.short_url);
END;
PRAGMA user_version = 1;
PRAGMA journal_mode = WAL;
)";

std::string Sql(const std::string& path, const std::string& query) {
    sqlite3* db = nullptr;
    std::string answer;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
        sqlite3_exec(
            db, query.c_str(),
            [](void* into, int, char** values, char**) {
                *static_cast<std::string*>(into) += values[0] != nullptr ? values[0] : "";
                return 0;
            },
            &answer, nullptr);
    }
    sqlite3_close(db);
    return answer;
}

TEST_F(HistoryTest, AnOlderHistoryIsReadAsItIsAndKeptWhenOpenedForWriting) {
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
    std::string fill = kFirstSchema;
    for (const HistoryEntry& row : kRows) {
        fill += "INSERT INTO entries(made_at, service, long_url, short_url) VALUES (1700000000, '" +
                row.service + "', '" + row.longUrl + "', '" + row.shortUrl + "');";
    }
    Sql(path_, fill);
    ASSERT_EQ(Sql(path_, "PRAGMA user_version"), "1");

    std::string problem;
    {
        auto reader = HistoryStore::Open(path_, &problem, 5s, HistoryStore::Access::kReadOnly);
        ASSERT_TRUE(reader) << problem;
        ExpectFindsTheSame(*reader);
    }
    EXPECT_EQ(Sql(path_, "PRAGMA user_version"), "1") << "reading changes nothing";

    auto store = OpenStore();
    EXPECT_EQ(Sql(path_, "PRAGMA user_version"), "3");
    EXPECT_NE(
        Sql(path_, "SELECT sql FROM sqlite_master WHERE name = 'entries_text'").find("detail=none"),
        std::string::npos);
    ExpectFindsTheSame(*store);
    Add(*store, "is.gd", "https://after.example/", "https://is.gd/after");
    EXPECT_EQ(ShortUrls(store->Search("after.ex", 10, nullptr)),
              std::vector<std::string>{"https://is.gd/after"});
    ASSERT_TRUE(store->Remove(store->Search("", 1, nullptr)->front().id, nullptr));
    EXPECT_EQ(store->Search("after.ex", 10, nullptr)->size(), 0u);
}

// The schema before verdicts, as that version wrote it; its entries keep their index.
constexpr const char* kSecondSchema = R"(
CREATE TABLE entries(
    id INTEGER PRIMARY KEY,
    made_at INTEGER NOT NULL,
    service TEXT NOT NULL,
    long_url TEXT NOT NULL,
    short_url TEXT NOT NULL);
CREATE VIRTUAL TABLE entries_text USING fts5(
    service, long_url, short_url, content='entries', content_rowid='id', tokenize='trigram',
    detail=none, columnsize=0);
CREATE TRIGGER entries_added AFTER INSERT ON entries BEGIN
    INSERT INTO entries_text(rowid, service, long_url, short_url)
        VALUES (new.id, new.service, new.long_url, new.short_url);
END;
CREATE TRIGGER entries_removed AFTER DELETE ON entries BEGIN
    INSERT INTO entries_text(entries_text, rowid, service, long_url, short_url)
        VALUES ('delete', old.id, old.service, old.long_url, old.short_url);
END;
INSERT INTO entries(made_at, service, long_url, short_url)
    VALUES (1700000000, 'is.gd', 'https://example.com/a/long/path', 'https://is.gd/abc');
PRAGMA user_version = 2;
PRAGMA journal_mode = WAL;
)";

TEST_F(HistoryTest, AHistoryBeforeVerdictsIsReadAndThenKeepsThem) {
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
    Sql(path_, kSecondSchema);
    std::string problem;
    {
        auto reader = HistoryStore::Open(path_, &problem, 5s, HistoryStore::Access::kReadOnly);
        ASSERT_TRUE(reader) << problem;
        EXPECT_EQ(ShortUrls(reader->Search("long/pa", 10, &problem)),
                  std::vector<std::string>{"https://is.gd/abc"})
            << problem;
    }
    auto store = OpenStore();
    EXPECT_EQ(Sql(path_, "PRAGMA user_version"), "3");
    HistoryEntry verified{0, 1, "is.gd", "https://l.example/", "https://is.gd/v", "已验证"};
    ASSERT_TRUE(store->Add(verified, &problem)) << problem;
    const auto entries = store->Search("is.gd", 10, &problem);
    ASSERT_TRUE(entries) << problem;
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[0].verdict, "已验证");
    EXPECT_EQ((*entries)[1].verdict, "") << "an older entry was never asked";
    EXPECT_EQ((*entries)[1].longUrl, "https://example.com/a/long/path");

    ASSERT_TRUE(store->SetVerdict((*entries)[1].id, "经过中间页", &problem)) << problem;
    EXPECT_EQ(store->Search("long/pa", 1, nullptr)->front().verdict, "经过中间页");
}

TEST_F(HistoryTest, AReadOnlyOpeningReadsAndNeverWrites) {
    {
        auto store = OpenStore();
        Add(*store, "is.gd", "https://example.com/", "https://is.gd/abc");
    }
    std::string problem;
    auto reader = HistoryStore::Open(path_, &problem, 5s, HistoryStore::Access::kReadOnly);
    ASSERT_TRUE(reader) << problem;
    EXPECT_EQ(ShortUrls(reader->Search("example", 10, &problem)),
              std::vector<std::string>{"https://is.gd/abc"});
    HistoryEntry entry{0, 1, "s", "l", "https://s.example/", {}};
    EXPECT_FALSE(reader->Add(entry, &problem));
    EXPECT_EQ(problem, "历史记录未保存：文件无法写入");

    const std::string missing = (dir_.path() / "none/history.sqlite").string();
    EXPECT_FALSE(HistoryStore::Open(missing, &problem, 5s, HistoryStore::Access::kReadOnly));
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "none")) << "nothing is made";
}

TEST_F(HistoryTest, TwoWritersAtOnceLoseNothing) {
    // Into an existing history, and into one that both programs make at the same instant.
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "existing history" : "new history");
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::filesystem::remove(path_ + suffix);
        }
        if (existing) {
            OpenStore().reset();
        }
        WriteFromTwoPrograms();
    }
}

void HistoryTest::WriteFromTwoPrograms() {
    constexpr int kEach = 200;
    std::vector<std::thread> writers;
    std::atomic<int> failed{0};
    for (const char* service : {"window", "cli"}) {
        writers.emplace_back([&, service] {
            std::string problem;
            auto store = HistoryStore::Open(path_, &problem);
            for (int i = 0; i < kEach && store; ++i) {
                HistoryEntry entry{0,
                                   i,
                                   service,
                                   "https://l.example/" + std::to_string(i),
                                   "https://s.example/" + std::to_string(i),
                                   {}};
                failed += store->Add(entry, &problem) ? 0 : 1;
            }
            failed += store ? 0 : 1;
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    EXPECT_EQ(failed.load(), 0);
    auto store = OpenStore();
    EXPECT_EQ(store->Search("", 10 * kEach, nullptr)->size(), 2u * kEach);
    EXPECT_EQ(store->Search("window", 10 * kEach, nullptr)->size(), size_t{kEach});
}

TEST_F(HistoryTest, ALockedCorruptOrUnusableFileIsAMessage) {
    {
        // Another program holds the write lock for longer than this writer waits.
        auto store = OpenStore(100ms);
        auto other = OpenStore();
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        HistoryEntry entry{0, 1, "s", "l", "https://s.example/", {}};
        std::string problem;
        EXPECT_FALSE(store->Add(entry, &problem));
        EXPECT_EQ(problem, "历史记录未保存：文件正被其他程序占用");
        sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        EXPECT_TRUE(store->Add(entry, &problem)) << problem;
    }

    const struct {
        const char* name;
        std::string content;  // written over the database file
        std::string problem;
    } cases[] = {
        {"not a database", std::string(4096, 'x'), "历史记录无法打开：文件已损坏"},
    };
    for (const auto& c : cases) {
        dir_.Write("data/brevix/history.sqlite", c.content);
        std::remove((path_ + "-wal").c_str());
        std::remove((path_ + "-shm").c_str());
        std::string problem;
        EXPECT_FALSE(HistoryStore::Open(path_, &problem)) << c.name;
        EXPECT_EQ(problem, c.problem) << c.name;
    }

    // A file where its folder should be.
    dir_.Write("plain", "a file");
    std::string problem;
    EXPECT_FALSE(HistoryStore::Open((dir_.path() / "plain/history.sqlite").string(), &problem));
    EXPECT_EQ(problem, "历史记录无法打开：文件无法写入");
}

// Where the file should be, something that is no file: refused before it is opened, for
// writing and for reading alike, in the user's words. A pipe has a limit of its own: an open()
// of it would wait for a writer for good.
TEST_F(HistoryTest, APathThatHoldsNoFileIsRefusedBeforeItIsOpened) {
    const std::string pipe = (dir_.path() / "pipe.sqlite").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string device = dir_.Link("/dev/null", "device.sqlite").string();
    const std::string folder = dir_.MakeFolder("folder.sqlite").string();
    const struct {
        std::string path;
        std::string problem;
    } cases[] = {
        {pipe, "历史记录无法打开：不是普通文件（管道、设备或套接字）"},
        {device, "历史记录无法打开：不是普通文件（管道、设备或套接字）"},
        {folder, "历史记录无法打开：路径是文件夹，不是文件"},
    };
    for (const auto& c : cases) {
        for (const auto access :
             {HistoryStore::Access::kReadWrite, HistoryStore::Access::kReadOnly}) {
            SCOPED_TRACE(c.path + (access == HistoryStore::Access::kReadOnly ? " read" : " write"));
            std::string problem;
            auto opening = std::async(std::launch::async, [&] {
                return HistoryStore::Open(c.path, &problem, 5s, access) != nullptr;
            });
            if (opening.wait_for(20s) != std::future_status::ready) {
                ADD_FAILURE() << "the opening waits on the path";
                // A writer lets a reader's open() of the pipe return.
                const int writer = open(c.path.c_str(), O_WRONLY | O_NONBLOCK);
                opening.wait();
                close(writer);
            }
            EXPECT_FALSE(opening.get());
            EXPECT_EQ(problem, c.problem);
        }
    }
}

// SQLite's own (English) words never reach the user: every code it can answer is said in
// Chinese, the ones without a cause of their own by their number.
TEST(HistoryProblems, EverySqliteCodeIsSaidInTheUsersWords) {
    for (int code = SQLITE_ERROR; code <= SQLITE_WARNING; ++code) {
        for (const std::string& problem :
             {OpenProblem(code), ReadingOpenProblem(code), WriteProblem(code), ReadProblem(code),
              OpenProblem(code | (1 << 8))}) {  // an extended code
            EXPECT_EQ(
                std::find_if(problem.begin(), problem.end(),
                             [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }),
                problem.end())
                << code << " " << problem;
        }
    }
    EXPECT_EQ(ReadingOpenProblem(SQLITE_CANTOPEN), "历史记录无法打开：文件无法读取");
    EXPECT_EQ(ReadProblem(SQLITE_IOERR_READ), "历史记录无法读取：文件读写出错");
}

TEST_F(HistoryTest, ANewerSchemaIsLeftAlone) {
    OpenStore().reset();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &raw), SQLITE_OK);
    sqlite3_exec(raw, "PRAGMA user_version = 4", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    std::string problem;
    EXPECT_FALSE(HistoryStore::Open(path_, &problem));
    EXPECT_EQ(problem, "历史记录无法打开：文件来自更新版本的程序");
}

TEST_F(HistoryTest, TheWriterWritesInTheBackgroundAndSaysAProblemOnce) {
    std::vector<std::string> problems;
    {
        HistoryWriter writer(path_,
                             [&](const std::string& problem) { problems.push_back(problem); });
        for (int i = 0; i < 3; ++i) {
            writer.Post(
                {0, i, "svc", "https://l.example/", "https://s.example/" + std::to_string(i), {}});
        }
        writer.Flush();
        EXPECT_EQ(OpenStore()->Search("", 10, nullptr)->size(), 3u);
        writer.Post({0, 9, "svc", "https://l.example/", "https://s.example/last", {}});
    }  // the last one is written before the writer goes
    EXPECT_EQ(OpenStore()->Search("last", 10, nullptr)->size(), 1u);
    EXPECT_TRUE(problems.empty());

    {
        // Emptied on the writer's thread, after what was posted before and before what after.
        HistoryWriter writer(path_,
                             [&](const std::string& problem) { problems.push_back(problem); });
        writer.Post({0, 1, "svc", "https://l.example/", "https://s.example/before", {}});
        std::vector<std::string> cleared;
        writer.Clear([&](const std::string& problem) { cleared.push_back(problem); });
        writer.Post({0, 2, "svc", "https://l.example/", "https://s.example/after", {}});
        writer.Flush();
        EXPECT_EQ(cleared, std::vector<std::string>{""});
    }
    EXPECT_EQ(ShortUrls(OpenStore()->Search("", 10, nullptr)),
              std::vector<std::string>{"https://s.example/after"});
    EXPECT_TRUE(problems.empty());

    dir_.Write("plain", "a file");
    HistoryWriter broken((dir_.path() / "plain/history.sqlite").string(),
                         [&](const std::string& problem) { problems.push_back(problem); });
    for (int i = 0; i < 3; ++i) {
        broken.Post({0, i, "svc", "https://l.example/", "https://s.example/", {}});
    }
    broken.Flush();
    EXPECT_EQ(problems, std::vector<std::string>{"历史记录无法打开：文件无法写入"});
}

TEST_F(HistoryTest, ALockedHistoryIsWaitedForOnceAndHoldsNothingUp) {
    OpenStore().reset();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::vector<std::string> problems;
    std::vector<std::string> cleared;
    const auto start = std::chrono::steady_clock::now();
    {
        HistoryWriter writer(path_,
                             [&](const std::string& problem) { problems.push_back(problem); });
        for (int i = 0; i < 20; ++i) {
            writer.Post(
                {0, i, "svc", "https://l.example/", "https://s.example/" + std::to_string(i), {}});
        }
        writer.Clear([&](const std::string& problem) { cleared.push_back(problem); });
    }
    // A wait of its own for each entry took 100 s here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    EXPECT_EQ(problems, std::vector<std::string>{"历史记录未保存：文件正被其他程序占用"});
    EXPECT_EQ(cleared, std::vector<std::string>{"历史记录未保存：文件正被其他程序占用"});
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // Once the lock is gone, what comes is written, and a new problem would be said again.
    {
        HistoryWriter writer(path_,
                             [&](const std::string& problem) { problems.push_back(problem); });
        writer.Post({0, 1, "svc", "https://l.example/", "https://s.example/later", {}});
    }
    EXPECT_EQ(ShortUrls(OpenStore()->Search("", 100, nullptr)),
              std::vector<std::string>{"https://s.example/later"});
    EXPECT_EQ(problems.size(), 1u);
}

}  // namespace
}  // namespace brevix::history
