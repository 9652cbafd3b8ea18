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
constexpr int kSchemaVersion = 3;

constexpr const char* kEntries = R"(
CREATE TABLE IF NOT EXISTS entries(
    id INTEGER PRIMARY KEY,
    made_at INTEGER NOT NULL,
    service TEXT NOT NULL,
    long_url TEXT NOT NULL,
    short_url TEXT NOT NULL,
    verdict TEXT NOT NULL DEFAULT '');
)";

// Version 3 keeps where each short address was found to lead.
constexpr const char* kAddVerdict =
    "ALTER TABLE entries ADD COLUMN verdict TEXT NOT NULL DEFAULT '';";

// Substring search by trigrams: an index, not a scan, however long the history grows. It keeps
// only which rows hold a trigram (detail=none, no column sizes) and reads the texts from
// `entries`: a third of the size of the full index. A search asks for rows holding every
// trigram of the text, and the rows themselves then say whether they hold the text.
constexpr const char* kIndex = R"(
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
)";

// Version 1 kept a full trigram index (every position of every trigram), five times the size
// of the texts: it is made anew from the entries.
constexpr const char* kDropIndex = R"(
DROP TRIGGER IF EXISTS entries_added;
DROP TRIGGER IF EXISTS entries_removed;
DROP TABLE IF EXISTS entries_text;
)";

int UserVersion(sqlite3* db, int* version) {
    Statement read(db, "PRAGMA user_version");
    if (!read.ok() || read.Step() != SQLITE_ROW) {
        return read.status();
    }
    *version = read.Int(0);
    return SQLITE_OK;
}

// Brings the file up to this schema in one transaction, unless another program just did.
int Upgrade(sqlite3* db) {
    int status = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    int found = 0;
    if (status == SQLITE_OK) {
        status = UserVersion(db, &found);
    }
    if (status == SQLITE_OK && found < kSchemaVersion) {
        std::string sql = kEntries;
        if (found < 2) {
            sql += std::string(kDropIndex) + kIndex;
        }
        if (found == 1) {
            sql += "INSERT INTO entries_text(entries_text) VALUES ('rebuild');";
        }
        if (found != 0) {
            sql += kAddVerdict;
        }
        sql += "PRAGMA user_version = " + std::to_string(kSchemaVersion);
        status = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    if (status == SQLITE_OK) {
        status = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    if (status != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return status;
}

constexpr const char* kColumns = "e.id, e.made_at, e.service, e.long_url, e.short_url, e.verdict";
// The same from a history older than verdicts, read as it is.
constexpr const char* kColumnsBeforeVerdicts =
    "e.id, e.made_at, e.service, e.long_url, e.short_url, ''";

constexpr const char* kInsert =
    "INSERT INTO entries(made_at, service, long_url, short_url, verdict) VALUES (?, ?, ?, ?, ?)";

// Whether the entry `e` holds the text whose LIKE pattern is ?1.
constexpr const char* kHoldsText =
    "e.service LIKE ?1 ESCAPE '\\' OR e.long_url LIKE ?1 ESCAPE '\\'"
    " OR e.short_url LIKE ?1 ESCAPE '\\'";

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

// Every trigram of `text` (3 characters or more) as an FTS5 query that asks for all of them,
// each quoted, its quotes doubled, so no character of it is syntax.
std::string EveryTrigram(const std::string& text) {
    std::vector<size_t> starts;  // where each character begins
    for (size_t at = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0U) != 0x80U) {
            starts.push_back(at);
        }
    }
    starts.push_back(text.size());
    std::string query;
    for (size_t first = 0; first + 3 < starts.size(); ++first) {
        query += query.empty() ? "\"" : " AND \"";
        for (size_t at = starts[first]; at < starts[first + 3]; ++at) {
            query += text[at];
            if (text[at] == '"') {
                query += '"';
            }
        }
        query += '"';
    }
    return query;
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
                                                 std::chrono::milliseconds busyWait,
                                                 Access access) {
    const bool writing = access == Access::kReadWrite;
    if (writing) {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    }
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(
        path.c_str(), &db,
        (writing ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) |
            SQLITE_OPEN_FULLMUTEX,
        nullptr);
    // The handle is the store's from here, even when opening failed.
    std::unique_ptr<HistoryStore> store(new HistoryStore(db));
    if (opened != SQLITE_OK) {
        Say(problem, OpenProblem(opened));
        return nullptr;
    }
    store->SetBusyWait(busyWait);
    int found = 0;
    const int read = UserVersion(db, &found);
    if (read != SQLITE_OK) {
        Say(problem, OpenProblem(read));
        return nullptr;
    }
    if (found > kSchemaVersion) {
        Say(problem, OpenProblem(kNewerSchema));
        return nullptr;
    }
    if (!writing) {
        store->keepsVerdicts_ = found >= 3;
        return store;  // an older schema reads the same way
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
            status = Upgrade(db);
        }
        if (status == SQLITE_OK) {
            return store;
        }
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

void HistoryStore::SetBusyWait(std::chrono::milliseconds busyWait) {
    sqlite3_busy_timeout(db_, static_cast<int>(busyWait.count()));
}

bool HistoryStore::Add(HistoryEntry& entry, std::string* problem) {
    Statement insert(db_, kInsert);
    return Insert(insert, entry, problem);
}

bool HistoryStore::AddAll(std::vector<HistoryEntry>& entries, std::string* problem) {
    const int began = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (began != SQLITE_OK) {
        Say(problem, WriteProblem(began));
        return false;
    }
    Statement insert(db_, kInsert);
    bool written = true;
    for (HistoryEntry& entry : entries) {
        written = written && Insert(insert, entry, problem);
        insert.Reset();
    }
    const int committed =
        written ? sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) : SQLITE_ABORT;
    if (committed == SQLITE_OK) {
        return true;
    }
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (written) {
        Say(problem, WriteProblem(committed));
    }
    for (HistoryEntry& entry : entries) {
        entry.id = 0;
    }
    return false;
}

bool HistoryStore::Insert(Statement& insert, HistoryEntry& entry, std::string* problem) {
    insert.Bind(1, entry.madeAt);
    insert.Bind(2, entry.service);
    insert.Bind(3, entry.longUrl);
    insert.Bind(4, entry.shortUrl);
    insert.Bind(5, entry.verdict);
    if (!insert.ok() || insert.Step() != SQLITE_DONE) {
        Say(problem, WriteProblem(insert.status()));
        return false;
    }
    entry.id = sqlite3_last_insert_rowid(db_);
    return true;
}

bool HistoryStore::Search(const std::string& text, int limit, const EntrySink& onEntry,
                          std::string* problem) {
    // Each form reads in the order of a rowid, newest first: rows go out as they are found,
    // never gathered and sorted.
    std::string sql = std::string("SELECT ") + (keepsVerdicts_ ? kColumns : kColumnsBeforeVerdicts);
    if (text.empty()) {
        sql += " FROM entries e ORDER BY e.id DESC";
    } else if (CharacterCount(text) >= 3) {
        sql +=
            " FROM entries_text JOIN entries e ON e.id = entries_text.rowid"
            " WHERE entries_text MATCH ?2 AND (";
        sql += kHoldsText;
        sql += ") ORDER BY entries_text.rowid DESC";
    } else {
        // Shorter than a trigram: a scan, stopped by the limit.
        sql += std::string(" FROM entries e WHERE ") + kHoldsText + " ORDER BY e.id DESC";
    }
    sql += " LIMIT ?3";
    Statement select(db_, sql.c_str());
    if (!text.empty()) {
        select.Bind(1, Anywhere(text));
    }
    if (CharacterCount(text) >= 3) {
        select.Bind(2, EveryTrigram(text));
    }
    select.Bind(3, static_cast<int64_t>(limit));
    int status = select.ok() ? select.Step() : select.status();
    for (; status == SQLITE_ROW; status = select.Step()) {
        if (!onEntry({select.Int64(0), select.Int64(1), select.Text(2), select.Text(3),
                      select.Text(4), select.Text(5)})) {
            return true;
        }
    }
    if (status != SQLITE_DONE) {
        Say(problem, ReadProblem(status));
        return false;
    }
    return true;
}

std::optional<std::vector<HistoryEntry>> HistoryStore::Search(const std::string& text, int limit,
                                                              std::string* problem) {
    std::vector<HistoryEntry> entries;
    const bool read = Search(
        text, limit,
        [&entries](const HistoryEntry& entry) {
            entries.push_back(entry);
            return true;
        },
        problem);
    return read ? std::optional(std::move(entries)) : std::nullopt;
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

bool HistoryStore::SetVerdict(int64_t id, const std::string& verdict, std::string* problem) {
    Statement update(db_, "UPDATE entries SET verdict = ? WHERE id = ?");
    update.Bind(1, verdict);
    update.Bind(2, id);
    if (!update.ok() || update.Step() != SQLITE_DONE) {
        Say(problem, WriteProblem(update.status()));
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
