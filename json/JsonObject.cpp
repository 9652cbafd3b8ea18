#include "JsonObject.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "Charset.h"
#include "JsonPath.h"
#include "JsonValue.h"
#include "TextSearch.h"

namespace brevix {
namespace {

bool IsAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// ASCII reads the same in GBK and UTF-8; most keys and replies are ASCII, so they
// skip the converter.
std::string ToUtf8(std::string_view local) {
    return IsAscii(local) ? std::string(local) : LocalToUtf8(local);
}

Text ToLocal(std::string_view utf8) {
    return IsAscii(utf8) ? Text(utf8) : Utf8ToLocal(utf8);
}

std::optional<JsonPath> PathOf(std::string_view local) {
    return JsonPath::Parse(ToUtf8(local));
}

std::optional<Json> ParseLocal(std::string_view local) {
    return ParseJson(ToUtf8(local));
}

// A caller's value: as a string, or with `raw` parsed as JSON (nothing if it is not).
std::optional<Json> ValueOf(std::string_view local, bool raw) {
    if (raw) {
        return ParseLocal(local);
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
    std::optional<Json> parsed = ParseLocal(text);
    value_ = std::make_shared<Json>(parsed ? std::move(*parsed) : Json());
    return !value_->is_null();
}

Text JsonObject::ToJson() const {
    return ToLocal(StringifyJson(*value_));
}

void JsonObject::SetText(std::string_view key, std::string_view value, bool asJson) {
    AssignAt(*value_, key, ValueOf(asJson && value.empty() ? "{}" : value, asJson));
}

void JsonObject::SetJson(std::string_view key, std::string_view json) {
    AssignAt(*value_, key, ParseLocal(json));
}

void JsonObject::SetNumber(std::string_view key, double number) {
    // The number goes in as its "%.13g" text would read back.
    if (std::isfinite(number)) {
        AssignAt(*value_, key, Json(std::strtod(FormatNumber13g(number).c_str(), nullptr)));
    }
}

double JsonObject::GetNumber(std::string_view key) const {
    std::optional<JsonPath> path = PathOf(key);
    const Json* found = path ? path->Find(*value_) : nullptr;
    return found && found->is_number() ? found->get<double>() : 0;
}

Text JsonObject::GetJson(std::string_view key) const {
    return GetText(key, true);
}

Text JsonObject::GetText(std::string_view path, bool asJson) const {
    std::optional<JsonPath> parsed = PathOf(path);
    const Json* found = parsed ? parsed->Find(*value_) : nullptr;
    if (found == nullptr) {
        return {};
    }
    if (asJson) {
        return ToLocal(StringifyJson(*found));
    }
    switch (found->type()) {
        case Json::value_t::null:
            return {};
        case Json::value_t::string:
            return ToLocal(found->get_ref<const std::string&>());
        case Json::value_t::boolean:
            return found->get<bool>() ? "true" : "false";
        case Json::value_t::object:
        case Json::value_t::array:
            return ToLocal(StringifyJson(*found));
        default:
            return FormatNumber13g(found->get<double>());
    }
}

JsonObject JsonObject::GetObject(std::string_view path) const {
    std::optional<JsonPath> parsed = PathOf(path);
    const Json* found = parsed ? parsed->Find(*value_) : nullptr;
    return JsonObject(std::make_shared<Json>(found ? *found : Json()));
}

int32_t JsonObject::Count(std::string_view path) const {
    std::optional<JsonPath> parsed = PathOf(path);
    const Json* found = parsed ? parsed->Find(*value_) : nullptr;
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
    std::optional<JsonPath> parsed = PathOf(path);
    const Json* found = parsed ? parsed->Find(*value_) : nullptr;
    if (found && found->is_object()) {
        for (const auto& [key, member] : found->items()) {
            names.push_back(ToLocal(key));
        }
    } else if (found && found->is_array()) {
        for (size_t i = 0; i < found->size(); ++i) {
            names.push_back(std::to_string(i));
        }
    }
    return static_cast<int32_t>(names.size());
}

int32_t JsonObject::TypeOf(std::string_view path) const {
    std::optional<JsonPath> parsed = PathOf(path);
    if (!parsed) {
        return kInvalid;
    }
    const Json* found = parsed->Find(*value_);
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
