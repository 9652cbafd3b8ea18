#include "HistoryStore.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "HistoryFile.h"
#include "HistorySql.h"
#include "HoldsText.h"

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

constexpr const char* kInsert =
    "INSERT INTO entries(made_at, service, long_url, short_url, verdict) VALUES (?, ?, ?, ?, ?)";

}  // namespace

std::unique_ptr<HistoryStore> HistoryStore::OpenReading(const std::string& name, int flags,
                                                        std::chrono::milliseconds busyWait,
                                                        int* version, int* status) {
    sqlite3* db = nullptr;
    *status = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    // The handle is the store's from here, even when opening failed.
    std::unique_ptr<HistoryStore> store(new HistoryStore(db));
    if (*status != SQLITE_OK) {
        return nullptr;
    }
    store->SetBusyWait(busyWait);
    *status = AddHoldsText(db);
    if (*status == SQLITE_OK) {
        // The first read: where a file that cannot be read, or a log that cannot be shared,
        // shows.
        *status = UserVersion(db, version);
    }
    if (*status == SQLITE_OK && *version > kSchemaVersion) {
        *status = kNewerSchema;
    }
    return *status == SQLITE_OK ? std::move(store) : nullptr;
}

std::unique_ptr<HistoryStore> HistoryStore::Open(const std::string& path, std::string* problem,
                                                 std::chrono::milliseconds busyWait,
                                                 Access access) {
    // Before any open(): a pipe would block it.
    if (const int kind = FileKind(path); kind != SQLITE_OK) {
        Say(problem, OpenProblem(kind));
        return nullptr;
    }
    const bool writing = access == Access::kReadWrite;
    int found = 0;
    int status = SQLITE_OK;
    if (!writing) {
        // A reader of a WAL history shares the log's index in -shm beside it. Where nothing
        // beside it can be written (a read-only file system, a folder of someone else's), the
        // file is read as one that nobody changes.
        const bool immutable = OnReadOnlyFileSystem(path);
        std::unique_ptr<HistoryStore> store = OpenReading(
            immutable ? ImmutableUri(path) : path,
            SQLITE_OPEN_READONLY | (immutable ? SQLITE_OPEN_URI : 0), busyWait, &found, &status);
        const int primary = status & 0xFF;
        if (!store && !immutable && (primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY) &&
            CannotWriteBeside(path)) {
            store = OpenReading(ImmutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                busyWait, &found, &status);
        }
        if (!store) {
            Say(problem, ReadingOpenProblem(status));
            return nullptr;
        }
        store->keepsVerdicts_ = found >= 3;
        return store;  // an older schema reads the same way
    }
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::unique_ptr<HistoryStore> store =
        OpenReading(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, busyWait, &found, &status);
    if (!store) {
        Say(problem, OpenProblem(status));
        return nullptr;
    }
    sqlite3* db = store->db_;
    // WAL: the window and brevix-cli read and write at once without blocking each other.
    // With WAL, NORMAL loses nothing when a program ends abruptly, and spares a sync a write.
    // Two programs that make a new history at the same instant can meet each other's lock
    // while one switches to WAL, where SQLite does not wait: that is tried again for as long
    // as a write would wait.
    const auto giveUp = std::chrono::steady_clock::now() + busyWait;
    for (;;) {
        status = sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL", nullptr,
                              nullptr, nullptr);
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
