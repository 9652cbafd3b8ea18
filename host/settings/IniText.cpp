/*
 * Finds where the keys and sections of an INI text lie and edits single values in place. Parse
 * walks the text with ReadLine and records byte offsets into text_ in entries_ and sections_;
 * RawValue looks a key up there, and Set splices the text at those offsets. An edit makes the
 * offsets stale, so Set parses again before it returns, and also right after closing an open last
 * line. Key names are kept unescaped with their section in front, so a lookup compares plain
 * strings.
 */
#include "IniText.h"

#include <algorithm>
#include <cstdint>

namespace brevix::settings {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Line breaks count as space here, which is how ReadLine steps over blank lines and over the break
// that ended the line before.
bool IsLineSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The characters at which ReadLine has to decide something; it passes over the others in one run.
bool IsSpecial(char c) {
    return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
}

std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// Folds ASCII letters only; texts of different lengths are never equal.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return (x >= 'A' && x <= 'Z' ? x | 0x20 : x) == (y >= 'A' && y <= 'Z' ? y | 0x20 : y);
    });
}

// One logical line as QSettings finds it: leading spaces and blank lines skipped, comments
// (';') skipped, quotes and backslashes carrying the line over line breaks.
struct LogicalLine {
    size_t begin = 0;
    size_t end = 0;
    size_t equals = std::string_view::npos;  // the first '=' outside quotes
    // Where the line runs to the end of the text: still inside quotes, or ending in a
    // backslash that escapes nothing. Whatever is added after it would become part of it.
    bool openQuote = false;
    bool danglingEscape = false;
};

// Reads one line from `position` and moves `position` to where it stopped. False means that
// nothing but space and comments was left. The caller reuses `line`, so its fields are set anew on
// each call.
bool ReadLine(std::string_view data, size_t& position, LogicalLine& line) {
    bool inQuotes = false;
    line.equals = std::string_view::npos;
    line.danglingEscape = false;
    size_t start = position;
    while (start < data.size() && IsLineSpace(data[start])) {
        ++start;
    }
    size_t i = start;
    while (i < data.size()) {
        while (i < data.size() && !IsSpecial(data[i])) {
            ++i;
        }
        if (i == data.size()) {
            break;
        }
        const char c = data[i++];
        if (c == '=') {
            if (!inQuotes && line.equals == std::string_view::npos) {
                line.equals = i - 1;
            }
        } else if (c == '\n' || c == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                // The line break stays unread and outside the line; the next call skips it as
                // leading space.
                --i;
                break;
            }
        } else if (c == '\\') {
            line.danglingEscape = i == data.size();
            if (i < data.size()) {
                // The escaped character is stepped over unseen, so an escaped quote does not
                // toggle inQuotes and an escaped line break does not end the line.
                const char escaped = data[i++];
                if (i < data.size() && ((escaped == '\n' && data[i] == '\r') ||
                                        (escaped == '\r' && data[i] == '\n'))) {
                    ++i;
                }
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (i == start + 1) {  // ';' opening the line: a comment
            while (i < data.size() && data[i] != '\n' && data[i] != '\r') {
                ++i;
            }
            while (i < data.size() && IsLineSpace(data[i])) {
                ++i;
            }
            start = i;
        } else if (!inQuotes) {  // ';' after something: the rest is a comment
            // Stops on the ';' itself, so the line ends before it and the next call meets it as a
            // first character and skips the comment. In `n=5 ;c` the line is `n=5 ` with its
            // trailing space.
            --i;
            break;
        }
    }
    position = i;
    line.begin = start;
    line.end = i;
    line.openQuote = inQuotes && i == data.size();
    return i > start;
}

// One unit has 16 bits, so three bytes are enough: 0x4E2D gives E4 B8 AD. Surrogates are replaced
// one by one, even when two escapes in a row form a pair, because half a pair has no UTF-8 form.
void AppendUnit(std::string& into, uint16_t unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) {
        unit = 0xFFFD;
    }
    if (unit < 0x80) {
        into += static_cast<char>(unit);
    } else if (unit < 0x800) {
        into += static_cast<char>(0xC0 | (unit >> 6));
        into += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        into += static_cast<char>(0xE0 | (unit >> 12));
        into += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        into += static_cast<char>(0x80 | (unit & 0x3F));
    }
}

// QSettings' key names: '\' stands for '/', "%XX" and "%UXXXX" for one character.
std::string UnescapedKey(std::string_view key) {
    std::string result;
    size_t i = 0;
    while (i < key.size()) {
        if (key[i] == '\\') {
            result += '/';
            ++i;
            continue;
        }
        if (key[i] != '%' || i + 1 == key.size()) {
            result += key[i++];
            continue;
        }
        const bool wide = key[i + 1] == 'U';
        const size_t digitsAt = i + (wide ? 2 : 1);
        const size_t digits = wide ? 4 : 2;
        uint16_t unit = 0;
        // An escape cut short by the end of the key, like one with a bad digit, is no escape: its
        // '%' is kept and reading goes on with the character after it. "%4" stays "%4", while
        // "%20" becomes a space.
        bool ok = digitsAt + digits <= key.size();
        for (size_t d = 0; ok && d < digits; ++d) {
            const char c = key[digitsAt + d];
            const int value = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            ok = value >= 0;
            unit = static_cast<uint16_t>(unit * 16 + std::max(value, 0));
        }
        if (!ok) {
            result += '%';
            ++i;
            continue;
        }
        AppendUnit(result, unit);
        i = digitsAt + digits;
    }
    return result;
}

// The slash is part of the name, ready to be put before a key: `[net]` gives "net/". `[General]`
// in any letter case gives the empty name, and `[%General]` gives "General/", which tells a
// section of that name from the default one.
std::string SectionName(std::string_view header) {
    const std::string_view name = Trimmed(header);
    if (EqualsIgnoringCase(name, "general")) {
        return {};
    }
    if (EqualsIgnoringCase(name, "%general")) {
        return std::string(name.substr(1)) + "/";
    }
    return UnescapedKey(name) + "/";
}

}  // namespace

IniText::IniText(std::string text) : text_(std::move(text)) {
    Parse();
}

void IniText::Parse() {
    entries_.clear();
    closing_.clear();
    sections_ = {{{}, 0}};
    malformed_ = false;
    const std::string_view data = text_;
    // A byte order mark left in would become part of the first key, or hide a '[' that opens the
    // text.
    size_t position = data.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    sections_.back().end = position;
    LogicalLine line;
    while (ReadLine(data, position, line)) {
        const std::string_view text = data.substr(line.begin, line.end - line.begin);
        // The backslash is closed before the quote: it escapes the added line break. With the
        // quote first, the backslash would escape that instead and the line would stay open.
        if (line.danglingEscape) {
            closing_ = "\n";
        }
        if (line.openQuote) {
            closing_ += '"';
        }
        if (text.starts_with('[')) {
            size_t close = text.find(']');
            if (close == std::string_view::npos) {
                malformed_ = true;
                close = text.size();
            }
            sections_.push_back({SectionName(text.substr(1, close - 1)), line.end});
            continue;
        }
        // A line without '=' gives no entry but still moves the section's end, so a new key goes
        // in below it.
        sections_.back().end = line.end;
        if (line.equals != std::string_view::npos) {
            entries_.push_back({sections_.back().name + UnescapedKey(Trimmed(data.substr(
                                                            line.begin, line.equals - line.begin))),
                                line.begin, line.equals, line.end});
        }
    }
}

// The view points into text_ and must not be used after the next Set. Blanks around the value are
// still in it; a comment after it is not.
std::optional<std::string_view> IniText::RawValue(std::string_view key) const {
    const auto found = std::ranges::find(entries_.rbegin(), entries_.rend(), key, &Entry::key);
    if (found == entries_.rend()) {
        return std::nullopt;
    }
    return std::string_view(text_).substr(found->equals + 1, found->end - found->equals - 1);
}

// The last slash splits the key: "a/b/c" is `c` in section "a/b/". With no slash, rfind gives
// npos, npos + 1 wraps to 0, and the whole key is the name in the empty section. Neither part is
// escaped when written, so a new key must consist of characters that stand for themselves.
void IniText::Set(std::string_view key, std::string_view valueText) {
    const size_t slash = key.rfind('/');
    const std::string_view section = key.substr(0, slash + 1);
    const std::string_view name = key.substr(slash + 1);
    const std::string newline = text_.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    if (!closing_.empty()) {
        // Closed where the text ended, so that what is added below stays out of the last
        // line, whose own value reads as before.
        text_ += closing_;
        Parse();
    }

    if (const auto found = std::ranges::find(entries_.rbegin(), entries_.rend(), key, &Entry::key);
        found != entries_.rend()) {
        // The key as the file spells it stays; only its value changes.
        const std::string line = std::string(Trimmed(std::string_view(text_).substr(
                                     found->begin, found->equals - found->begin))) +
                                 "=" + std::string(valueText);
        // The range ends before a trailing comment, which therefore survives: `n = 5 ;c` set to 7
        // becomes `n=7;c`.
        text_.replace(found->begin, found->end - found->begin, line);
    } else if (const auto home =
                   std::ranges::find(sections_.rbegin(), sections_.rend(), section, &Section::name);
               home != sections_.rend()) {
        // After the section's last line, and after whatever comment ends that line.
        const size_t lineEnd = std::min(text_.find_first_of("\r\n", home->end), text_.size());
        // The text goes in before the break that ends the line, and that break then ends the new
        // line. With no break left, find_first_of gives npos and min turns it into the end of the
        // text.
        text_.insert(lineEnd, newline + std::string(name) + "=" + std::string(valueText));
    } else {
        if (!text_.empty() && text_.back() != '\n' && text_.back() != '\r') {
            text_ += newline;
        }
        if (!text_.empty()) {
            text_ += newline;
        }
        // `section` is not empty here: sections_ starts with the unnamed one, so an empty name was
        // found above and size() - 1 cannot wrap.
        text_ += "[" + std::string(section.substr(0, section.size() - 1)) + "]" + newline +
                 std::string(name) + "=" + std::string(valueText) + newline;
    }
    Parse();
}

}  // namespace brevix::settings
