// The history's search: the entries that hold a text, newest first, handed out as they are
// read, never gathered and sorted. A text of three characters or more asks the trigram index
// which rows may hold it, a lookup in `entries` for each; when nearly every row holds it, those
// lookups cost more than reading the rows in their order, so the search goes on with a plain
// read of the rows older than the last one handed out: the same rows in the same order. A
// shorter text, and the empty one, read the rows in order from the newest.
#include <sqlite3.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AsciiSubstring.h"
#include "HistorySql.h"
#include "HistoryStore.h"
#include "HoldsText.h"

namespace brevix::history {
namespace {

constexpr const char* kColumns =
    "SELECT e.id, e.made_at, e.service, e.long_url, e.short_url, e.verdict";
// The same from a history older than verdicts, read as it is.
constexpr const char* kColumnsBeforeVerdicts =
    "SELECT e.id, e.made_at, e.service, e.long_url, e.short_url, ''";

// The rows that hold every trigram of the text (?2), newest first.
constexpr const char* kThroughIndex =
    " FROM entries_text JOIN entries e ON e.id = entries_text.rowid"
    " WHERE entries_text MATCH ?2";
constexpr const char* kIndexOrder = " ORDER BY entries_text.rowid DESC";
// The rows from id ?4 down, newest first.
constexpr const char* kInOrder = " FROM entries e WHERE e.id <= ?4";
constexpr const char* kRowOrder = " ORDER BY e.id DESC";

// Whether the entry `e` holds the text whose LIKE pattern is ?1: for a text AsciiSubstring
// does not take (brevix_holds answers the same for the others, faster).
constexpr const char* kHoldsTextLike =
    " AND (e.service LIKE ?1 ESCAPE '\\' OR e.long_url LIKE ?1 ESCAPE '\\'"
    " OR e.short_url LIKE ?1 ESCAPE '\\')";

// The index's hits are dense when kDenseWindow of them in a row lie among fewer than
// kDenseSpan ids: a quarter of the rows or more hold the text.
constexpr int64_t kDenseWindow = 1000;
constexpr int64_t kDenseSpan = 4 * kDenseWindow;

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

// Hands the sink the rows of one statement, then perhaps of a second, and counts them against
// the limit. One entry's strings are filled anew for each row, so a row costs no allocation
// once they have grown.
class EntryStream {
  public:
    EntryStream(int limit, const HistoryStore::EntrySink& onEntry)
        : left_(limit), over_(limit == 0), onEntry_(onEntry) {}

    // The last read stopped because the hits were dense.
    bool dense() const { return dense_; }
    // The id of the last entry handed out.
    int64_t lastId() const { return entry_.id; }

    // Reads `select` until its rows or the search are over (the sink has had enough, or the
    // limit is reached), or, `untilDense`, until the hits are dense. SQLITE_DONE, or SQLite's
    // status when reading failed.
    int Read(Statement& select, bool untilDense) {
        if (!select.ok()) {
            return select.status();
        }
        while (!over_) {
            const int status = select.Step();
            if (status != SQLITE_ROW) {
                return status;
            }
            entry_.id = select.Int64(0);
            entry_.madeAt = select.Int64(1);
            entry_.service.assign(select.TextView(2));
            entry_.longUrl.assign(select.TextView(3));
            entry_.shortUrl.assign(select.TextView(4));
            entry_.verdict.assign(select.TextView(5));
            over_ = !onEntry_(entry_) || --left_ == 0;
            if (untilDense && !over_ && HitsAreDense()) {
                dense_ = true;
                break;
            }
        }
        return SQLITE_DONE;
    }

  private:
    // Counts the hit just handed out into the current window of kDenseWindow hits.
    bool HitsAreDense() {
        if (windowHits_ == 0 && windowTop_ == 0) {
            windowTop_ = entry_.id + 1;
        }
        if (++windowHits_ < kDenseWindow) {
            return false;
        }
        if (windowTop_ - entry_.id < kDenseSpan) {
            return true;
        }
        windowTop_ = entry_.id;
        windowHits_ = 0;
        return false;
    }

    int64_t left_;  // below 0: no limit
    bool over_;
    bool dense_ = false;
    int64_t windowTop_ = 0;  // the id just above the current window of hits
    int64_t windowHits_ = 0;
    HistoryEntry entry_;
    const HistoryStore::EntrySink& onEntry_;
};

}  // namespace

bool HistoryStore::Search(const std::string& text, int limit, const EntrySink& onEntry,
                          std::string* problem) {
    const bool asciiText = AsciiSubstring::For(text).has_value();
    const std::string holds = text.empty() ? ""
                              : asciiText  ? std::string(" AND ") + kHoldsTextCall
                                           : kHoldsTextLike;
    const std::string columns = keepsVerdicts_ ? kColumns : kColumnsBeforeVerdicts;
    const auto bindText = [&](Statement& select) {
        if (!text.empty()) {
            select.Bind(1, asciiText ? text : Anywhere(text));
        }
    };
    EntryStream stream(limit, onEntry);
    const bool throughIndex = CharacterCount(text) >= 3;
    // Open until the search ends, so a read in order that follows it sees the same history.
    std::optional<Statement> index;
    int status = SQLITE_DONE;
    int64_t from = std::numeric_limits<int64_t>::max();
    if (throughIndex) {
        index.emplace(db_, (columns + kThroughIndex + holds + kIndexOrder).c_str());
        bindText(*index);
        index->Bind(2, EveryTrigram(text));
        status = stream.Read(*index, true);
        from = stream.lastId() - 1;
    }
    if (status == SQLITE_DONE && (!throughIndex || stream.dense())) {
        Statement inOrder(db_, (columns + kInOrder + holds + kRowOrder).c_str());
        bindText(inOrder);
        inOrder.Bind(4, from);
        status = stream.Read(inOrder, false);
    }
    if (status != SQLITE_DONE) {
        Say(problem, ReadProblem(status));
        return false;
    }
    return true;
}

std::optional<int64_t> HistoryStore::Count(const std::string& text, std::string* problem) {
    const bool asciiText = AsciiSubstring::For(text).has_value();
    const std::string holds = text.empty() ? ""
                              : asciiText  ? std::string(" AND ") + kHoldsTextCall
                                           : kHoldsTextLike;
    const bool throughIndex = CharacterCount(text) >= 3;
    const std::string from = throughIndex ? kThroughIndex : " FROM entries e WHERE 1";
    Statement count(db_, ("SELECT COUNT(*)" + from + holds).c_str());
    if (!text.empty()) {
        count.Bind(1, asciiText ? text : Anywhere(text));
    }
    if (throughIndex) {
        count.Bind(2, EveryTrigram(text));
    }
    const int status = count.Step();
    if (status != SQLITE_ROW) {
        Say(problem, ReadProblem(count.status()));
        return std::nullopt;
    }
    return count.Int64(0);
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

}  // namespace brevix::history
