#pragma once

// The JSON value model behind JsonObject: nlohmann's ordered_json, whose objects keep
// insertion order, holding every number as a double, as a script language would.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace brevix {

using Json = nlohmann::ordered_json;

// Deepest nesting of arrays and objects that a value may have, parsed or built.
inline constexpr int kMaxJsonNesting = 512;

// How deeply arrays and objects nest in `value`: 0 for a scalar, 1 for [] or {}.
int NestingOf(const Json& value);

// Parses UTF-8 JSON text. Nothing for text that is not JSON (anything after the value
// but blanks, a zero byte included), for nesting deeper than kMaxJsonNesting and for
// numbers beyond the range of a double (1e400). Integers come back as the nearest
// double. A repeated member keeps its first position and takes the last value. Time
// grows in step with the length of the text, however many members an object has.
[[nodiscard]] std::optional<Json> ParseJson(std::string_view utf8);

// The compact text of JSON.stringify: no spaces, members in insertion order, numbers in
// the script language's shortest form, NaN and infinities as null.
std::string StringifyJson(const Json& value);

// Appends `text` escaped for the inside of a JSON string as JSON.stringify writes it: the
// quote, the backslash and the control characters (\b \f \n \r \t by name, the others as
// \u00xx); every other byte as it is.
void AppendJsonEscaped(std::string& out, std::string_view text);

// A string as it is (no quotes), a number in its shortest form (FormatJsNumber), a boolean as
// "true" or "false"; empty for null, objects and arrays.
std::string ScalarText(const Json& value);

// A number in the script language's shortest round-trip form (2.5, 1e+21, 1e-7, 100).
std::string FormatJsNumber(double number);

// A number with printf's "%.13g".
std::string FormatNumber13g(double number);

}  // namespace brevix
