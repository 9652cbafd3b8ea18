#include "JsonObject.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "Charset.h"
#include "JsonLocalText.h"
#include "JsonPath.h"
#include "JsonValue.h"
#include "TextSearch.h"

namespace brevix {
namespace {

std::string ToUtf8(std::string_view local) {
    return IsAscii(local) ? std::string(local) : LocalToUtf8(local);
}

std::optional<JsonPath> PathOf(std::string_view local) {
    return JsonPath::Parse(ToUtf8(local));
}

const Json* Found(const Json& root, std::string_view local) {
    return LocateLocal(root, local).value_or(nullptr);
}

// A number written as a string, as the script language reads one: blanks around
// it allowed, nothing else; other texts are no number.
std::optional<double> NumberInText(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    // The reader below takes a "-" but no "+".
    const bool plus = text.starts_with('+');
    if (plus) {
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() == '+' || (plus && text.front() == '-')) {
        return std::nullopt;
    }
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number)) {
        return std::nullopt;
    }
    return number;
}

// A caller's value: as a string, or with `raw` parsed as JSON (nothing if it is not).
std::optional<Json> ValueOf(std::string_view local, bool raw) {
    if (raw) {
        return ParseLocalJson(local);
    }
    return Json(ToUtf8(local));
}

std::string ElementPath(std::string_view path, int32_t index) {
    return std::string(path) + "[" + std::to_string(index) + "]";
}

// Reads the index text of RemoveByPath: leading blanks and a sign allowed, reading
// stops at the first character that is not a digit (full-width digits count), no
// digits give 0.
int32_t LenientInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
        } else if (text.substr(i, 2) == "\xA1\xA1") {  // full-width space
            i += 2;
        } else {
            break;
        }
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t number = 0;
    while (i < text.size()) {
        int digit = -1;
        if (text[i] >= '0' && text[i] <= '9') {
            digit = text[i] - '0';
            i += 1;
        } else if (i + 1 < text.size() && text[i] == '\xA3' && text[i + 1] >= '\xB0' &&
                   text[i + 1] <= '\xB9') {
            digit = text[i + 1] - '\xB0';
            i += 2;
        } else {
            break;
        }
        number = std::min<int64_t>(number * 10 + digit, int64_t{1} << 32);
    }
    number = negative ? -number : number;
    return static_cast<int32_t>(std::clamp<int64_t>(number, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Array.prototype.splice(index, 1): a negative index counts from the end; anything but
// an array is left alone.
void SpliceOne(Json& array, int32_t index) {
    if (!array.is_array()) {
        return;
    }
    auto size = static_cast<int64_t>(array.size());
    int64_t position = index < 0 ? std::max<int64_t>(size + index, 0) : index;
    if (position < size) {
        array.erase(static_cast<size_t>(position));
    }
}

// Stores `value` at the path `key`; a bad path or a missing value changes nothing.
void AssignAt(Json& root, std::string_view key, std::optional<Json> value) {
    std::optional<JsonPath> path = PathOf(key);
    if (path && value) {
        path->Assign(root, std::move(*value));
    }
}

}  // namespace

JsonObject::JsonObject() : value_(std::make_shared<Json>(Json::object())) {}

JsonObject::JsonObject(std::shared_ptr<Json> value) : value_(std::move(value)) {}

JsonObject::~JsonObject() = default;

JsonObject::JsonObject(const JsonObject& other) = default;

JsonObject& JsonObject::operator=(const JsonObject& other) = default;

void JsonObject::Initialize() {
    value_ = std::make_shared<Json>(Json::object());
}

bool JsonObject::Parse(std::string_view text) {
    std::optional<Json> parsed = ParseLocalJson(text);
    value_ = std::make_shared<Json>(parsed ? std::move(*parsed) : Json());
    return !value_->is_null();
}

Text JsonObject::ToJson() const {
    return JsonTextToLocal(StringifyJson(*value_));
}

void JsonObject::SetText(std::string_view key, std::string_view value, bool asJson) {
    AssignAt(*value_, key, ValueOf(asJson && value.empty() ? "{}" : value, asJson));
}

void JsonObject::SetJson(std::string_view key, std::string_view json) {
    AssignAt(*value_, key, ParseLocalJson(json));
}

void JsonObject::SetNumber(std::string_view key, double number) {
    // The number goes in as its "%.13g" text would read back.
    if (std::isfinite(number)) {
        AssignAt(*value_, key, Json(std::strtod(FormatNumber13g(number).c_str(), nullptr)));
    }
}

double JsonObject::GetNumber(std::string_view key) const {
    const Json* found = Found(*value_, key);
    if (found && found->is_number()) {
        return found->get<double>();
    }
    if (found && found->is_string()) {
        return NumberInText(found->get_ref<const std::string&>()).value_or(0);
    }
    return 0;
}

Text JsonObject::GetJson(std::string_view key) const {
    return GetText(key, true);
}

Text JsonObject::GetText(std::string_view path, bool asJson) const {
    const Json* found = Found(*value_, path);
    if (found == nullptr) {
        return {};
    }
    if (asJson) {
        return JsonTextToLocal(StringifyJson(*found));
    }
    switch (found->type()) {
        case Json::value_t::null:
            return {};
        case Json::value_t::string:
            return JsonTextToLocal(found->get_ref<const std::string&>());
        case Json::value_t::boolean:
            return found->get<bool>() ? "true" : "false";
        case Json::value_t::object:
        case Json::value_t::array:
            return JsonTextToLocal(StringifyJson(*found));
        default:
            return FormatNumber13g(found->get<double>());
    }
}

JsonObject JsonObject::GetObject(std::string_view path) const {
    const Json* found = Found(*value_, path);
    return JsonObject(std::make_shared<Json>(found ? *found : Json()));
}

int32_t JsonObject::Count(std::string_view path) const {
    const Json* found = Found(*value_, path);
    if (found && (found->is_object() || found->is_array())) {
        return static_cast<int32_t>(found->size());
    }
    return 0;
}

void JsonObject::Push(std::string_view value, std::string_view path, bool raw) {
    std::optional<JsonPath> parsed = PathOf(path);
    std::optional<Json> element = ValueOf(value, raw);
    if (!parsed || !element) {
        return;
    }
    Json* target = parsed->Find(*value_);
    if (target && target->is_array()) {
        // The element goes one level below the array: keep within the depth limit.
        if (parsed->Depth() + 1 + static_cast<size_t>(NestingOf(*element)) >
            static_cast<size_t>(kMaxJsonNesting)) {
            return;
        }
        target->push_back(std::move(*element));
    } else {
        parsed->Assign(*value_, Json::array({std::move(*element)}));
    }
}

JsonObject JsonObject::GetElementObject(int32_t index, std::string_view path) const {
    return GetObject(ElementPath(path, index));
}

Text JsonObject::GetElementText(int32_t index, std::string_view path, bool asJson) const {
    return GetText(ElementPath(path, index), asJson);
}

void JsonObject::SetElement(int32_t index, std::string_view value, bool raw) {
    if (value_->is_array()) {
        AssignAt(*value_, ElementPath({}, index), ValueOf(value, raw));
    }
}

void JsonObject::RemoveElement(int32_t index) {
    SpliceOne(*value_, index);
}

void JsonObject::RemoveByPath(std::string_view path) {
    if (FindText(path, "[") == -1) {
        return;
    }
    // Removed in place: a path to no array changes nothing rather than storing null there.
    std::optional<JsonPath> arrayPath = PathOf(TextBefore(path, "["));
    if (Json* array = arrayPath ? arrayPath->Find(*value_) : nullptr) {
        SpliceOne(*array, LenientInteger(TextBetween(path, "[", "]")));
    }
}

void JsonObject::Reset(int32_t typeCode) {
    if (typeCode == kNone || typeCode == kObject) {
        *value_ = Json::object();
    } else if (typeCode == kArray) {
        *value_ = Json::array();
    }
}

void JsonObject::SetValue(std::string_view value, bool raw) {
    std::optional<Json> stored = ValueOf(value, raw);
    if (stored) {
        *value_ = std::move(*stored);
    }
}

bool JsonObject::Has(std::string_view key) const {
    return TypeOf(key) > kNone;
}

int32_t JsonObject::Keys(TextList& names, std::string_view path) const {
    names.clear();
    const Json* found = Found(*value_, path);
    if (found && found->is_object()) {
        for (const auto& [key, member] : found->items()) {
            names.push_back(JsonTextToLocal(key));
        }
    } else if (found && found->is_array()) {
        for (size_t i = 0; i < found->size(); ++i) {
            names.push_back(std::to_string(i));
        }
    }
    return static_cast<int32_t>(names.size());
}

int32_t JsonObject::TypeOf(std::string_view path) const {
    const std::optional<const Json*> located = LocateLocal(*value_, path);
    if (!located) {
        return kInvalid;
    }
    const Json* found = *located;
    if (found == nullptr) {
        return kNone;
    }
    switch (found->type()) {
        case Json::value_t::null:
            return kNone;
        case Json::value_t::boolean:
            return kBoolean;
        case Json::value_t::string:
            return kString;
        case Json::value_t::object:
            return kObject;
        case Json::value_t::array:
            return kArray;
        case Json::value_t::number_float:
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return kNumber;
        default:
            return kInvalid;
    }
}

void JsonObject::Clear() {
    *value_ = Json::object();
}

}  // namespace brevix
