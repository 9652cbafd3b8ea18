#include "JsonMemberText.h"

#include <optional>
#include <string>

#include "JsonLocalText.h"
#include "JsonValue.h"

namespace brevix {
namespace {

// The value of a text with its line breaks removed, also inside strings; copied
// only when there is a line break to remove. Nothing for a text that is not JSON
// and for null.
std::optional<Json> ParseOneLine(std::string_view text) {
    std::optional<Json> value;
    if (text.find_first_of("\r\n") == std::string_view::npos) {
        value = ParseLocalJson(text);
    } else {
        std::string oneLine;
        oneLine.reserve(text.size());
        for (char c : text) {
            if (c != '\r' && c != '\n') {
                oneLine.push_back(c);
            }
        }
        value = ParseLocalJson(oneLine);
    }
    if (value && value->is_null()) {
        return std::nullopt;
    }
    return value;
}

Text MemberText(const Json& root, std::string_view key) {
    const Json* member = LocateLocal(root, key).value_or(nullptr);
    if (member == nullptr) {
        return {};
    }
    switch (member->type()) {
        case Json::value_t::boolean:
            return member->get<bool>() ? "true" : "false";
        case Json::value_t::number_float:
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return FormatJsNumber(member->get<double>());
        case Json::value_t::string:
            return JsonTextToLocal(member->get_ref<const std::string&>());
        default:
            return JsonTextToLocal(StringifyJson(*member));
    }
}

}  // namespace

Text JsonMemberText(std::string_view text, std::string_view key) {
    const std::optional<Json> json = ParseOneLine(text);
    if (!json) {
        return Text(kJsonParseFailed);
    }
    return MemberText(*json, key);
}

TextList JsonMemberTexts(std::string_view text, std::initializer_list<std::string_view> keys) {
    const std::optional<Json> json = ParseOneLine(text);
    if (!json) {
        return TextList(keys.size(), Text(kJsonParseFailed));
    }
    TextList members;
    members.reserve(keys.size());
    for (std::string_view key : keys) {
        members.push_back(MemberText(*json, key));
    }
    return members;
}

}  // namespace brevix
