// The history search's text matching on any search text and any fields: the prepared match
// and the SQL function built on it must answer as SQLite's own `field LIKE '%text%'` does.
// Input: TEXT NUL SERVICE NUL LONG NUL SHORT (the fields may hold NUL bytes).
#include <sqlite3.h>

#include <memory>

#include "AsciiSubstring.h"
#include "FuzzSupport.h"
#include "HoldsText.h"

namespace {

using brevix::history::AsciiSubstring;

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// One in-memory database for the whole run, with brevix_holds next to LIKE.
class Oracle {
  public:
    Oracle() {
        sqlite3* db = nullptr;
        BREVIX_FUZZ_CHECK(sqlite3_open(":memory:", &db) == SQLITE_OK);
        db_.reset(db);
        BREVIX_FUZZ_CHECK(brevix::history::AddHoldsText(db) == SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        BREVIX_FUZZ_CHECK(
            sqlite3_prepare_v2(db,
                               "SELECT brevix_holds(?1, ?2, ?3, ?4), ?2 LIKE ?5 ESCAPE '\\' OR "
                               "?3 LIKE ?5 ESCAPE '\\' OR ?4 LIKE ?5 ESCAPE '\\'",
                               -1, &statement, nullptr) == SQLITE_OK);
        statement_.reset(statement);
    }

    // brevix_holds and LIKE on the three fields.
    std::pair<bool, bool> Ask(std::string_view text, const std::vector<std::string_view>& fields) {
        sqlite3_stmt* s = statement_.get();
        sqlite3_reset(s);
        Bind(1, text);
        for (int i = 0; i < 3; ++i) {
            Bind(i + 2, fields[static_cast<size_t>(i) + 1]);
        }
        std::string pattern = "%";
        for (const char c : text) {
            if (c == '%' || c == '_' || c == '\\') {
                pattern += '\\';
            }
            pattern += c;
        }
        pattern += '%';
        Bind(5, pattern);
        BREVIX_FUZZ_CHECK(sqlite3_step(s) == SQLITE_ROW);
        return {sqlite3_column_int(s, 0) != 0, sqlite3_column_int(s, 1) != 0};
    }

  private:
    void Bind(int index, std::string_view text) {
        BREVIX_FUZZ_CHECK(sqlite3_bind_text(statement_.get(), index, text.data(),
                                            static_cast<int>(text.size()),
                                            SQLITE_TRANSIENT) == SQLITE_OK);
    }

    std::unique_ptr<sqlite3, CloseDb> db_;
    std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement_;
};

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The plain reading: the field up to its first NUL, both in lower case, searched.
bool PlainFind(std::string_view text, std::string_view field) {
    field = field.substr(0, field.find('\0'));
    std::string lowered(field);
    std::string needle(text);
    for (char& c : lowered) {
        c = Lower(c);
    }
    for (char& c : needle) {
        c = Lower(c);
    }
    return lowered.find(needle) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string_view> parts =
        brevix::fuzz::Parts(brevix::fuzz::AsText(data, size), 4);
    const std::string_view text = parts[0];
    const std::optional<AsciiSubstring> needle = AsciiSubstring::For(text);
    bool ascii = !text.empty();
    for (const char c : text) {
        ascii = ascii && c != '\0' && static_cast<unsigned char>(c) < 0x80;
    }
    BREVIX_FUZZ_CHECK(needle.has_value() == ascii);
    if (!needle) {
        return 0;
    }
    bool anyField = false;
    for (size_t i = 1; i < parts.size(); ++i) {
        const bool found = needle->FoundIn(parts[i]);
        BREVIX_FUZZ_CHECK(found == PlainFind(text, parts[i]));
        anyField = anyField || found;
    }
    static Oracle oracle;
    const auto [holds, like] = oracle.Ask(text, parts);
    BREVIX_FUZZ_CHECK(holds == anyField);
    BREVIX_FUZZ_CHECK(holds == like);
    return 0;
}
