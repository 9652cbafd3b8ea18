#pragma once

// brevix_holds(text, service, long_url, short_url), an SQL function of the history's
// connections: whether one of the fields holds `text`, as `field LIKE '%text%'` with the text's
// wildcards escaped answers, for a text AsciiSubstring takes. One call a row where LIKE takes
// three, each reading the pattern anew.
struct sqlite3;

namespace brevix::history {

// The SQL that asks it of the entry `e` for the text bound to ?1.
inline constexpr const char* kHoldsTextCall =
    "brevix_holds(?1, e.service, e.long_url, e.short_url)";

// Makes the function known to `db`; SQLite's status.
int AddHoldsText(sqlite3* db);

}  // namespace brevix::history
