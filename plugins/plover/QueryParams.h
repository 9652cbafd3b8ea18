#pragma once

// An ordered list of name/value pairs that renders as a URL query, as header lines
// or as a flat JSON object. Several pairs may share a name; lookups take the first.
#include <string_view>

#include "Text.h"

namespace brevix {

class QueryParams {
  public:
    QueryParams() = default;
    ~QueryParams() = default;
    QueryParams(const QueryParams&) = default;
    QueryParams& operator=(const QueryParams&) = default;
    QueryParams(QueryParams&&) = default;
    QueryParams& operator=(QueryParams&&) = default;

    // An independent object with copies of all pairs.
    QueryParams Copy() const;

    // Appends a pair; with `toUtf8` the GBK value is stored as UTF-8.
    void Add(std::string_view name, std::string_view value, bool toUtf8 = false);
    // Adds one pair per "&"-separated item: the name in front of the first "=",
    // the value behind the last one. Nothing is percent-decoded.
    void AddQuery(std::string_view query, bool toUtf8 = false);
    // The value of the first pair with exactly this name; empty when there is none.
    Text Get(std::string_view name) const;
    // Replaces the value of the first pair with this name, or adds the pair.
    void Set(std::string_view name, std::string_view value);
    // name=value pairs joined by "&"; `encode` percent-encodes the values.
    Text ToQuery(bool encode = false) const;
    // "name: value" lines joined by CR LF; `encode` percent-encodes the values.
    Text ToHeaders(bool encode = false) const;
    TextList Names() const;
    TextList Values() const;
    void Clear();
    // Removes the first pair with exactly this name, if any.
    void Remove(std::string_view name);
    // {"name":"value",...} with only the double quotes of values escaped.
    Text ToJson() const;

    // Puts a backslash in front of every double quote.
    static Text EscapeQuotes(std::string_view text);
    // Cuts `affix` off the end of `text`, then off its beginning; writes the result back
    // to `text` and returns it. An empty affix changes nothing.
    static Text TrimAffix(Text& text, std::string_view affix);

  private:
    // Index of the first pair named `name`, or names_.size().
    size_t IndexOf(std::string_view name) const;
    Text RenderPairs(std::string_view between, std::string_view separator, bool encode) const;

    TextList names_;
    TextList values_;
};

}  // namespace brevix
