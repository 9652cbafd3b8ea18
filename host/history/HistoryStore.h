#pragma once

// The history of short addresses made, kept in SQLite, shared by the window and brevix-cli:
// each may write while the other does (WAL, a wait for the other's lock). A store that
// cannot be used costs the history, never a result: every operation reports a failure as a
// value with a message for the user, and nothing is thrown.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HistoryEntry.h"

struct sqlite3;

namespace brevix::history {

class Statement;

class HistoryStore {
  public:
    // How long a write waits for another program's write before it gives up.
    static constexpr std::chrono::milliseconds kBusyWait{5000};

    // kReadWrite makes the file (with its folder) and brings an older schema up to date;
    // kReadOnly only reads, so a file that cannot be written can still be listed and searched.
    enum class Access { kReadWrite, kReadOnly };

    // Opens the database at `path`, a UTF-8 file system path. Nothing when it cannot be opened
    // or is no history database; `problem` then says why, in the user's words. A folder, a
    // named pipe or a device at `path` is refused before anything opens it. kReadOnly reads a
    // history it cannot write beside (a read-only file system, someone else's folder) as a
    // file nobody changes.
    static std::unique_ptr<HistoryStore> Open(const std::string& path, std::string* problem,
                                              std::chrono::milliseconds busyWait = kBusyWait,
                                              Access access = Access::kReadWrite);

    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // How long the next operations wait for another program's lock.
    void SetBusyWait(std::chrono::milliseconds busyWait);

    // Adds one entry; its id is set. False (and `problem`) when it could not be written.
    [[nodiscard]] bool Add(HistoryEntry& entry, std::string* problem);
    // Adds them all in one transaction, or none of them; their ids are set.
    [[nodiscard]] bool AddAll(std::vector<HistoryEntry>& entries, std::string* problem);

    // Hears one entry found; false stops the search.
    using EntrySink = std::function<bool(const HistoryEntry&)>;

    // Hands `onEntry` the entries whose service, long or short address holds `text` (ASCII case
    // aside), newest first, as they are read, at most `limit` (-1: no limit); every entry for
    // an empty text. False (and `problem`) when the store cannot be read.
    [[nodiscard]] bool Search(const std::string& text, int limit, const EntrySink& onEntry,
                              std::string* problem);
    // The same entries, gathered: for a limit small enough to hold.
    std::optional<std::vector<HistoryEntry>> Search(const std::string& text, int limit,
                                                    std::string* problem);

    // How many entries Search would hand out for `text` without a limit: one COUNT, through
    // the trigram index for a text of three characters or more. Nothing (and `problem`) when
    // the store cannot be read.
    std::optional<int64_t> Count(const std::string& text, std::string* problem);

    [[nodiscard]] bool Remove(int64_t id, std::string* problem);
    [[nodiscard]] bool Clear(std::string* problem);
    // Keeps where the entry's short address was found to lead, anew.
    [[nodiscard]] bool SetVerdict(int64_t id, const std::string& verdict, std::string* problem);

  private:
    explicit HistoryStore(sqlite3* db) : db_(db) {}
    // Opens `name` (a path, or a URI with SQLITE_OPEN_URI) and reads its schema's version into
    // `version`; nothing when that fails, `status` then says why.
    static std::unique_ptr<HistoryStore> OpenReading(const std::string& name, int flags,
                                                     std::chrono::milliseconds busyWait,
                                                     int* version, int* status);
    bool Insert(Statement& insert, HistoryEntry& entry, std::string* problem);

    sqlite3* db_;
    // The file has the verdict column (a file opened only for reading may be older).
    bool keepsVerdicts_ = true;
};

// Where the history lives: $XDG_DATA_HOME/brevix/history.sqlite, else
// ~/.local/share/brevix/history.sqlite. Empty when neither variable is set.
std::string DefaultHistoryPath();

}  // namespace brevix::history
