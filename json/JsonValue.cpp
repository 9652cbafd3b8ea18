#include "JsonValue.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace brevix {
namespace {

// nlohmann's parser recurses once per nesting level, so a megabyte of "[" would run it
// off the stack. This scan refuses deep text before the parser sees it; strings are
// skipped so that brackets inside them do not count.
bool NestingWithinLimit(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonNesting) {
                return false;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

void AppendQuoted(std::string& out, const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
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
    if (!NestingWithinLimit(utf8)) {
        return std::nullopt;
    }
    // Numbers of the script language are doubles; integers become the nearest one.
    auto numbersAsDoubles = [](int, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::value && parsed.is_number_integer()) {
            parsed = parsed.get<double>();
        }
        return true;
    };
    Json value = Json::parse(utf8.begin(), utf8.end(), numbersAsDoubles, false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

std::string StringifyJson(const Json& value) {
    std::string out;
    AppendStringified(out, value);
    return out;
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
