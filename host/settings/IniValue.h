#pragma once

// One value of an INI file in the form QSettings (Qt 6, IniFormat) reads and writes, so that
// settings files written by earlier versions of the window keep working.
#include <string>
#include <string_view>
#include <vector>

namespace brevix::settings {

// A value as QSettings would hold it after reading.
struct IniValue {
    enum class Kind {
        Text,     // a plain string
        List,     // unquoted commas: a string list (always two items or more)
        Invalid,  // "@Invalid()": what QSettings writes for an empty list
        Bytes,    // "@ByteArray(...)": text as a string, no items as a list
        Unknown,  // "@Variant(...)" and other stored types: nothing a setting of ours is
    };
    Kind kind = Kind::Text;
    std::string text;                // UTF-8; Text and Bytes
    std::vector<std::string> items;  // UTF-8; List
};

// The value part of a line (everything after '='), unescaped as QSettings does: quotes,
// backslash escapes (\n, \x4e2d, \101 ...), commas between items, surrounding spaces.
IniValue ParseIniValue(std::string_view raw);

// The value as QVariant::toString() gives it; false for Unknown.
bool IniValueAsText(const IniValue& value, std::string& text);
// The value as QVariant::toStringList() gives it; false for Unknown.
bool IniValueAsList(const IniValue& value, std::vector<std::string>& items);

// The text to put after '=' for a string, exactly as QSettings writes it: quoted when it holds
// ',', ';', '=' or starts or ends with a space, control characters escaped, a leading '@'
// doubled, other characters as UTF-8. Bytes that are not UTF-8 are written as U+FFFD.
std::string IniStringText(std::string_view utf8);
// The same for a string list: "@Invalid()" when empty, one item alone as a string, else the
// items joined by ", ".
std::string IniListText(const std::vector<std::string>& items);

}  // namespace brevix::settings
