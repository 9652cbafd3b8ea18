#pragma once

// The few pieces of SQLite the history uses: a prepared statement that finalises itself, and
// the user's words for what went wrong.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace brevix::history {

// Not SQLite codes: the file was written by a newer Brevix; the path is a folder; the path
// is a named pipe, a device or a socket.
inline constexpr int kNewerSchema = -1;
inline constexpr int kIsFolder = -2;
inline constexpr int kNotRegularFile = -3;

// "历史记录无法打开：…", "历史记录未保存：…", "历史记录无法读取：…" with the reason of `status`.
std::string OpenProblem(int status);
// "历史记录无法打开：…" for an opening that only reads: what it lacks is read access.
std::string ReadingOpenProblem(int status);
std::string WriteProblem(int status);
std::string ReadProblem(int status);
// Whether such a problem says that another program holds the file.
bool IsLockProblem(const std::string& problem);

// Hands the caller a problem when it asked for one.
inline void Say(std::string* problem, std::string text) {
    if (problem != nullptr) {
        *problem = std::move(text);
    }
}

class Statement {
  public:
    Statement(sqlite3* db, const char* sql) {
        status_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return status_ == SQLITE_OK || status_ == SQLITE_ROW; }
    // The last status: of preparing, binding or stepping.
    int status() const { return status_; }

    // Values travel as parameters, never as SQL text.
    void Bind(int index, int64_t value) { Keep(sqlite3_bind_int64(statement_, index, value)); }
    void Bind(int index, const std::string& value) {
        Keep(sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()),
                               SQLITE_TRANSIENT));
    }
    int Step() {
        if (!ok()) {
            return status_;
        }
        const int stepped = sqlite3_step(statement_);
        status_ = stepped == SQLITE_DONE ? SQLITE_OK : stepped;
        return stepped;
    }
    void Reset() { sqlite3_reset(statement_); }

    int Int(int column) const { return sqlite3_column_int(statement_, column); }
    int64_t Int64(int column) const { return sqlite3_column_int64(statement_, column); }
    // A text column as SQLite holds it: good until the next step. One read of the column.
    std::string_view TextView(int column) const {
        const auto* text = sqlite3_column_text(statement_, column);
        const int size = sqlite3_column_bytes(statement_, column);
        return text == nullptr ? std::string_view()
                               : std::string_view(reinterpret_cast<const char*>(text),
                                                  static_cast<size_t>(size));
    }
    std::string Text(int column) const { return std::string(TextView(column)); }

  private:
    void Keep(int status) {
        if (ok() && status != SQLITE_OK) {
            status_ = status;
        }
    }

    sqlite3_stmt* statement_ = nullptr;
    int status_ = SQLITE_OK;
};

}  // namespace brevix::history
