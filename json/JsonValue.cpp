#include "JsonValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <utility>
#include <vector>

namespace brevix {
namespace {

// Builds a value from the parser's events. The parser itself keeps its own stack,
// but StringifyJson and copying a value recurse once per level, so nesting deeper
// than kMaxJsonNesting is refused here. Numbers become doubles, as in the script
// language. Members go straight onto the end of their object, and a repeated name
// is found by an index that an object gets once it has more than a few members:
// the library's own insert searches every member, which makes an object of n
// members cost n * n.
class ValueBuilder {
  public:
    bool null() { return Place(Json()); }
    bool boolean(bool value) { return Place(Json(value)); }
    bool number_integer(Json::number_integer_t value) {
        return Place(Json(static_cast<double>(value)));
    }
    bool number_unsigned(Json::number_unsigned_t value) {
        return Place(Json(static_cast<double>(value)));
    }
    bool number_float(Json::number_float_t value, const Json::string_t&) {
        return Place(Json(value));
    }
    bool string(Json::string_t& value) { return Place(Json(std::move(value))); }
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t) { return Open(Json::object()); }
    bool key(Json::string_t& name) {
        name_ = std::move(name);
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

    Json Take() { return std::move(root_); }

  private:
    using Members = Json::object_t::Container;
    // Up to this many members a repeated name is searched for one by one.
    static constexpr size_t kIndexFrom = 16;

    struct Level {
        Json* container;
        std::unordered_map<std::string, size_t> index;  // empty until kIndexFrom
    };

    bool Place(Json value) {
        Put(std::move(value));
        return true;
    }

    bool Open(Json container) {
        if (levels_.size() == static_cast<size_t>(kMaxJsonNesting)) {
            return false;
        }
        levels_.push_back({Put(std::move(container)), {}});
        return true;
    }

    bool Close() {
        levels_.pop_back();
        return true;
    }

    // Stores `value` where the parser is and returns where it went.
    Json* Put(Json value) {
        if (levels_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Level& level = levels_.back();
        if (level.container->is_array()) {
            auto& elements = level.container->get_ref<Json::array_t&>();
            elements.push_back(std::move(value));
            return &elements.back();
        }
        Members& members = level.container->get_ref<Json::object_t&>();
        if (Json* repeated = Find(level, members)) {
            *repeated = std::move(value);  // the first position, the last value
            return repeated;
        }
        members.emplace_back(std::move(name_), std::move(value));
        if (!level.index.empty()) {
            level.index.emplace(members.back().first, members.size() - 1);
        } else if (members.size() == kIndexFrom) {
            for (size_t i = 0; i < members.size(); ++i) {
                level.index.emplace(members[i].first, i);
            }
        }
        return &members.back().second;
    }

    Json* Find(const Level& level, Members& members) const {
        if (!level.index.empty()) {
            const auto found = level.index.find(name_);
            return found == level.index.end() ? nullptr : &members[found->second].second;
        }
        for (auto& member : members) {
            if (member.first == name_) {
                return &member.second;
            }
        }
        return nullptr;
    }

    Json root_;
    std::vector<Level> levels_;
    std::string name_;
};

void AppendQuoted(std::string& out, const std::string& text) {
    out.push_back('"');
    AppendJsonEscaped(out, text);
    out.push_back('"');
}

void AppendStringified(std::string& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::object: {
            out.push_back('{');
            bool first = true;
            for (const auto& [key, member] : value.items()) {
                if (!first) {
                    out.push_back(',');
                }
                first = false;
                AppendQuoted(out, key);
                out.push_back(':');
                AppendStringified(out, member);
            }
            out.push_back('}');
            break;
        }
        case Json::value_t::array: {
            out.push_back('[');
            bool first = true;
            for (const Json& element : value) {
                if (!first) {
                    out.push_back(',');
                }
                first = false;
                AppendStringified(out, element);
            }
            out.push_back(']');
            break;
        }
        case Json::value_t::string:
            AppendQuoted(out, value.get_ref<const std::string&>());
            break;
        case Json::value_t::boolean:
            out += value.get<bool>() ? "true" : "false";
            break;
        case Json::value_t::number_float:
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            out += FormatJsNumber(value.get<double>());
            break;
        default:
            out += "null";
            break;
    }
}

}  // namespace

std::optional<Json> ParseJson(std::string_view utf8) {
    // The library's reader takes a zero byte for the end of the text and would
    // not look at what follows; no JSON text holds one.
    if (utf8.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    ValueBuilder builder;
    // Strict: nothing but blanks may follow the value.
    if (!Json::sax_parse(utf8.begin(), utf8.end(), &builder, Json::input_format_t::json, true)) {
        return std::nullopt;
    }
    return builder.Take();
}

int NestingOf(const Json& value) {
    // With a stack of its own: the value may be deeper than the call stack allows.
    int deepest = 0;
    std::vector<std::pair<const Json*, int>> pending = {{&value, 1}};
    while (!pending.empty()) {
        const auto [current, depth] = pending.back();
        pending.pop_back();
        if (!current->is_structured()) {
            continue;
        }
        deepest = std::max(deepest, depth);
        if (current->is_object()) {
            for (const auto& member : current->get_ref<const Json::object_t&>()) {
                pending.emplace_back(&member.second, depth + 1);
            }
        } else {
            for (const Json& element : current->get_ref<const Json::array_t&>()) {
                pending.emplace_back(&element, depth + 1);
            }
        }
    }
    return deepest;
}

void AppendJsonEscaped(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[(c >> 4) & 0xF]);
                    out.push_back(kHex[c & 0xF]);
                } else {
                    out.push_back(c);
                }
        }
    }
}

std::string StringifyJson(const Json& value) {
    std::string out;
    AppendStringified(out, value);
    return out;
}

std::string ScalarText(const Json& value) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_number()) {
        return FormatJsNumber(value.get<double>());
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? "true" : "false";
    }
    return {};
}

std::string FormatJsNumber(double number) {
    if (!std::isfinite(number)) {
        return "null";
    }
    if (number == 0) {
        return "0";  // also -0
    }
    // Shortest round-trip digits, then the script language's layout for them.
    char buffer[64];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific);
    std::string_view scientific(buffer, static_cast<size_t>(end - buffer));
    size_t ePos = scientific.find('e');
    std::string digits;
    for (char c : scientific.substr(0, ePos)) {
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
        }
    }
    int exponent = std::atoi(std::string(scientific.substr(ePos + 1)).c_str());
    // The value is 0.DIGITS times 10^point.
    int point = exponent + 1;
    int count = static_cast<int>(digits.size());

    std::string out = number < 0 ? "-" : "";
    if (count <= point && point <= 21) {
        out += digits;
        out.append(static_cast<size_t>(point - count), '0');
    } else if (0 < point && point <= 21) {
        out += digits.substr(0, static_cast<size_t>(point));
        out += '.';
        out += digits.substr(static_cast<size_t>(point));
    } else if (-6 < point && point <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-point), '0');
        out += digits;
    } else {
        out += digits[0];
        if (count > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += point - 1 < 0 ? "e-" : "e+";
        out += std::to_string(std::abs(point - 1));
    }
    return out;
}

std::string FormatNumber13g(double number) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.13g", number);
    return buffer;
}

}  // namespace brevix
