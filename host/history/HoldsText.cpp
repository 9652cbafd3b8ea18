#include "HoldsText.h"

#include <sqlite3.h>

#include <memory>
#include <string_view>

#include "AsciiSubstring.h"

namespace brevix::history {
namespace {

std::string_view TextOf(sqlite3_value* value) {
    const auto* text = sqlite3_value_text(value);
    const int size = sqlite3_value_bytes(value);
    return text == nullptr
               ? std::string_view()
               : std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
}

void DeleteNeedle(void* needle) {
    std::unique_ptr<AsciiSubstring>(static_cast<AsciiSubstring*>(needle));
}

// The text is a bound parameter, the same for every row: it is prepared once and kept by
// SQLite beside the statement.
const AsciiSubstring* NeedleOf(sqlite3_context* context, sqlite3_value* text) {
    if (const auto* kept = static_cast<const AsciiSubstring*>(sqlite3_get_auxdata(context, 0))) {
        return kept;
    }
    std::optional<AsciiSubstring> made = AsciiSubstring::For(TextOf(text));
    if (!made) {
        return nullptr;
    }
    // SQLite owns it from here, and deletes it at once when it cannot keep it.
    sqlite3_set_auxdata(context, 0, std::make_unique<AsciiSubstring>(std::move(*made)).release(),
                        DeleteNeedle);
    return static_cast<const AsciiSubstring*>(sqlite3_get_auxdata(context, 0));
}

void HoldsText(sqlite3_context* context, int count, sqlite3_value** values) {
    const AsciiSubstring* needle = count == 4 ? NeedleOf(context, values[0]) : nullptr;
    if (needle == nullptr) {
        sqlite3_result_error(context, "brevix_holds: a text of ASCII characters", -1);
        return;
    }
    const bool held = needle->FoundIn(TextOf(values[1])) || needle->FoundIn(TextOf(values[2])) ||
                      needle->FoundIn(TextOf(values[3]));
    sqlite3_result_int(context, held ? 1 : 0);
}

}  // namespace

int AddHoldsText(sqlite3* db) {
    return sqlite3_create_function_v2(db, "brevix_holds", 4,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                                      nullptr, HoldsText, nullptr, nullptr, nullptr);
}

}  // namespace brevix::history
