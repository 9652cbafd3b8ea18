/*
 * Keeps the pairs in two parallel lists, where a name and its value share an index. Add appends to
 * both and Remove erases from both, so the lists stay equally long. Lookups go through IndexOf,
 * whose result equals the list size when nothing matches, and callers test for that before
 * indexing. The two text renderings share RenderPairs, while ToJson builds its own string.
 */
#include "QueryParams.h"

#include "Charset.h"
#include "PercentEncode.h"
#include "TextSearch.h"

namespace brevix {

QueryParams QueryParams::Copy() const {
    return *this;
}

void QueryParams::Add(std::string_view name, std::string_view value, bool toUtf8) {
    names_.emplace_back(name);
    values_.push_back(toUtf8 ? LocalToUtf8(value) : Text(value));
}

void QueryParams::AddQuery(std::string_view query, bool toUtf8) {
    for (const Text& item : SplitText(query, "&")) {
        Add(TextBefore(item, "="), TextAfterLast(item, "="), toUtf8);
    }
}

Text QueryParams::Get(std::string_view name) const {
    size_t index = IndexOf(name);
    return index < values_.size() ? values_[index] : Text();
}

void QueryParams::Set(std::string_view name, std::string_view value) {
    size_t index = IndexOf(name);
    if (index < values_.size()) {
        values_[index] = value;
    } else {
        // Add runs with its default toUtf8 of false, so Set stores the bytes as given on both
        // paths.
        Add(name, value);
    }
}

Text QueryParams::ToQuery(bool encode) const {
    return RenderPairs("=", "&", encode);
}

Text QueryParams::ToHeaders(bool encode) const {
    return RenderPairs(": ", "\r\n", encode);
}

TextList QueryParams::Names() const {
    return names_;
}

TextList QueryParams::Values() const {
    return values_;
}

void QueryParams::Clear() {
    names_.clear();
    values_.clear();
}

void QueryParams::Remove(std::string_view name) {
    size_t index = IndexOf(name);
    if (index < names_.size()) {
        // Both lists must lose the same index; otherwise every later value would slide under
        // another name.
        names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(index));
        values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

Text QueryParams::ToJson() const {
    Text members;
    for (size_t i = 0; i < names_.size(); ++i) {
        members += "\"" + names_[i] + "\":\"" + EscapeQuotes(values_[i]) + "\",";
    }
    // Built by appending: "{" + text trips g++ 12's -Wrestrict false positive at -O3.
    Text json = "{";
    // Each member was appended with a trailing comma, and this drops the last one. With no pairs
    // there is nothing to cut and the result is "{}".
    json += TrimAffix(members, ",");
    json += '}';
    return json;
}

Text QueryParams::EscapeQuotes(std::string_view text) {
    return MultiReplace(text, "\"", "\\\"");
}

Text QueryParams::TrimAffix(Text& text, std::string_view affix) {
    if (!affix.empty()) {
        // At most one affix goes from each end. The start is tested on the already shortened text,
        // so a text equal to the affix becomes empty and is not cut twice.
        if (std::string_view(text).ends_with(affix)) {
            text.resize(text.size() - affix.size());
        }
        if (std::string_view(text).starts_with(affix)) {
            text.erase(0, affix.size());
        }
    }
    return text;
}

size_t QueryParams::IndexOf(std::string_view name) const {
    size_t index = 0;
    // The comparison is exact, so "Key" does not find "key".
    while (index < names_.size() && names_[index] != name) {
        ++index;
    }
    return index;
}

Text QueryParams::RenderPairs(std::string_view between, std::string_view separator,
                              bool encode) const {
    Text out;
    for (size_t i = 0; i < names_.size(); ++i) {
        // Writing the separator before every pair but the first leaves none at the end, so a
        // header block has no closing CR LF.
        if (i > 0) {
            out += separator;
        }
        out += names_[i];
        out += between;
        out += encode ? PercentEncode(values_[i], true, false) : values_[i];
    }
    return out;
}

}  // namespace brevix
