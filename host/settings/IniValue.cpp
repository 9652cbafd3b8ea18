/*
 * Translates between the raw text after '=' in an INI line and the value it stands for. Reading
 * goes from ParseIniValue through Unescape, which builds UTF-16 and splits lists, then ToUtf8,
 * then StoredValue, which interprets a leading '@'. Writing goes the other way: StoredForm adds
 * the '@' forms, then AppendEscaped escapes and quotes. The two directions have to agree, so a
 * change to an escape or an '@' form on one side needs its match on the other. IniValueAsText and
 * IniValueAsList fit a parsed value to the shape the caller wants.
 */
#include "IniValue.h"

#include <cstdint>

#include "Utf8Sequence.h"

namespace brevix::settings {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Needs a character that IsHexDigit accepts. Setting bit 0x20 folds letters to lower case: 'B'
// becomes 'b', which gives 1 + 10 = 11.
int HexDigitValue(char c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// QSettings unescapes into UTF-16 (an escape gives one UTF-16 unit), so the value is built as
// UTF-16 and turned into UTF-8 once it is whole.
void AppendUtf8(std::u16string& into, std::string_view utf8) {
    size_t at = 0;
    while (at < utf8.size()) {
        const size_t length = Utf8SequenceLength(utf8, at, Utf8Check::WellFormed);
        if (length == 0) {
            // A byte that starts no well-formed sequence gives one U+FFFD, and reading resumes at
            // the very next byte, so a bad byte does not swallow good text behind it.
            into += kReplacement;
            ++at;
            continue;
        }
        const auto byte = [&](size_t i) { return static_cast<unsigned char>(utf8[at + i]); };
        // The masks strip the length marker from the lead byte; each later byte adds six bits.
        char32_t code = length == 1   ? byte(0)
                        : length == 2 ? byte(0) & 0x1Fu
                        : length == 3 ? byte(0) & 0x0Fu
                                      : byte(0) & 0x07u;
        for (size_t i = 1; i < length; ++i) {
            code = (code << 6) | (byte(i) & 0x3Fu);
        }
        if (code >= 0x10000) {
            // Above U+FFFF two units are needed: U+1F600 leaves 0xF600, whose upper ten bits give
            // 0xD83D and lower ten 0xDE00.
            code -= 0x10000;
            into += static_cast<char16_t>(0xD800 + (code >> 10));
            into += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            into += static_cast<char16_t>(code);
        }
        at += length;
    }
}

void AppendCodePoint(std::string& into, char32_t code) {
    if (code < 0x80) {
        into += static_cast<char>(code);
    } else if (code < 0x800) {
        into += static_cast<char>(0xC0 | (code >> 6));
        into += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        into += static_cast<char>(0xE0 | (code >> 12));
        into += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        into += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        into += static_cast<char>(0xF0 | (code >> 18));
        into += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        into += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        into += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A surrogate without its partner becomes U+FFFD, as Qt's UTF-8 encoder makes it.
std::string ToUtf8(std::u16string_view utf16) {
    std::string utf8;
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        // Two separate escapes such as `\xd83d\xde00` meet here as a pair and give one four-byte
        // character.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            AppendCodePoint(utf8, 0x10000 + ((char32_t{unit} - 0xD800) << 10) +
                                      (char32_t{utf16[i + 1]} - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendCodePoint(utf8, kReplacement);
        } else {
            AppendCodePoint(utf8, unit);
        }
    }
    return utf8;
}

// `limit` protects the front of the text, up to the last character that came from an escape or
// quotes. In `a\t  ` the escape gives a tab and sets the limit to 2, so the two spaces go and the
// tab stays.
void ChopTrailingSpaces(std::u16string& text, size_t limit) {
    while (text.size() > limit && (text.back() == u' ' || text.back() == u'\t')) {
        text.pop_back();
    }
}

// 0 means that `c` names no escape. None of the named ones stands for NUL, so the result is
// unambiguous; `\0` is read as an octal escape.
char16_t NamedEscape(char c) {
    switch (c) {
        case 'a':
            return u'\a';
        case 'b':
            return u'\b';
        case 'f':
            return u'\f';
        case 'n':
            return u'\n';
        case 'r':
            return u'\r';
        case 't':
            return u'\t';
        case 'v':
            return u'\v';
        case '"':
            return u'"';
        case '?':
            return u'?';
        case '\'':
            return u'\'';
        case '\\':
            return u'\\';
        default:
            return 0;
    }
}

// QSettings' reading of a value: the string, or the items when unquoted commas make a list.
struct Unescaped {
    // When true, the value is in `items` and `text` is empty; otherwise `items` is empty.
    bool isList = false;
    std::u16string text;
    std::vector<std::u16string> items;
};

// Reads the raw text once from left to right and collects the current item in out.text. Unquoted
// spaces at either end of an item are dropped; chopLimit marks how much of the item must survive
// the trimming at its end.
Unescaped Unescape(std::string_view raw) {
    Unescaped out;
    bool inQuotes = false;
    bool quoted = false;  // the current item had quotes: its trailing spaces are its own
    size_t i = 0;
    const auto skipSpaces = [&] {
        while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t')) {
            ++i;
        }
    };
    skipSpaces();
    size_t chopLimit = 0;
    bool chopAtEnd = true;  // QSettings leaves the spaces before a backslash that ends the text
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == '\\') {
            if (++i >= raw.size()) {
                chopAtEnd = false;
                break;
            }
            const char escaped = raw[i++];
            if (const char16_t named = NamedEscape(escaped)) {
                out.text += named;
            } else if (escaped == 'x' || (escaped >= '0' && escaped <= '7')) {
                // Digits are taken for as long as they last, not just two or three: `\101` runs
                // through 1, 8 and 65, which is 'A', and `\x12345` keeps 0x2345.
                const bool hex = escaped == 'x';
                if (hex && (i >= raw.size() || !IsHexDigit(raw[i]))) {
                    chopLimit = out.text.size();  // "\x" with no digit stands for nothing
                    continue;
                }
                // The value wraps at 16 bits, as QSettings' does.
                uint16_t code = hex ? 0 : static_cast<uint16_t>(escaped - '0');
                while (i < raw.size() &&
                       (hex ? IsHexDigit(raw[i]) : raw[i] >= '0' && raw[i] <= '7')) {
                    code = static_cast<uint16_t>(hex ? (code << 4) + HexDigitValue(raw[i])
                                                     : (code << 3) + (raw[i] - '0'));
                    ++i;
                }
                out.text += static_cast<char16_t>(code);
            } else if (escaped == '\n' || escaped == '\r') {
                // A line continued on the next one; \r\n and \n\r are one line break.
                if (i < raw.size() && (raw[i] == '\n' || raw[i] == '\r') && raw[i] != escaped) {
                    ++i;
                }
            }
            // Any other escaped character is dropped.
            chopLimit = out.text.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            // Spaces after a closing quote belong to no item: `"a" , b` gives "a" and "b".
            if (!inQuotes) {
                skipSpaces();
                chopLimit = out.text.size();
            }
        } else if (c == ',' && !inQuotes) {
            if (!quoted) {
                ChopTrailingSpaces(out.text, chopLimit);
            }
            out.isList = true;
            out.items.push_back(std::move(out.text));
            out.text.clear();
            // The next item starts with no quotes seen and nothing protected from trimming.
            quoted = false;
            ++i;
            skipSpaces();
            chopLimit = 0;
        } else {
            // The search starts at i + 1 because the character at i may be a comma inside quotes,
            // which is plain text here; starting at i would give an empty run and the loop would
            // never move on. The stop characters are ASCII, so a run does not cut a well-formed
            // UTF-8 sequence.
            size_t end = i + 1;
            while (end < raw.size() && raw[end] != '\\' && raw[end] != '"' && raw[end] != ',') {
                ++end;
            }
            AppendUtf8(out.text, raw.substr(i, end - i));
            i = end;
        }
    }
    if (!quoted && chopAtEnd) {
        ChopTrailingSpaces(out.text, chopLimit);
    }
    // No comma follows the last item, so it is added here, even when empty: `a,` is a list of two.
    if (out.isList) {
        out.items.push_back(std::move(out.text));
        out.text.clear();
    }
    return out;
}

bool Wraps(std::string_view text, std::string_view opening) {
    return text.size() > opening.size() && text.starts_with(opening) && text.ends_with(')');
}

// QSettings' reading of a stored type from its "@Type(...)" form.
IniValue StoredValue(std::string text) {
    IniValue value;
    if (!text.starts_with('@')) {
        value.text = std::move(text);
    } else if (text == "@Invalid()") {
        value.kind = IniValue::Kind::Invalid;
    } else if (Wraps(text, "@ByteArray(")) {
        value.kind = IniValue::Kind::Bytes;
        // The opening has 11 characters and the ')' is one more: "@ByteArray(ab)" has 14, so two
        // are kept. Wraps has made sure that the length does not go below zero.
        value.text = text.substr(11, text.size() - 12);
    } else if (Wraps(text, "@String(")) {
        value.text = text.substr(8, text.size() - 9);
    } else if (Wraps(text, "@Variant(") || Wraps(text, "@DateTime(") || Wraps(text, "@Rect(") ||
               Wraps(text, "@Size(") || Wraps(text, "@Point(")) {
        // The contents are neither decoded nor kept; the kind alone makes IniValueAsText and
        // IniValueAsList refuse the value.
        value.kind = IniValue::Kind::Unknown;
    } else if (text.starts_with("@@")) {
        // Undoes the doubling in StoredForm: "@@home" is the string "@home".
        value.text = text.substr(1);
    } else {
        // An '@' that opens no known form is ordinary text and stays.
        value.text = std::move(text);
    }
    return value;
}

// QSettings' escaping of one string, appended to `into`.
void AppendEscaped(std::string& into, std::string_view utf8) {
    // `into` may already hold earlier list items, so the quoting at the end looks at and inserts
    // from this offset.
    const size_t start = into.size();
    bool needsQuotes = false;
    bool escapeNextIfHexDigit = false;  // "\x1" then "b" would read as "\x1b"
    const auto hexEscape = [&](unsigned code) {
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string digits;
        // Digits come out lowest first, so each goes in front: 0x1b gives "b", then "1b".
        do {
            digits.insert(digits.begin(), kDigits[code % 16]);
            code /= 16;
        } while (code != 0);
        into += "\\x" + digits;
        escapeNextIfHexDigit = true;
    };
    size_t at = 0;
    while (at < utf8.size()) {
        const size_t length = Utf8SequenceLength(utf8, at, Utf8Check::WellFormed);
        if (length == 0) {
            // A byte that is not valid UTF-8 is written as `\xfffd`, so it reads back as U+FFFD
            // and the byte itself is lost.
            hexEscape(kReplacement);
            ++at;
            continue;
        }
        const char c = utf8[at];
        at += length;
        if (length > 1) {
            into.append(utf8.substr(at - length, length));
            escapeNextIfHexDigit = false;
            continue;
        }
        // Outside quotes a ';' would end the line as a comment and a ',' would turn the value into
        // a list.
        if (c == ';' || c == ',' || c == '=') {
            needsQuotes = true;
        }
        if (escapeNextIfHexDigit && IsHexDigit(c)) {
            // hexEscape sets the flag again, so a row of hex digits after an escape is escaped to
            // its end: 0x01 followed by "bc" becomes `\x1\x62\x63`.
            hexEscape(static_cast<unsigned char>(c));
            continue;
        }
        escapeNextIfHexDigit = false;
        switch (c) {
            case '\0':
                into += "\\0";
                // `\0` is read as octal and would take in digits that follow, so the next
                // character is guarded as it is after `\x`.
                escapeNextIfHexDigit = true;
                break;
            case '\a':
                into += "\\a";
                break;
            case '\b':
                into += "\\b";
                break;
            case '\f':
                into += "\\f";
                break;
            case '\n':
                into += "\\n";
                break;
            case '\r':
                into += "\\r";
                break;
            case '\t':
                into += "\\t";
                break;
            case '\v':
                into += "\\v";
                break;
            case '"':
            case '\\':
                into += '\\';
                into += c;
                break;
            default:
                // DEL is written as it is, as QSettings writes it.
                if (static_cast<unsigned char>(c) <= 0x1F) {
                    hexEscape(static_cast<unsigned char>(c));
                } else {
                    into += c;
                }
        }
    }
    // Unescape drops unquoted spaces at the ends, so a space there forces quotes. An empty string
    // is written as nothing at all.
    if (needsQuotes || (into.size() > start && (into[start] == ' ' || into.back() == ' '))) {
        into.insert(start, 1, '"');
        into += '"';
    }
}

// QSettings' stored form of a string: one with a NUL in it as "@String(...)", one that starts
// with '@' with the '@' doubled.
std::string StoredForm(std::string_view utf8) {
    // Tested first: a string that has a NUL and also starts with '@' gets the wrapper alone, since
    // reading strips just the wrapper and leaves an inner '@' as it is.
    if (utf8.find('\0') != std::string_view::npos) {
        return "@String(" + std::string(utf8) + ")";
    }
    // Without the doubling, the plain string "@Invalid()" would be read back as no value.
    return utf8.starts_with('@') ? "@" + std::string(utf8) : std::string(utf8);
}

}  // namespace

// Escapes and quotes are resolved before the '@' forms are examined, and in a list each item is
// examined on its own.
IniValue ParseIniValue(std::string_view raw) {
    Unescaped unescaped = Unescape(raw);
    if (!unescaped.isList) {
        return StoredValue(ToUtf8(unescaped.text));
    }
    IniValue list;
    list.kind = IniValue::Kind::List;
    for (const std::u16string& item : unescaped.items) {
        IniValue stored = StoredValue(ToUtf8(item));
        // One item that cannot be decoded makes the whole list Unknown, so a caller is refused
        // instead of getting a list with a gap.
        if (stored.kind == IniValue::Kind::Unknown) {
            return stored;
        }
        list.items.push_back(std::move(stored.text));  // "@Invalid()" is an empty item
    }
    return list;
}

// False is for Unknown and leaves `text` as it was. A list gives empty text, not its first item.
bool IniValueAsText(const IniValue& value, std::string& text) {
    switch (value.kind) {
        case IniValue::Kind::Text:
        case IniValue::Kind::Bytes:
            text = value.text;
            return true;
        case IniValue::Kind::List:
        case IniValue::Kind::Invalid:
            text.clear();
            return true;
        case IniValue::Kind::Unknown:
            break;
    }
    return false;
}

// A plain text is a list of one, because a one-item list is written without a comma; empty text is
// therefore one empty item, while Invalid gives none. False leaves `items` as it was.
bool IniValueAsList(const IniValue& value, std::vector<std::string>& items) {
    switch (value.kind) {
        case IniValue::Kind::Text:
            items = {value.text};
            return true;
        case IniValue::Kind::List:
            items = value.items;
            return true;
        case IniValue::Kind::Invalid:
        case IniValue::Kind::Bytes:
            items.clear();
            return true;
        case IniValue::Kind::Unknown:
            break;
    }
    return false;
}

// The '@' form goes on before the escaping, so that a NUL inside "@String(...)" still becomes
// `\0`.
std::string IniStringText(std::string_view utf8) {
    std::string text;
    AppendEscaped(text, StoredForm(utf8));
    return text;
}

std::string IniListText(const std::vector<std::string>& items) {
    if (items.empty()) {
        return "@Invalid()";  // what tells an empty list from one empty item
    }
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i != 0) {
            // Unescape skips the space after the comma. Items are quoted one by one, so "a,b" and
            // "c" become `"a,b", c`.
            text += ", ";
        }
        AppendEscaped(text, StoredForm(items[i]));
    }
    return text;
}

}  // namespace brevix::settings
