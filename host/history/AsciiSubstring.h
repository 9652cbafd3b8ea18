#pragma once

// A search text of ASCII characters looked for in the history's fields the way SQLite's
// `field LIKE '%text%'` looks for it, prepared once where LIKE reads its pattern anew for each
// field: ASCII letters in either case, every other byte as it is, and a field read only up to
// its first NUL byte, as LIKE reads it. Other bytes in a field never belong to a match of ASCII
// characters (in UTF-8, and in what LIKE makes of broken UTF-8 alike), so the answers are
// LIKE's.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace brevix::history {

class AsciiSubstring {
  public:
    // Nothing for an empty text or one with a NUL or a byte above 127: LIKE itself answers
    // for those.
    static std::optional<AsciiSubstring> For(std::string_view text);

    bool FoundIn(std::string_view field) const;

  private:
    explicit AsciiSubstring(std::string lowered) : lowered_(std::move(lowered)) {}

    std::string lowered_;  // the text with A-Z as a-z
};

}  // namespace brevix::history
