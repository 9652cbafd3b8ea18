#include "HistoryStore.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "HistorySql.h"

namespace brevix::history {
namespace {

// The schema this code writes; a newer file is left alone.
constexpr int kSchemaVersion = 1;

constexpr const char* kSchema = R"(
BEGIN IMMEDIATE;
CREATE TABLE IF NOT EXISTS entries(
    id INTEGER PRIMARY KEY,
    made_at INTEGER NOT NULL,
    service TEXT NOT NULL,
    long_url TEXT NOT NULL,
    short_url TEXT NOT NULL);
-- Substring search by trigrams: an index, not a scan, however long the history grows.
CREATE VIRTUAL TABLE IF NOT EXISTS entries_text USING fts5(
    service, long_url, short_url, content='entries', content_rowid='id', tokenize='trigram');
CREATE TRIGGER IF NOT EXISTS entries_added AFTER INSERT ON entries BEGIN
    INSERT INTO entries_text(rowid, service, long_url, short_url)
        VALUES (new.id, new.service, new.long_url, new.short_url);
END;
CREATE TRIGGER IF NOT EXISTS entries_removed AFTER DELETE ON entries BEGIN
    INSERT INTO entries_text(entries_text, rowid, service, long_url, short_url)
        VALUES ('delete', old.id, old.service, old.long_url, old.short_url);
END;
PRAGMA user_version = 1;
COMMIT;
)";

constexpr const char* kColumns = "e.id, e.made_at, e.service, e.long_url, e.short_url";

void Say(std::string* problem, std::string text) {
    if (problem != nullptr) {
        *problem = std::move(text);
    }
}

// Characters, not bytes: trigrams need three of them.
size_t CharacterCount(const std::string& text) {
    size_t count = 0;
    for (const char byte : text) {
        count += (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U ? 1 : 0;
    }
    return count;
}

// `text` as one FTS5 phrase: quoted, its quotes doubled, so no character of it is syntax.
std::string Phrase(const std::string& text) {
    std::string phrase = "\"";
    for (const char character : text) {
        phrase += character;
        if (character == '"') {
            phrase += '"';
        }
    }
    return phrase + "\"";
}

// `text` inside a LIKE pattern that matches it anywhere, its wildcards escaped with "\".
std::string Anywhere(const std::string& text) {
    std::string pattern = "%";
    for (const char character : text) {
        if (character == '%' || character == '_' || character == '\\') {
            pattern += '\\';
        }
        pattern += character;
    }
    return pattern + "%";
}

}  // namespace

std::unique_ptr<HistoryStore> HistoryStore::Open(const std::string& path, std::string* problem,
                                                 std::chrono::milliseconds busyWait) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(
        path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
        nullptr);
    // The handle is the store's from here, even when opening failed.
    std::unique_ptr<HistoryStore> store(new HistoryStore(db));
    if (opened != SQLITE_OK) {
        Say(problem, OpenProblem(opened));
        return nullptr;
    }
    sqlite3_busy_timeout(db, static_cast<int>(busyWait.count()));
    Statement version(db, "PRAGMA user_version");
    if (!version.ok() || version.Step() != SQLITE_ROW) {
        Say(problem, OpenProblem(version.status()));
        return nullptr;
    }
    const int found = version.Int(0);
    version.Reset();
    if (found > kSchemaVersion) {
        Say(problem, OpenProblem(kNewerSchema));
        return nullptr;
    }
    // WAL: the window and brevix-cli read and write at once without blocking each other.
    // With WAL, NORMAL loses nothing when a program ends abruptly, and spares a sync a write.
    // Two programs that make a new history at the same instant can meet each other's lock
    // while one switches to WAL, where SQLite does not wait: that is tried again for as long
    // as a write would wait.
    const auto giveUp = std::chrono::steady_clock::now() + busyWait;
    for (;;) {
        int status = sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL",
                                  nullptr, nullptr, nullptr);
        if (status == SQLITE_OK && found < kSchemaVersion) {
            status = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
        }
        if (status == SQLITE_OK) {
            return store;
        }
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        const bool locked = status == SQLITE_BUSY || status == SQLITE_LOCKED;
        if (!locked || std::chrono::steady_clock::now() >= giveUp) {
            Say(problem, OpenProblem(status));
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

HistoryStore::~HistoryStore() {
    sqlite3_close_v2(db_);
}

bool HistoryStore::Add(HistoryEntry& entry, std::string* problem) {
    Statement insert(db_,
                     "INSERT INTO entries(made_at, service, long_url, short_url) "
                     "VALUES (?, ?, ?, ?)");
    insert.Bind(1, entry.madeAt);
    insert.Bind(2, entry.service);
    insert.Bind(3, entry.longUrl);
    insert.Bind(4, entry.shortUrl);
    if (!insert.ok() || insert.Step() != SQLITE_DONE) {
        Say(problem, WriteProblem(insert.status()));
        return false;
    }
    entry.id = sqlite3_last_insert_rowid(db_);
    return true;
}

std::optional<std::vector<HistoryEntry>> HistoryStore::Search(const std::string& text, int limit,
                                                              std::string* problem) {
    std::string sql = std::string("SELECT ") + kColumns;
    std::string argument;
    if (text.empty()) {
        sql += " FROM entries e";
    } else if (CharacterCount(text) >= 3) {
        sql +=
            " FROM entries_text JOIN entries e ON e.id = entries_text.rowid"
            " WHERE entries_text MATCH ?";
        argument = Phrase(text);
    } else {
        // Shorter than a trigram: a scan, over texts this short that is quick anyway.
        sql +=
            " FROM entries e WHERE e.service LIKE ?1 ESCAPE '\\'"
            " OR e.long_url LIKE ?1 ESCAPE '\\' OR e.short_url LIKE ?1 ESCAPE '\\'";
        argument = Anywhere(text);
    }
    sql += " ORDER BY e.id DESC LIMIT ?";
    Statement select(db_, sql.c_str());
    int next = 1;
    if (!text.empty()) {
        select.Bind(next++, argument);
    }
    select.Bind(next, static_cast<int64_t>(limit));
    std::vector<HistoryEntry> entries;
    int status = select.ok() ? select.Step() : select.status();
    for (; status == SQLITE_ROW; status = select.Step()) {
        entries.push_back(
            {select.Int64(0), select.Int64(1), select.Text(2), select.Text(3), select.Text(4)});
    }
    if (status != SQLITE_DONE) {
        Say(problem, ReadProblem(status));
        return std::nullopt;
    }
    return entries;
}

bool HistoryStore::Remove(int64_t id, std::string* problem) {
    Statement remove(db_, "DELETE FROM entries WHERE id = ?");
    remove.Bind(1, id);
    if (!remove.ok() || remove.Step() != SQLITE_DONE) {
        Say(problem, WriteProblem(remove.status()));
        return false;
    }
    return true;
}

bool HistoryStore::Clear(std::string* problem) {
    Statement clear(db_, "DELETE FROM entries");
    if (!clear.ok() || clear.Step() != SQLITE_DONE) {
        Say(problem, WriteProblem(clear.status()));
        return false;
    }
    return true;
}

std::string DefaultHistoryPath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && *dataHome == '/') {
        return std::string(dataHome) + "/brevix/history.sqlite";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        return std::string(home) + "/.local/share/brevix/history.sqlite";
    }
    return {};
}

}  // namespace brevix::history
