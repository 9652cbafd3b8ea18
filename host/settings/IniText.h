#pragma once

// The text of an INI file read line by line as QSettings (Qt 6, IniFormat) reads it, with where
// each value lies, so that one value can be replaced and every other byte kept as it is.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevix::settings {

class IniText {
  public:
    explicit IniText(std::string text = {});

    const std::string& Text() const { return text_; }
    // A section header without its ']': QSettings reads such a file with a FormatError.
    bool Malformed() const { return malformed_; }

    // The raw value text (after '=') of `key` ("section/name"), from the line QSettings takes
    // when there are several (the last one); nothing when no line holds the key.
    std::optional<std::string_view> RawValue(std::string_view key) const;

    // Puts `key` ("section/name") with the value text `valueText` (already in INI form) in
    // place of the line that holds it, else at the end of its section, else in a new section at
    // the end of the text.
    void Set(std::string_view key, std::string_view valueText);

  private:
    struct Entry {
        std::string key;  // "section/name", unescaped as QSettings does
        size_t begin;     // the line, without the line break that ends it
        size_t equals;
        size_t end;
    };
    struct Section {
        std::string name;  // "section/"; empty for [General] and the lines before any header
        size_t end;        // the end of its last line (or of its header)
    };
    void Parse();

    std::string text_;
    std::vector<Entry> entries_;
    std::vector<Section> sections_;
    bool malformed_ = false;
    // What closes a last line left open (an open quote, a backslash at the very end); empty
    // when it is closed.
    std::string closing_;
};

}  // namespace brevix::settings
