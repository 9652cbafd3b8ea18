#include "JsonMemberText.h"

#include "JsonObject.h"

namespace brevix {
namespace {

// Parses `text` with its line breaks removed, also inside strings.
bool ParseOneLine(std::string_view text, JsonObject& json) {
    std::string oneLine;
    oneLine.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n') {
            oneLine.push_back(c);
        }
    }
    return json.Parse(oneLine);
}

Text MemberText(const JsonObject& json, std::string_view key) {
    switch (json.TypeOf(key)) {
        case JsonObject::kBoolean:
            return json.GetJson(key);
        case JsonObject::kNumber:
            return json.GetObject(key).ToJson();
        case JsonObject::kString:
            return json.GetText(key);
        default:
            return json.GetText(key, true);
    }
}

}  // namespace

Text JsonMemberText(std::string_view text, std::string_view key) {
    JsonObject json;
    if (!ParseOneLine(text, json)) {
        return Text(kJsonParseFailed);
    }
    return MemberText(json, key);
}

TextList JsonMemberTexts(std::string_view text, std::initializer_list<std::string_view> keys) {
    JsonObject json;
    if (!ParseOneLine(text, json)) {
        return TextList(keys.size(), Text(kJsonParseFailed));
    }
    TextList members;
    members.reserve(keys.size());
    for (std::string_view key : keys) {
        members.push_back(MemberText(json, key));
    }
    return members;
}

}  // namespace brevix
