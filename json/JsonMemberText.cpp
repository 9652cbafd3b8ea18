#include "JsonMemberText.h"

#include "JsonObject.h"

namespace brevix {

Text JsonMemberText(std::string_view text, std::string_view key) {
    std::string oneLine;
    oneLine.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n') {
            oneLine.push_back(c);
        }
    }
    JsonObject json;
    if (!json.Parse(oneLine)) {
        return Text(kJsonParseFailed);
    }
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

}  // namespace brevix
